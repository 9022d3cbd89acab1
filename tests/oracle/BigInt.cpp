#include "tests/oracle/BigInt.h"

#include <algorithm>
#include <stdexcept>

namespace tarvik::oracle {

TLimbs& TLimbs::operator=(const TLimbs& other) {
  if (this == &other) return *this;
  size_ = 0;
  reserve(other.size_);
  std::copy(other.data(), other.data() + other.size_, data());
  size_ = other.size_;
  return *this;
}

TLimbs& TLimbs::operator=(TLimbs&& other) noexcept {
  if (this == &other) return *this;
  heap_ = std::move(other.heap_);
  other.heap_.clear();
  std::copy(other.inline_, other.inline_ + kInline, inline_);
  size_ = other.size_;
  other.size_ = 0;
  return *this;
}

void TLimbs::reserve(std::size_t n) {
  if (n <= kInline || n <= heap_.size()) return;
  std::vector<std::uint64_t> grown(std::max(n, 2 * heap_.size()), 0);
  std::copy(data(), data() + size_, grown.begin());
  heap_ = std::move(grown);
}

void TLimbs::push_back(std::uint64_t limb) {
  reserve(size_ + 1);
  data()[size_++] = limb;
}

void TLimbs::resize(std::size_t n) {
  reserve(n);
  if (n > size_) std::fill(data() + size_, data() + n, 0);
  size_ = n;
}

void TLimbs::insert_zeros_at_front(std::size_t count) {
  if (count == 0) return;
  reserve(size_ + count);
  std::uint64_t* d = data();
  std::copy_backward(d, d + size_, d + size_ + count);
  std::fill(d, d + count, 0);
  size_ += count;
}

void TLimbs::erase_front(std::size_t count) {
  std::uint64_t* d = data();
  std::copy(d + count, d + size_, d);
  size_ -= count;
}

bool operator==(const TLimbs& a, const TLimbs& b) {
  return a.size_ == b.size_ && std::equal(a.data(), a.data() + a.size_, b.data());
}

BigInt::BigInt(std::uint64_t value) {
  if (value != 0) limbs_.push_back(value);
}

BigInt BigInt::FromU128(u128 value) {
  BigInt r;
  r.limbs_.push_back(static_cast<std::uint64_t>(value));
  r.limbs_.push_back(static_cast<std::uint64_t>(value >> 64));
  r.Trim();
  return r;
}

BigInt BigInt::PowerOfTen(int n) {
  if (n < 0) throw std::invalid_argument("PowerOfTen of a negative exponent");
  BigInt r(1);
  // 10^19 is the largest power of ten below 2^64.
  for (; n >= 19; n -= 19) r.MultiplySmall(10000000000000000000ull);
  std::uint64_t rest = 1;
  while (n-- > 0) rest *= 10;
  return r.MultiplySmall(rest);
}

void BigInt::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

int BigInt::BitLength() const {
  if (limbs_.empty()) return 0;
  const std::uint64_t top = limbs_.back();
  return static_cast<int>(limbs_.size() - 1) * 64 + (64 - __builtin_clzll(top));
}

bool BigInt::TestBit(int index) const {
  if (index < 0) return false;
  const std::size_t limb = static_cast<std::size_t>(index) / 64;
  if (limb >= limbs_.size()) return false;
  return (limbs_[limb] >> (index % 64)) & 1;
}

bool BigInt::AnyBitBelow(int count) const {
  if (count <= 0) return false;
  const std::size_t whole = static_cast<std::size_t>(count) / 64;
  for (std::size_t i = 0; i < whole && i < limbs_.size(); ++i)
    if (limbs_[i] != 0) return true;
  const int partial = count % 64;
  if (partial != 0 && whole < limbs_.size()) return (limbs_[whole] & ((std::uint64_t{1} << partial) - 1)) != 0;
  return false;
}

BigInt& BigInt::operator<<=(int count) {
  if (count < 0) throw std::invalid_argument("negative shift");
  if (limbs_.empty() || count == 0) return *this;
  const std::size_t whole = static_cast<std::size_t>(count) / 64;
  const int partial = count % 64;
  if (partial != 0) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t next = limb >> (64 - partial);
      limb = (limb << partial) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert_zeros_at_front(whole);
  return *this;
}

BigInt& BigInt::operator>>=(int count) {
  if (count < 0) throw std::invalid_argument("negative shift");
  const std::size_t whole = static_cast<std::size_t>(count) / 64;
  if (whole >= limbs_.size()) {
    limbs_.clear();
    return *this;
  }
  limbs_.erase_front(whole);
  const int partial = count % 64;
  if (partial != 0) {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (64 - partial) : 0;
      limbs_[i] = (limbs_[i] >> partial) | high;
    }
  }
  Trim();
  return *this;
}

BigInt& BigInt::operator+=(const BigInt& other) {
  if (other.limbs_.size() > limbs_.size()) limbs_.resize(other.limbs_.size());
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const u128 sum = u128{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
    limbs_[i] = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
    if (carry == 0 && i >= other.limbs_.size()) break;
  }
  if (carry != 0) limbs_.push_back(carry);
  return *this;
}

BigInt& BigInt::AddSmall(std::uint64_t value) {
  for (std::size_t i = 0; value != 0; ++i) {
    if (i == limbs_.size()) {
      limbs_.push_back(value);
      break;
    }
    limbs_[i] += value;
    value = limbs_[i] < value ? 1 : 0;  // the carry
  }
  return *this;
}

BigInt& BigInt::MultiplySmall(std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : limbs_) {
    const u128 product = u128{limb} * factor + carry;
    limb = static_cast<std::uint64_t>(product);
    carry = static_cast<std::uint64_t>(product >> 64);
  }
  if (carry != 0) limbs_.push_back(carry);
  Trim();
  return *this;
}

std::uint64_t BigInt::DivideSmall(std::uint64_t divisor) {
  if (divisor == 0) throw std::invalid_argument("division by zero");
  std::uint64_t remainder = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    const u128 part = (u128{remainder} << 64) | limbs_[i];
    limbs_[i] = static_cast<std::uint64_t>(part / divisor);
    remainder = static_cast<std::uint64_t>(part % divisor);
  }
  Trim();
  return remainder;
}

BigInt operator*(const BigInt& a, const BigInt& b) {
  BigInt r;
  if (a.IsZero() || b.IsZero()) return r;
  r.limbs_.resize(a.limbs_.size() + b.limbs_.size());
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      const u128 t = u128{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
      r.limbs_[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    r.limbs_[i + b.limbs_.size()] = carry;
  }
  r.Trim();
  return r;
}

int Compare(const BigInt& a, const BigInt& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}

std::string BigInt::ToDecimal() const {
  if (IsZero()) return "0";
  BigInt rest = *this;
  std::string out;
  while (!rest.IsZero()) {
    std::uint64_t chunk = rest.DivideSmall(10000000000000000000ull);
    for (int i = 0; i < 19; ++i) {
      out += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (out.size() > 1 && out.back() == '0') out.pop_back();
  std::reverse(out.begin(), out.end());
  return out;
}

std::string BigInt::ToHex() const {
  if (IsZero()) return "0";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = limbs_.size(); i-- > 0;)
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(limbs_[i] >> shift) & 0xF];
  out.erase(0, out.find_first_not_of('0'));
  return out;
}

}  // namespace tarvik::oracle
