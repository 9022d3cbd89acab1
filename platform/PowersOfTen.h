#pragma once
// Powers of ten in the extended type, each rounded to the nearest value with a
// 64-bit significand (ties to even) and written exactly: a 64-bit integer
// significand times a power of two. Entries up to 1e27 are exact; the tests
// recompute every entry with big integers.
//
// Scaling by 10^n uses up to three of them, each step rounded:
//   kPow10Small[n % 32], kPow10Mid[(n / 32) % 16], kPow10Large[n / 512].

#include <cstdint>

#include "platform/Extended.h"
#include "platform/Wide128.h"

namespace tarvik {

inline constexpr Extended kPow10Small[32] = {
    MakeExtended(0x8000000000000000, -63),  // 1e0
    MakeExtended(0xA000000000000000, -60),  // 1e1
    MakeExtended(0xC800000000000000, -57),  // 1e2
    MakeExtended(0xFA00000000000000, -54),  // 1e3
    MakeExtended(0x9C40000000000000, -50),  // 1e4
    MakeExtended(0xC350000000000000, -47),  // 1e5
    MakeExtended(0xF424000000000000, -44),  // 1e6
    MakeExtended(0x9896800000000000, -40),  // 1e7
    MakeExtended(0xBEBC200000000000, -37),  // 1e8
    MakeExtended(0xEE6B280000000000, -34),  // 1e9
    MakeExtended(0x9502F90000000000, -30),  // 1e10
    MakeExtended(0xBA43B74000000000, -27),  // 1e11
    MakeExtended(0xE8D4A51000000000, -24),  // 1e12
    MakeExtended(0x9184E72A00000000, -20),  // 1e13
    MakeExtended(0xB5E620F480000000, -17),  // 1e14
    MakeExtended(0xE35FA931A0000000, -14),  // 1e15
    MakeExtended(0x8E1BC9BF04000000, -10),  // 1e16
    MakeExtended(0xB1A2BC2EC5000000, -7),   // 1e17
    MakeExtended(0xDE0B6B3A76400000, -4),   // 1e18
    MakeExtended(0x8AC7230489E80000, 0),    // 1e19
    MakeExtended(0xAD78EBC5AC620000, 3),    // 1e20
    MakeExtended(0xD8D726B7177A8000, 6),    // 1e21
    MakeExtended(0x878678326EAC9000, 10),   // 1e22
    MakeExtended(0xA968163F0A57B400, 13),   // 1e23
    MakeExtended(0xD3C21BCECCEDA100, 16),   // 1e24
    MakeExtended(0x84595161401484A0, 20),   // 1e25
    MakeExtended(0xA56FA5B99019A5C8, 23),   // 1e26
    MakeExtended(0xCECB8F27F4200F3A, 26),   // 1e27
    MakeExtended(0x813F3978F8940984, 30),   // 1e28
    MakeExtended(0xA18F07D736B90BE5, 33),   // 1e29
    MakeExtended(0xC9F2C9CD04674EDF, 36),   // 1e30
    MakeExtended(0xFC6F7C4045812296, 39),   // 1e31
};

inline constexpr Extended kPow10Mid[16] = {
    MakeExtended(0x8000000000000000, -63),   // 1e0
    MakeExtended(0x9DC5ADA82B70B59E, 43),    // 1e32
    MakeExtended(0xC2781F49FFCFA6D5, 149),   // 1e64
    MakeExtended(0xEFB3AB16C59B14A3, 255),   // 1e96
    MakeExtended(0x93BA47C980E98CE0, 362),   // 1e128
    MakeExtended(0xB616A12B7FE617AA, 468),   // 1e160
    MakeExtended(0xE070F78D3927556B, 574),   // 1e192
    MakeExtended(0x8A5296FFE33CC930, 681),   // 1e224
    MakeExtended(0xAA7EEBFB9DF9DE8E, 787),   // 1e256
    MakeExtended(0xD226FC195C6A2F8C, 893),   // 1e288
    MakeExtended(0x81842F29F2CCE376, 1000),  // 1e320
    MakeExtended(0x9FA42700DB900AD2, 1106),  // 1e352
    MakeExtended(0xC4C5E310AEF8AA17, 1212),  // 1e384
    MakeExtended(0xF28A9C07E9B09C59, 1318),  // 1e416
    MakeExtended(0x957A4AE1EBF7F3D4, 1425),  // 1e448
    MakeExtended(0xB83ED8DC0795A262, 1531),  // 1e480
};

inline constexpr Extended kPow10Large[10] = {
    MakeExtended(0x8000000000000000, -63),    // 1e0
    MakeExtended(0xE319A0AEA60E91C7, 1637),   // 1e512
    MakeExtended(0xC976758681750C17, 3338),   // 1e1024
    MakeExtended(0xB2B8353B3993A7E4, 5039),   // 1e1536
    MakeExtended(0x9E8B3B5DC53D5DE5, 6740),   // 1e2048
    MakeExtended(0x8CA554C020A1F0A6, 8441),   // 1e2560
    MakeExtended(0xF9895D25D88B5A8B, 10141),  // 1e3072
    MakeExtended(0xDD5DC8A2BF27F3F8, 11842),  // 1e3584
    MakeExtended(0xC46052028A20979B, 13543),  // 1e4096
    MakeExtended(0xAE3511626ED559F0, 15244),  // 1e4608
};

// 10^0 to 10^18 as 64-bit integers.
inline constexpr std::int64_t kPow10Integer[19] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
};

// kPow10Small[k] for k from 0 to 31, the same value: up to 10^18 converted
// from the integer, exactly, which is one integer load where the 80-bit
// constant is a slow one.
inline Extended Pow10Small(int k) { return k <= 18 ? static_cast<Extended>(kPow10Integer[k]) : kPow10Small[k]; }

// Division by 10^n (n from 0 to 18) as a multiplication: for v < 2^60,
// floor(v / 10^n) = floor(v * m / 2^(60 + l)), where 2^(l-1) < 10^n <= 2^l
// and m = ceil(2^(60 + l) / 10^n), below 2^61 + 1. Exact because
// m * 10^n - 2^(60 + l) < 10^n <= 2^l: the error v * that excess / 2^(60 + l)
// stays below 1 / 10^n, too little to reach the next integer.
struct TPow10Divisor {
  std::uint64_t multiplier;
  int shift;
};

constexpr TPow10Divisor MakePow10Divisor(int n) {
  const auto divisor = static_cast<std::uint64_t>(kPow10Integer[n]);
  int l = 0;
  while (l < 64 && (std::uint64_t{1} << l) < divisor) ++l;
  const int shift = 60 + l;
  // 2^shift + divisor - 1, then divided: its high word 2^(l - 4) at most is
  // below the divisor, as the division needs.
  TWide power = shift >= 64 ? TWide{std::uint64_t{1} << (shift - 64), 0} : TWide{0, std::uint64_t{1} << shift};
  power.low += divisor - 1;
  power.high += power.low < divisor - 1;
  std::uint64_t remainder = 0;
  return {portable::DivideWide(power, divisor, remainder), shift};
}

inline constexpr TPow10Divisor kPow10Divisors[19] = {
    MakePow10Divisor(0),  MakePow10Divisor(1),  MakePow10Divisor(2),  MakePow10Divisor(3),  MakePow10Divisor(4),
    MakePow10Divisor(5),  MakePow10Divisor(6),  MakePow10Divisor(7),  MakePow10Divisor(8),  MakePow10Divisor(9),
    MakePow10Divisor(10), MakePow10Divisor(11), MakePow10Divisor(12), MakePow10Divisor(13), MakePow10Divisor(14),
    MakePow10Divisor(15), MakePow10Divisor(16), MakePow10Divisor(17), MakePow10Divisor(18),
};

// floor(v / 10^n) for v < 2^60 and n from 0 to 18.
inline std::uint64_t DividePow10(std::uint64_t v, int n) {
  const TPow10Divisor& d = kPow10Divisors[n];
#ifdef __SIZEOF_INT128__
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(v) * d.multiplier) >> d.shift);
#else
  return ShiftRightWide(MultiplyWide(v, d.multiplier), d.shift);
#endif
}

}  // namespace tarvik
