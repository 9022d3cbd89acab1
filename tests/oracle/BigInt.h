#pragma once
// A small unsigned big integer for the exact number oracle: just what exact
// binary and decimal arithmetic needs (shifts, sums, products, division by a
// 64-bit divisor, bit tests). Slow and plain on purpose; it shares no code
// with the number code it checks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/oracle/U128.h"

namespace tarvik::oracle {

// The limbs of a BigInt: up to four inline, more on the heap, so that the
// small numbers of most steps cost no allocation.
class TLimbs {
 public:
  TLimbs() = default;
  TLimbs(const TLimbs& other) { *this = other; }
  TLimbs& operator=(const TLimbs& other);
  TLimbs(TLimbs&& other) noexcept { *this = std::move(other); }
  TLimbs& operator=(TLimbs&& other) noexcept;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint64_t* begin() { return data(); }
  std::uint64_t* end() { return data() + size_; }
  std::uint64_t& operator[](std::size_t i) { return data()[i]; }
  std::uint64_t operator[](std::size_t i) const { return data()[i]; }
  std::uint64_t back() const { return data()[size_ - 1]; }

  void push_back(std::uint64_t limb);
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  // Grows with zero limbs or shrinks to n limbs.
  void resize(std::size_t n);
  // Puts count zero limbs in front (a shift up by whole limbs).
  void insert_zeros_at_front(std::size_t count);
  // Drops the count lowest limbs (count <= size()).
  void erase_front(std::size_t count);

  friend bool operator==(const TLimbs& a, const TLimbs& b);

 private:
  static constexpr std::size_t kInline = 4;
  std::uint64_t* data() { return heap_.empty() ? inline_ : heap_.data(); }
  const std::uint64_t* data() const { return heap_.empty() ? inline_ : heap_.data(); }
  void reserve(std::size_t n);

  std::uint64_t inline_[kInline] = {};
  std::vector<std::uint64_t> heap_;  // used once more than kInline limbs are needed
  std::size_t size_ = 0;
};

class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t value);
  static BigInt FromU128(u128 value);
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
  TLimbs limbs_;  // least significant first, no high zero limb
};

}  // namespace tarvik::oracle
