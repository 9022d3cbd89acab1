// The oracle's plain 128-bit integer, which 32-bit builds use, checked
// against the compiler's unsigned __int128 where it has one, bit for bit.

#include <gtest/gtest.h>

#ifdef __SIZEOF_INT128__

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/oracle/U128.h"

namespace tarvik::oracle {
namespace {

using Native = unsigned __int128;

Native ToNative(TPortableU128 v) { return (Native{v.High()} << 64) | v.Low(); }
TPortableU128 FromNative(Native v) { return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}; }

std::string Hex(Native v) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx:%016llx", static_cast<unsigned long long>(v >> 64),
                static_cast<unsigned long long>(v));
  return text;
}

// The halves where carries, borrows and the 32-bit splits turn: zero, one,
// the ends of 32 and 64 bits, the top bit alone, and a pattern with every
// nibble different.
const std::uint64_t kEdges[] = {
    0,
    1,
    2,
    3,
    0xFFFFFFFFull,
    0x100000000ull,
    0x100000001ull,
    0x7FFFFFFFFFFFFFFFull,
    0x8000000000000000ull,
    0xFFFFFFFF00000000ull,
    0xFFFFFFFFFFFFFFFEull,
    0xFFFFFFFFFFFFFFFFull,
    0x123456789ABCDEF0ull,
};

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Every 128-bit value whose halves are edges, then random ones, some with a
// zero high half (the oracle's divisions are by 64-bit numbers).
std::vector<Native> Operands() {
  std::vector<Native> values;
  for (const std::uint64_t high : kEdges)
    for (const std::uint64_t low : kEdges) values.push_back((Native{high} << 64) | low);
  std::uint64_t state = 12345;
  for (int i = 0; i < 150; ++i) {
    const std::uint64_t high = i % 3 == 0 ? 0 : SplitMix(state);
    values.push_back((Native{high} << 64) | SplitMix(state));
  }
  return values;
}

TEST(PortableU128, ArithmeticMatchesTheCompilersType) {
  const std::vector<Native> values = Operands();
  int mismatches = 0;
  const auto check = [&](const char* op, Native a, Native b, TPortableU128 got, Native want) {
    if (ToNative(got) == want) return;
    if (++mismatches <= 20)
      ADD_FAILURE() << Hex(a) << ' ' << op << ' ' << Hex(b) << ": got " << Hex(ToNative(got)) << ", want " << Hex(want);
  };
  for (const Native a : values) {
    const TPortableU128 pa = FromNative(a);
    for (const Native b : values) {
      const TPortableU128 pb = FromNative(b);
      check("+", a, b, pa + pb, a + b);
      check("-", a, b, pa - pb, a - b);
      check("*", a, b, pa * pb, a * b);
      check("|", a, b, pa | pb, a | b);
      if (b != 0) {
        check("/", a, b, pa / pb, a / b);
        check("%", a, b, pa % pb, a % b);
      }
      EXPECT_EQ(pa == pb, a == b) << Hex(a) << " == " << Hex(b);
      EXPECT_EQ(pa < pb, a < b) << Hex(a) << " < " << Hex(b);
    }
    for (const int n : {0, 1, 31, 32, 33, 63, 64, 65, 96, 127}) {
      check("<<", a, static_cast<Native>(n), pa << n, a << n);
      check(">>", a, static_cast<Native>(n), pa >> n, a >> n);
    }
    EXPECT_EQ(static_cast<std::uint64_t>(pa), static_cast<std::uint64_t>(a)) << Hex(a);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PortableU128, FullProductMatchesTheCompilersType) {
  std::uint64_t state = 99;
  std::vector<std::uint64_t> values(std::begin(kEdges), std::end(kEdges));
  for (int i = 0; i < 2000; ++i) values.push_back(SplitMix(state));
  for (const std::uint64_t a : values)
    for (const std::uint64_t b : kEdges) {
      const Native want = Native{a} * b;
      ASSERT_EQ(ToNative(TPortableU128::FullProduct(a, b)), want) << std::hex << a << " * " << b;
      ASSERT_EQ(ToNative(TPortableU128::FullProduct(b, a)), want) << std::hex << b << " * " << a;
    }
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t a = SplitMix(state), b = SplitMix(state);
    const Native want = Native{a} * b;
    ASSERT_EQ(ToNative(TPortableU128::FullProduct(a, b)), want) << std::hex << a << " * " << b;
  }
}

}  // namespace
}  // namespace tarvik::oracle

#endif  // __SIZEOF_INT128__: without the compiler's type there is nothing to check against
