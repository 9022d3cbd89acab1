// Random and adversarial cross-checks of the number code against the exact
// oracle (tests/oracle): the extended value of a decimal text, its double,
// and the fixed-point digits of doubles with 0 to 18 decimals, compared bit
// for bit and digit for digit.
//
// The default run is a short sweep (seconds). TARVIK_LONG_SWEEP=1 makes every
// sweep two hundred times longer (minutes). The seed is printed; TARVIK_SWEEP_SEED
// repeats a run.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "platform/DecimalSeparator.h"
#include "tests/oracle/ExactNumbers.h"
#include "tests/support/FixedText.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

using oracle::TSoftFloat;
using namespace testing_support;

// --- sweep settings ---------------------------------------------------------

bool LongSweep() {
  const char* v = std::getenv("TARVIK_LONG_SWEEP");
  return v && std::strcmp(v, "1") == 0;
}

// Inputs per sweep: `count` in the default run, `count * 200` in the long one.
long SweepSize(long count) { return LongSweep() ? count * 200 : count; }

std::uint64_t SweepSeed(const char* sweep) {
  std::uint64_t seed = 20240611;
  if (const char* v = std::getenv("TARVIK_SWEEP_SEED")) seed = std::strtoull(v, nullptr, 0);
  std::cout << "[ sweep    ] " << sweep << ": seed " << seed << " (TARVIK_SWEEP_SEED), "
            << (LongSweep() ? "long" : "short") << " sweep (TARVIK_LONG_SWEEP)" << std::endl;
  return seed;
}

// Stops the report after a few mismatches; the rest are only counted.
class TMismatches {
 public:
  ~TMismatches() {
    if (count_ > kShown) ADD_FAILURE() << count_ << " mismatches in all, " << kShown << " shown";
  }
  template <typename Report>
  void Add(Report report) {
    if (++count_ <= kShown) ADD_FAILURE() << report();
  }
  long count() const { return count_; }

 private:
  static constexpr long kShown = 20;
  long count_ = 0;
};

// --- the two sides ----------------------------------------------------------

std::string Describe(double x) {
  char out[64];
  std::snprintf(out, sizeof out, "%.17g (%s)", x, DoubleBits(x).c_str());
  return out;
}

// A text as a C string literal, its non-printing bytes escaped, long runs cut.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 60 && text.size() > 120) {
      out += "...<" + std::to_string(text.size() - 100) + " more>...";
      i = text.size() - 40;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  return out + "\"";
}

// Checks one text: validity and extended bits, then the double (overflow and
// bits), then the fixed-point digits of that double with 5 and 6 decimals.
void CheckText(const std::string& text, char separator, TMismatches& mismatches) {
  Extended ours = 0;
  const bool ourValid = TryDecimalFromText(text, separator, ours);
  TSoftFloat exact;
  const bool exactValid = oracle::ExactDecimalFromText(text, separator, exact);
  if (ourValid != exactValid) {
    mismatches.Add([&] {
      return "DecimalFromText(" + Quote(text) + "): ours " + (ourValid ? ExtendedBits(ours) : "invalid") + ", exact " +
             (exactValid ? oracle::HexExtended(oracle::ToExtendedBytes(exact)) : "invalid");
    });
    return;
  }
  // The coordinates' one-call reading gives what the two steps give.
  double coordinate = 0;
  const TDoubleReading reading = TryDoubleFromText(text, separator, coordinate);
  if (!ourValid) {
    if (reading != TDoubleReading::NotANumber)
      mismatches.Add([&] { return "TryDoubleFromText(" + Quote(text) + ") reads an invalid text"; });
    return;
  }
  const std::string exactHex = oracle::HexExtended(oracle::ToExtendedBytes(exact));
  if (ExtendedBits(ours) != exactHex) {
    mismatches.Add(
        [&] { return "DecimalFromText(" + Quote(text) + "): ours " + ExtendedBits(ours) + ", exact " + exactHex; });
    return;
  }

  double ourDouble = 0;
  const bool ourStored = TryStoreAsDouble(ours, ourDouble);
  TSoftFloat exactDouble;
  const bool exactStored = oracle::ExactStoreAsDouble(exact, exactDouble);
  const std::string ourBits = ourStored ? DoubleBits(ourDouble) : "overflow";
  const std::string exactBits = exactStored ? oracle::HexDouble(oracle::ToDoubleBits(exactDouble)) : "overflow";
  if (ourBits != exactBits) {
    mismatches.Add([&] {
      return "StoreAsDouble(" + Quote(text) + " = " + exactHex + "): ours " + ourBits + ", exact " + exactBits;
    });
    return;
  }
  const std::string coordinateBits = reading == TDoubleReading::Stored     ? DoubleBits(coordinate)
                                     : reading == TDoubleReading::Overflow ? "overflow"
                                                                           : "invalid";
  if (coordinateBits != ourBits) {
    mismatches.Add(
        [&] { return "TryDoubleFromText(" + Quote(text) + "): " + coordinateBits + ", in two steps " + ourBits; });
    return;
  }
  if (!ourStored) return;
  const oracle::TEighteenDigits digits = oracle::ExactEighteenDigits(ourDouble);
  for (int d : {5, 6}) {
    const std::string mine = FixedText(ourDouble, d, '.');
    const std::string exactText = oracle::ExactFixedText(digits, std::signbit(ourDouble), d, '.');
    if (mine != exactText)
      mismatches.Add([&] {
        return "WriteFixed(" + Describe(ourDouble) + " from " + Quote(text) + ", " + std::to_string(d) + "): ours " +
               mine + ", exact " + exactText + " (digits " + digits.digits + " E " + std::to_string(digits.exponent) +
               ")";
      });
    // A text of the common coordinate form is written from its own digits:
    // they must be the exact ones too.
    char fromDigits[kMaxFixedLength];
    if (const char* end = WriteFixedOfCoordinateText(text, d, '.', fromDigits)) {
      const std::string written(static_cast<const char*>(fromDigits), end);
      if (written != exactText)
        mismatches.Add([&] {
          return "WriteFixedOfShortDecimal(" + Quote(text) + ", " + std::to_string(d) + "): " + written + ", exact " +
                 exactText;
        });
    }
  }
}

// Checks the fixed-point text of x with every d from 0 to 18.
void CheckDouble(double x, TMismatches& mismatches) {
  const oracle::TEighteenDigits digits = oracle::ExactEighteenDigits(x);
  for (int d = 0; d <= 18; ++d) {
    const std::string mine = FixedText(x, d, '.');
    const std::string exactText = oracle::ExactFixedText(digits, std::signbit(x), d, '.');
    if (mine != exactText)
      mismatches.Add([&] {
        return "WriteFixed(" + Describe(x) + ", " + std::to_string(d) + "): ours " + mine + ", exact " + exactText +
               " (digits " + digits.digits + " E " + std::to_string(digits.exponent) + ")";
      });
  }
}

class NumberCrossCheck : public testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
};

// --- generators -------------------------------------------------------------

std::string Digits(std::mt19937_64& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// A length that is mostly short, sometimes long.
int RandomLength(std::mt19937_64& rng) {
  switch (rng() % 8) {
    case 0:
      return 0;
    case 1:
      return static_cast<int>(rng() % (rng() % 16 == 0 ? 400 : 40));
    case 2:
      return 17 + static_cast<int>(rng() % 5);  // near the 64-bit significand's reach
    default:
      return static_cast<int>(rng() % 10);
  }
}

// Exponent digits: small ones, and those near the double and extended limits.
std::string ExponentPart(std::mt19937_64& rng) {
  static const int kNear[] = {0,   1,   18,  19,  20,  27,  28,   307,  308,  309,  310,  320,  323,  324,  325,  350,
                              400, 499, 500, 511, 512, 513, 4920, 4931, 4932, 4933, 4950, 4951, 4952, 4960, 4999, 5000};
  std::string s = rng() % 2 ? "E" : "e";
  switch (rng() % 3) {
    case 0:
      s += "-";
      break;
    case 1:
      s += "+";
      break;
    default:
      break;
  }
  if (rng() % 8 == 0) s += std::string(rng() % 3, '0');  // leading zeros
  switch (rng() % 5) {
    case 0:
      s += std::to_string(rng() % 40);
      break;
    case 1:
      s += std::to_string(kNear[rng() % std::size(kNear)] + static_cast<int>(rng() % 5) - 2);
      break;
    case 2:
      s += std::to_string(rng() % 5001);
      break;
    case 3:
      s += std::to_string(rng() % 400);
      break;
    default:
      break;  // no exponent digits: the exponent is 0
  }
  return s;
}

// A decimal text in or near the syntax: signs, leading zeros, long digit
// strings, many fraction digits, "." forms, exponents near the limits, spaces.
std::string RandomDecimalText(std::mt19937_64& rng) {
  std::string s(rng() % 8 == 0 ? rng() % 3 : 0, ' ');
  switch (rng() % 4) {
    case 0:
      s += '-';
      break;
    case 1:
      if (rng() % 4 == 0) s += '+';
      break;
    default:
      break;
  }
  if (rng() % 6 == 0) s += std::string(rng() % 25, '0');
  s += Digits(rng, RandomLength(rng));
  if (rng() % 3 != 0) {
    s += '.';
    if (rng() % 6 == 0) s += std::string(rng() % 30, '0');
    s += Digits(rng, RandomLength(rng));
  }
  if (rng() % 3 == 0) s += ExponentPart(rng);
  if (rng() % 8 == 0) s += std::string(rng() % 3, ' ');
  if (rng() % 50 == 0) {  // a stray character somewhere
    static const char kStray[] = {'.', 'E', '-', '+', ',', '\t', 'x', ' ', '\0', '\xA0'};
    s.insert(rng() % (s.size() + 1), 1, kStray[rng() % sizeof kStray]);
  }
  return s;
}

// A coordinate-like text: up to three integer digits and 1 to 12 decimals.
std::string RandomCoordinateText(std::mt19937_64& rng) {
  std::string s = rng() % 2 ? "-" : "";
  s += std::to_string(rng() % 181);
  s += '.';
  s += Digits(rng, 1 + static_cast<int>(rng() % 12));
  return s;
}

// A text just at the halfway point between two d-decimal values: an integer
// part, d decimals and then the digit 5 (and sometimes more digits after it).
std::string HalfwayText(std::mt19937_64& rng, int d) {
  std::string s = rng() % 2 ? "-" : "";
  s += Digits(rng, 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 18 : 4)));
  s += '.';
  s += Digits(rng, d);
  s += '5';
  if (rng() % 4 == 0) s += Digits(rng, 1 + static_cast<int>(rng() % 4));
  return s;
}

double NearestDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

double Neighbour(double x, int steps) {
  for (; steps > 0; --steps) x = std::nextafter(x, INFINITY);
  for (; steps < 0; ++steps) x = std::nextafter(x, -INFINITY);
  return x;
}

// A finite double of any kind: random bit patterns (denormals included),
// powers of two, the ends of the range, halfway points at 0 to 18 decimals
// with their neighbours, coordinates, and random magnitudes.
double RandomDouble(std::mt19937_64& rng) {
  for (;;) {
    double x = 0;
    switch (rng() % 10) {
      case 0:
        x = DoubleFromBits(rng());
        break;
      case 1:  // denormal
        x = DoubleFromBits((rng() & ((std::uint64_t{1} << 52) - 1)) >> (rng() % 52));
        break;
      case 2:
        x = Neighbour(std::ldexp(1.0, static_cast<int>(rng() % 2098) - 1074), static_cast<int>(rng() % 5) - 2);
        break;
      case 3: {
        static const double kEnds[] = {DBL_MAX, DBL_MIN, DBL_TRUE_MIN,         1e18, 1e17,  1e-7,  1e-5, 1e-6,
                                       0.5,     1.0,     999999999999999999.0, 0.1,  1e308, 1e-308};
        x = Neighbour(kEnds[rng() % std::size(kEnds)], static_cast<int>(rng() % 9) - 4);
        break;
      }
      case 4:
      case 5:
        x = Neighbour(NearestDouble(HalfwayText(rng, rng() % 2 ? 5 : 6)), static_cast<int>(rng() % 5) - 2);
        break;
      case 6:
        x = Neighbour(NearestDouble(HalfwayText(rng, static_cast<int>(rng() % 19))), static_cast<int>(rng() % 3) - 1);
        break;
      case 7:
        x = NearestDouble(RandomCoordinateText(rng));
        break;
      case 8:  // small values whose scaling takes two factors, some digits showing
        x = NearestDouble(Digits(rng, 1) + "." + Digits(rng, 17) + "e-" + std::to_string(14 + rng() % 6));
        break;
      default:
        x = NearestDouble(Digits(rng, 1) + "." + Digits(rng, 17) + "e" +
                          std::to_string(static_cast<int>(rng() % 80) - 40));
        break;
    }
    if (std::isfinite(x)) return rng() % 2 ? x : -x;
  }
}

// --- fixed cases ------------------------------------------------------------

TEST_F(NumberCrossCheck, AdversarialTexts) {
  std::vector<std::string> texts = {
      // The known examples of the legacy reading and writing.
      ".",
      "-.",
      "+.5",
      "5.",
      ".5",
      "1E",
      "1E-",
      "1e+3",
      "2.5E-1",
      "  12  ",
      "",
      "   ",
      "-",
      "E5",
      "1,5",
      "1 000",
      "- 5",
      "1.2.3",
      "0x10",
      "5 E3",
      "\t5",
      "1E4999",
      "1E50000",
      "1E-4999",
      "1E-5000",
      "1E400",
      "47.1",
      "13.37",
      "8.1",
      "8.25",
      "180.0",
      "-180.0",
      " 47.5 ",
      "-0",
      "179.9999995",
      "-0.0000004",
      "-0.0000006",
      "10.5490195",
      "12.475555",
      "151.2093",
      "-33.8688",
      // The extended range: its largest value, just above it, the smallest
      // normal and denormal values and halfway below them.
      "1E4931",
      "1E4932",
      "1E4933",
      "1.18973149535723176502E4932",
      "1.18973149535723176508E4932",
      "1.2E4932",
      "-1.1897314953572317650E+4932",
      "3.36210314311209350626E-4932",
      "3.3621031431120935063E-4932",
      "1E-4932",
      "1E-4950",
      "1E-4951",
      "1E-4952",
      "3.6451995318824746025E-4951",
      "1.8225997659412373012E-4951",
      "1.8225997659412373013E-4951",
      "7.29E-4951",
      "0.0001E-4940",
      "100000E-4960",
      "1E-5119",
      "10E-5120",
      // The double range.
      "1.7976931348623157E308",
      "1.7976931348623158E308",
      "1.7976931348623158079E308",
      "1.797693134862315807938E308",
      "1.7976931348623159E308",
      "2.2250738585072011E-308",
      "2.2250738585072014E-308",
      "4.9406564584124654E-324",
      "2.4703282292062327E-324",
      "2.4703282292062328E-324",
      "1E-400",
      "1E309",
      "1E308",
      // The accumulator near 2^64 and beyond, where each step rounds.
      "18446744073709551615",
      "18446744073709551616",
      "18446744073709551617",
      "36893488147419103231",
      "36893488147419103233",
      "99999999999999999999",
      "123456789012345678901234567890",
      "0.123456789012345678901234567890",
      "9007199254740993",
      "9007199254740993.0000000000000000001",
      // Exponent reading.
      "1E499",
      "1E500",
      "1E5000",
      "1E0499",
      "1E-0500",
      "1e00000000000000000000001",
      "1E+",
      "1E-0",
      ".E5",
      "-.E-5",
      "1.E2",
      "0E4999",
      "0E-5000",
      "0.0E4999",
      // Around 18 digits in all, where the short plain form ends.
      "123456789012345678",
      "1234567890123456789",
      "12345678.9012345678",
      "1234567890.123456789",
      "-999999999999999999",
      "999999999999999999.",
      ".999999999999999999",
      "-0.000000000000000001",
      "0.0000000000000000001",
      "-0.00000",
      "--1",
      "-+1",
      "1-",
      "4.7.",
      "47.12345 ",
      // Decimal-exponent limits with fraction digits counted in.
      "0.001E4935",
      "1000E4929",
      "0.0000000001E-4940",
  };
  texts.push_back("1" + std::string(4932, '0'));         // 1e4932, valid
  texts.push_back("2" + std::string(4932, '0'));         // overflows
  texts.push_back("." + std::string(4900, '9'));         // scales back
  texts.push_back("0." + std::string(6000, '0') + "1");  // N below -5120
  texts.push_back(std::string(5119, '0') + "." + std::string(5119, '0') + "1");
  texts.push_back("1" + std::string(308, '0'));
  texts.push_back("1" + std::string(309, '0'));
  texts.push_back("1" + std::string(400, '0') + "E-400");
  texts.push_back("0." + std::string(40, '9'));
  // M overflows while N <= -5120 would make the value 0: still not a number.
  texts.push_back("2" + std::string(4932, '0') + "." + std::string(121, '0') + "E-4999");
  texts.push_back("1" + std::string(4799, '0') + "." + std::string(121, '0') + "E-4999");  // 0

  TMismatches mismatches;
  for (const auto& t : texts) CheckText(t, '.', mismatches);
  // With "," as the separator, "." is a stray character.
  for (const char* t : {"1,5", "1.5", ",", "-,", "12,475555", "1,5E3"}) CheckText(t, ',', mismatches);
}

TEST_F(NumberCrossCheck, AdversarialDoubles) {
  std::vector<double> values = {0.0,
                                -0.0,
                                DBL_MAX,
                                -DBL_MAX,
                                DBL_MIN,
                                DBL_TRUE_MIN,
                                1e18,
                                Neighbour(1e18, -1),
                                Neighbour(1e18, 1),
                                1e17,
                                999999999999999999.0,
                                1.5e20,
                                -2e19,
                                0.5,
                                0.05,
                                0.1,
                                10.5490195,
                                12.475555,
                                179.9999995,
                                1e-7,
                                5e-7,
                                0.0000005,
                                123456789012345678.0,
                                1e308,
                                1e-308,
                                2.5,
                                0.4,
                                9.9999999};
  for (int e = -1074; e <= 1023; ++e)
    for (int step = -1; step <= 1; ++step) values.push_back(Neighbour(std::ldexp(1.0, e), step));
  TMismatches mismatches;
  for (double x : values) CheckDouble(x, mismatches);
}

// --- random sweeps ----------------------------------------------------------

TEST_F(NumberCrossCheck, RandomDecimalTexts) {
  std::mt19937_64 rng(SweepSeed("RandomDecimalTexts"));
  TMismatches mismatches;
  const long n = SweepSize(100000);
  for (long i = 0; i < n; ++i) CheckText(RandomDecimalText(rng), '.', mismatches);
}

TEST_F(NumberCrossCheck, RandomCoordinateTexts) {
  std::mt19937_64 rng(SweepSeed("RandomCoordinateTexts"));
  TMismatches mismatches;
  const long n = SweepSize(60000);
  for (long i = 0; i < n; ++i) {
    CheckText(RandomCoordinateText(rng), '.', mismatches);
    CheckText(HalfwayText(rng, rng() % 2 ? 5 : 6), '.', mismatches);
  }
}

TEST_F(NumberCrossCheck, RandomDoublesWithEveryNumberOfDecimals) {
  std::mt19937_64 rng(SweepSeed("RandomDoublesWithEveryNumberOfDecimals"));
  TMismatches mismatches;
  const long n = SweepSize(60000);
  for (long i = 0; i < n; ++i) CheckDouble(RandomDouble(rng), mismatches);
}

}  // namespace
}  // namespace tarvik
