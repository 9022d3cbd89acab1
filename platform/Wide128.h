#pragma once
// Exact 128-bit steps on 64-bit words, for the software extended type and the
// powers of ten: a 64 x 64-bit product, a 128 / 64-bit quotient with its
// remainder, the count of leading zeros and a right shift. Where the
// compiler has unsigned __int128 (gcc and clang on 64-bit targets) the
// products and quotients use it; elsewhere (32-bit targets, MSVC) the
// portable forms in 32-bit halves stand in. Both give the same results; the
// portable forms are always compiled, so that the tests compare them with the
// native ones.

#include <cstdint>

namespace tarvik {

// high * 2^64 + low.
struct TWide {
  std::uint64_t high;
  std::uint64_t low;
};

// n shifted right by s (0 <= s < 128), the bits shifted out dropped.
constexpr std::uint64_t ShiftRightWide(TWide n, int s) {
  if (s == 0) return n.low;
  if (s < 64) return n.high << (64 - s) | n.low >> s;
  return n.high >> (s - 64);
}

namespace portable {

// The number of leading zero bits of x, 64 for 0, by halving the search.
constexpr int CountLeadingZeros(std::uint64_t x) {
  if (x == 0) return 64;
  int n = 0;
  for (int step = 32; step > 0; step /= 2)
    if ((x >> (64 - step)) == 0) {
      n += step;
      x <<= step;
    }
  return n;
}

// a * b, from the four products of the 32-bit halves.
constexpr TWide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  // The middle column: below 3 * 2^32, no overflow.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), middle << 32 | (lowLow & 0xFFFFFFFFu)};
}

// floor(n / d) for n.high < d (so the quotient fits in 64 bits), and the
// remainder. Long division in 32-bit digits (Knuth's algorithm D): the
// divisor is shifted up until its top bit is set, so that each estimated
// quotient digit is at most two too large.
constexpr std::uint64_t DivideWide(TWide n, std::uint64_t d, std::uint64_t& remainder) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const int s = portable::CountLeadingZeros(d);
  d <<= s;
  const std::uint64_t dHigh = d >> 32, dLow = d & 0xFFFFFFFFu;
  const std::uint64_t top = s == 0 ? n.high : n.high << s | n.low >> (64 - s);  // below d
  const std::uint64_t rest = n.low << s;
  const std::uint64_t restHigh = rest >> 32, restLow = rest & 0xFFFFFFFFu;

  std::uint64_t q1 = top / dHigh, r = top - q1 * dHigh;
  while (q1 >= kBase || q1 * dLow > (r << 32 | restHigh)) {
    --q1;
    r += dHigh;
    if (r >= kBase) break;
  }
  const std::uint64_t middle = (top << 32 | restHigh) - q1 * d;  // exact modulo 2^64: below d
  std::uint64_t q0 = middle / dHigh;
  r = middle - q0 * dHigh;
  while (q0 >= kBase || q0 * dLow > (r << 32 | restLow)) {
    --q0;
    r += dHigh;
    if (r >= kBase) break;
  }
  remainder = ((middle << 32 | restLow) - q0 * d) >> s;
  return q1 << 32 | q0;
}

}  // namespace portable

#if defined(__GNUC__)
constexpr int CountLeadingZeros(std::uint64_t x) { return x == 0 ? 64 : __builtin_clzll(x); }
#else
using portable::CountLeadingZeros;
#endif

#ifdef __SIZEOF_INT128__

constexpr TWide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr std::uint64_t DivideWide(TWide n, std::uint64_t d, std::uint64_t& remainder) {
  const unsigned __int128 x = static_cast<unsigned __int128>(n.high) << 64 | n.low;
  const auto q = static_cast<std::uint64_t>(x / d);
  remainder = n.low - q * d;  // modulo 2^64: the remainder is below d
  return q;
}

#else

using portable::DivideWide;
using portable::MultiplyWide;

#endif

}  // namespace tarvik
