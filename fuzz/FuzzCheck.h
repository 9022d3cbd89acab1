#pragma once
// Property checks for the fuzz targets. A failed check prints the property,
// where it stands and the values it compared (bytes outside printable ASCII
// as \xNN), then aborts: libFuzzer reports that as a finding and keeps the
// input, and the corpus replayer reports it as a failing test.

#include <string>

#include "tests/support/ShowValues.h"

namespace tarvik::fuzz {

// The value printers and the plain models of the shared test support.
using namespace testing_support;

[[noreturn]] void Fail(const char* file, int line, const char* property, const std::string& detail);

}  // namespace tarvik::fuzz

// Checks cond; detail (a std::string expression) is evaluated only on failure.
#define FUZZ_CHECK(cond, detail)                                            \
  do {                                                                      \
    if (!(cond)) ::tarvik::fuzz::Fail(__FILE__, __LINE__, #cond, (detail)); \
  } while (0)
