#pragma once
// A small unsigned big integer for the exact number oracle: just what exact
// binary and decimal arithmetic needs (shifts, sums, products, division by a
// 64-bit divisor, bit tests). Slow and plain on purpose; it shares no code
// with the number code it checks.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::oracle {

class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t value);
  static BigInt FromU128(unsigned __int128 value);
  // 10^n, exactly.
  static BigInt PowerOfTen(int n);

  bool IsZero() const { return limbs_.empty(); }
  // The number of bits up to the highest set one; 0 for zero.
  int BitLength() const;
  bool TestBit(int index) const;
  // True when any of bits 0 .. count-1 is set.
  bool AnyBitBelow(int count) const;
  // The lowest 64 bits.
  std::uint64_t Low64() const { return limbs_.empty() ? 0 : limbs_[0]; }
  bool FitsIn64() const { return limbs_.size() <= 1; }

  BigInt& operator<<=(int count);
  BigInt& operator>>=(int count);  // drops the bits shifted out
  BigInt& operator+=(const BigInt& other);
  BigInt& AddSmall(std::uint64_t value);
  BigInt& MultiplySmall(std::uint64_t factor);
  // Divides in place by divisor (not 0) and returns the remainder.
  std::uint64_t DivideSmall(std::uint64_t divisor);

  friend BigInt operator*(const BigInt& a, const BigInt& b);
  friend BigInt operator<<(BigInt a, int count) { return a <<= count; }
  friend BigInt operator>>(BigInt a, int count) { return a >>= count; }
  // -1, 0 or 1.
  friend int Compare(const BigInt& a, const BigInt& b);
  friend bool operator==(const BigInt& a, const BigInt& b) { return a.limbs_ == b.limbs_; }
  friend bool operator!=(const BigInt& a, const BigInt& b) { return !(a == b); }

  std::string ToDecimal() const;
  std::string ToHex() const;

 private:
  void Trim();
  std::vector<std::uint64_t> limbs_;  // least significant first, no high zero limb
};

}  // namespace tarvik::oracle
