#pragma once
// The high 64 bits of the 128-bit product of two 64-bit numbers, exactly:
// the generators' numbers below n are the high halves of a random 64-bit
// number times n, the same on every platform.

#include <cstdint>

namespace tarvik {

// From 32-bit halves, for compilers without a 128-bit integer (32-bit
// targets): a b = ah bh 2^64 + (ah bl + al bh) 2^32 + al bl, where each
// partial sum below stays under 2^64 ((2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1).
// Always compiled, so that a 64-bit build can check it.
constexpr std::uint64_t HighProductByHalves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t al = a & 0xFFFFFFFFu, ah = a >> 32, bl = b & 0xFFFFFFFFu, bh = b >> 32;
  const std::uint64_t middle1 = ah * bl + ((al * bl) >> 32);
  const std::uint64_t middle2 = al * bh + (middle1 & 0xFFFFFFFFu);
  return ah * bh + (middle1 >> 32) + (middle2 >> 32);
}

inline std::uint64_t HighProduct(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
  return HighProductByHalves(a, b);
#endif
}

}  // namespace tarvik
