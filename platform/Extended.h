#pragma once
// The 80-bit extended number type: the x87 format with a 64-bit significand,
// 15-bit exponent, every operation rounding to nearest with ties to even.
// Number reading and fixed-point writing depend on its exact rounding; this is
// the one place that names the underlying C++ type, so a software type could
// take its place on a platform without it.

#include <cfloat>

namespace tarvik {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");
static_assert(LDBL_MAX_EXP == 16384, "Extended must have the 15-bit x87 exponent");

}  // namespace tarvik
