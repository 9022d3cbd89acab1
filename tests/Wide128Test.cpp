// The portable 128-bit steps against the compiler's unsigned __int128, where
// it has one: the forms that 32-bit targets and MSVC use must give the same
// products, quotients, remainders and counts.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/Wide128.h"

namespace tarvik {
namespace {

#ifdef __SIZEOF_INT128__

using u128 = unsigned __int128;

// The cast comes before the shift because shifting a 64-bit word by 64 is undefined; widened
// first, {1, 0} becomes 2^64.
u128 Join(TWide w) { return static_cast<u128>(w.high) << 64 | w.low; }

// Words whose halves sit at the edges of Knuth's digit estimates: a divisor
// half of 2^32 - 1 or 2^31, a dividend just below divisor * 2^64.
std::vector<std::uint64_t> EdgeWords() {
  std::vector<std::uint64_t> words = {0,
                                      1,
                                      2,
                                      3,
                                      0xFFFFFFFF,
                                      0x100000000,
                                      0x100000001,
                                      0x7FFFFFFF,
                                      0x80000000,
                                      0x80000001,
                                      0xFFFFFFFF00000000,
                                      0xFFFFFFFFFFFFFFFF,
                                      0xFFFFFFFEFFFFFFFF,
                                      0x8000000000000000,
                                      0x8000000000000001,
                                      0x7FFFFFFFFFFFFFFF,
                                      0x80000000FFFFFFFF,
                                      0xFFFFFFFF80000000,
                                      0x00000001FFFFFFFF};
  return words;
}

TEST(Wide128, PortableProductsAreTheNativeOnes) {
  // The fixed seed gives the same words on every run, so a failing pair comes up again.
  std::mt19937_64 rng(128);
  std::vector<std::uint64_t> words = EdgeWords();
  // A random shift of 0 to 63 varies the bit length; unshifted words would nearly all be close to
  // 64 bits long.
  for (int i = 0; i < 200; ++i) words.push_back(rng() >> (rng() % 64));
  for (std::uint64_t a : words)
    for (std::uint64_t b : words) {
      const TWide p = portable::MultiplyWide(a, b);
      ASSERT_TRUE(Join(p) == static_cast<u128>(a) * b) << a << " * " << b;
      ASSERT_TRUE(Join(MultiplyWide(a, b)) == static_cast<u128>(a) * b) << a << " * " << b;
    }
}

TEST(Wide128, PortableQuotientsAreTheNativeOnes) {
  std::mt19937_64 rng(64);
  std::vector<std::uint64_t> words = EdgeWords();
  for (int i = 0; i < 300; ++i) words.push_back(rng() >> (rng() % 64));
  // The ASSERTs return from this lambda only, so the loops below carry on with the next operands
  // after a mismatch.
  auto check = [](TWide n, std::uint64_t d) {
    // The quotient fits in 64 bits only while the high word is below the divisor: {1, 0} / 1 would
    // be 2^64. This also lets callers pass any pair, zero divisors included.
    if (d == 0 || n.high >= d) return;
    const u128 x = Join(n);
    std::uint64_t r = 0;
    const std::uint64_t q = portable::DivideWide(n, d, r);
    ASSERT_TRUE(q == x / d && r == x % d) << n.high << ":" << n.low << " / " << d << " gives " << q << " r " << r;
    std::uint64_t nativeR = 0;
    ASSERT_TRUE(DivideWide(n, d, nativeR) == x / d && nativeR == x % d) << n.high << ":" << n.low << " / " << d;
  };
  for (std::uint64_t d : words) {
    for (std::uint64_t high : words)
      for (std::uint64_t low : words) check({high, low}, d);
    // The largest dividends for d, and multiples of d and one below them.
    check({d - 1, ~std::uint64_t{0}}, d);
    // With q below 2^64, the high word of q * d stays below d, so check does not skip the
    // multiple. It leaves remainder 0, and one below it gives q - 1 and d - 1: for q = 5 and d =
    // 3, 15 gives 5 r 0 and 14 gives 4 r 2. If q is 0, m - 1 wraps to all ones and check drops it.
    for (int i = 0; i < 200 && d > 1; ++i) {
      const std::uint64_t q = rng();
      const u128 m = static_cast<u128>(q) * d;
      check({static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)}, d);
      check({static_cast<std::uint64_t>((m - 1) >> 64), static_cast<std::uint64_t>(m - 1)}, d);
    }
  }
}

TEST(Wide128, ShiftsAndCountsAreTheNativeOnes) {
  std::mt19937_64 rng(32);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t x = rng() >> (rng() % 65 == 64 ? 63 : rng() % 64);
    // __builtin_clzll is undefined for 0, so that count is set by hand.
    const int expected = x == 0 ? 64 : __builtin_clzll(x);
    ASSERT_EQ(portable::CountLeadingZeros(x), expected) << x;
    ASSERT_EQ(CountLeadingZeros(x), expected) << x;
    const TWide w{rng(), rng()};
    // Shifts run from 0, which yields the low word, through 64, which yields the high word, to
    // 127, the largest defined for 128 bits.
    const int s = static_cast<int>(rng() % 128);
    ASSERT_EQ(ShiftRightWide(w, s), static_cast<std::uint64_t>(Join(w) >> s)) << s;
  }
  EXPECT_EQ(portable::CountLeadingZeros(0), 64);
  EXPECT_EQ(portable::CountLeadingZeros(1), 63);
}

#else

// Shows up as skipped, not passed, where nothing could be compared.
TEST(Wide128, NeedsTheNativeType) { GTEST_SKIP() << "no unsigned __int128 to compare with"; }

#endif

}  // namespace
}  // namespace tarvik
