#pragma once
// The oracle's unsigned 128-bit integer: the compiler's own where it has one
// (gcc and clang on 64-bit targets), else TPortableU128. Arithmetic is modulo
// 2^128, as the compiler's is.

#include <cstdint>

namespace tarvik::oracle {

// Two 64-bit halves, for compilers without a 128-bit integer (32-bit
// targets). Just the operations the oracle uses; slow and plain, like the
// rest of the oracle. Always compiled, so that a 64-bit build can check it
// against the compiler's type.
class TPortableU128 {
 public:
  constexpr TPortableU128() = default;
  constexpr TPortableU128(std::uint64_t low) : low_(low) {}  // NOLINT: converts as an integer does
  constexpr TPortableU128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t High() const { return high_; }
  constexpr std::uint64_t Low() const { return low_; }
  constexpr explicit operator std::uint64_t() const { return low_; }

  friend constexpr TPortableU128 operator+(TPortableU128 a, TPortableU128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr TPortableU128 operator-(TPortableU128 a, TPortableU128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  // (ah 2^64 + al)(bh 2^64 + bl) mod 2^128 = al bl + (ah bl + al bh) 2^64.
  friend constexpr TPortableU128 operator*(TPortableU128 a, TPortableU128 b) {
    const TPortableU128 low = FullProduct(a.low_, b.low_);
    return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
  }
  // Shift-subtract long division, a bit at a time. A zero divisor is the
  // caller's fault, as with the compiler's type.
  friend constexpr TPortableU128 operator/(TPortableU128 a, TPortableU128 b) {
    TPortableU128 quotient, remainder;
    DivMod(a, b, quotient, remainder);
    return quotient;
  }
  friend constexpr TPortableU128 operator%(TPortableU128 a, TPortableU128 b) {
    TPortableU128 quotient, remainder;
    DivMod(a, b, quotient, remainder);
    return remainder;
  }

  friend constexpr TPortableU128 operator<<(TPortableU128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.low_ << (n - 64), 0};
    return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
  }
  friend constexpr TPortableU128 operator>>(TPortableU128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {0, a.high_ >> (n - 64)};
    return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
  }
  friend constexpr TPortableU128 operator|(TPortableU128 a, TPortableU128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr bool operator==(TPortableU128 a, TPortableU128 b) { return a.high_ == b.high_ && a.low_ == b.low_; }
  friend constexpr bool operator<(TPortableU128 a, TPortableU128 b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }

  // a b exactly, from 32-bit halves: a b = ah bh 2^64 + (ah bl + al bh) 2^32
  // + al bl, where each partial sum below stays under 2^64
  // ((2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1).
  static constexpr TPortableU128 FullProduct(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t al = a & 0xFFFFFFFFu, ah = a >> 32, bl = b & 0xFFFFFFFFu, bh = b >> 32;
    const std::uint64_t lowProduct = al * bl;
    const std::uint64_t middle1 = ah * bl + (lowProduct >> 32);
    const std::uint64_t middle2 = al * bh + (middle1 & 0xFFFFFFFFu);
    return {ah * bh + (middle1 >> 32) + (middle2 >> 32), (middle2 << 32) | (lowProduct & 0xFFFFFFFFu)};
  }

 private:
  static constexpr void DivMod(TPortableU128 a, TPortableU128 b, TPortableU128& quotient, TPortableU128& remainder) {
    quotient = remainder = TPortableU128();
    for (int bit = 127; bit >= 0; --bit) {
      // The remainder doubled plus the next bit. Nothing is shifted out: the
      // remainder is at most a >> (bit + 1) here, below 2^127.
      remainder = (remainder << 1) | ((a >> bit).low_ & 1);
      if (!(remainder < b)) {
        remainder = remainder - b;
        quotient = quotient | (TPortableU128(1) << bit);
      }
    }
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#ifdef __SIZEOF_INT128__
using u128 = unsigned __int128;
#else
using u128 = TPortableU128;
#endif

}  // namespace tarvik::oracle
