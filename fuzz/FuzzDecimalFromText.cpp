// Fuzz target: DecimalFromText, StoreAsDouble and the fixed-point writing of
// what they read.
//
// Input: byte 0 picks d for WriteFixed (low bits) and the separator (top
// bit: "," instead of "."); the rest is the text.
//
// Properties:
//  - the exact oracle (tests/oracle) accepts the same texts and gives the same
//    extended value bit for bit, the same double when stored (or the same
//    overflow), and the same WriteFixed text of that double for every d
//    from 0 to 18;
//  - a text outside the number syntax (the plain scanner in Models.h) is
//    rejected; TryDecimalFromText and DecimalFromText agree, and a rejected
//    text raises EConvertError whose message quotes it unchanged;
//  - the same text with "." and "," swapped reads the same under the other
//    separator, bit for bit;
//  - an accepted value has the text's sign (a "-" gives a negative zero too);
//    digits that are all zeros read as a zero;
//  - when the digits form an integer M below 2^64 and the power of ten N
//    (exponent minus fraction digits) lies within -27..27, every step is exact
//    but one, so the value is M * 10^N rounded once: the correctly rounded
//    value that strtold gives (where long double is the x87 type);
//  - a text of valid syntax is rejected only when its digits or its value are
//    near the top of the extended range (about 10^4932), and accepted only
//    when they are not beyond it;
//  - StoreAsDouble raises EOverflow exactly when the magnitude is at least
//    the halfway point above the largest double;
//  - WriteFixed of the stored double has the fixed or exponent form; when
//    the double's exact value has at most 17 significant digits (as for
//    8.25 or 47.5), it is that value rounded half away from zero.

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "tests/oracle/ExactNumbers.h"
#include "tests/support/FixedText.h"
#include "tests/support/Models.h"
#include "tests/support/TextForms.h"

namespace tarvik::fuzz {
namespace {

// The smallest magnitude that a double store rounds to infinity: halfway
// between the largest double and 2^1024, (2^54 - 1) * 2^970.
constexpr Extended kDoubleOverflow = MakeExtended(0xFFFFFFFFFFFFFC00, 960);

struct TRead {
  bool accepted = false;
  Extended value = 0;
};

TRead Read(std::string_view text, char separator) {
  SetDecimalSeparator(separator);
  TRead r;
  Extended tried = 0;
  const bool tryAccepted = TryDecimalFromText(text, tried);
  try {
    r.value = DecimalFromText(text);
    r.accepted = true;
  } catch (const EConvertError& e) {
    const std::string expected = "'" + std::string(text) + "' ist kein g\xFCltiger Gleitkommawert";
    FUZZ_CHECK(e.Message() == expected, "[" + Printable(text) + "] raised [" + Printable(e.Message()) + "]");
  }
  FUZZ_CHECK(tryAccepted == r.accepted && (!r.accepted || ExtendedBits(tried) == ExtendedBits(r.value)),
             "[" + Printable(text) + "]: Try gives " + std::to_string(tryAccepted) + " " + ExtendedBits(tried) +
                 ", the reader " + std::to_string(r.accepted) + " " + ExtendedBits(r.value));
  return r;
}

// The reading, the stored double and its text for every d, against the
// oracle.
void CheckAgainstOracle(std::string_view text, char separator, const TRead& r,
                        const std::function<std::string()>& show) {
  oracle::TSoftFloat exact;
  const bool exactAccepted = oracle::ExactDecimalFromText(text, separator, exact);
  FUZZ_CHECK(exactAccepted == r.accepted,
             show() + ": accepted " + std::to_string(r.accepted) + ", the oracle " + std::to_string(exactAccepted));
  if (!r.accepted) return;
  const std::string exactHex = oracle::HexExtended(oracle::ToExtendedBytes(exact));
  FUZZ_CHECK(ExtendedBits(r.value) == exactHex,
             show() + " reads as " + ExtendedBits(r.value) + ", the oracle " + exactHex);

  double x = 0;
  const bool stored = TryStoreAsDouble(r.value, x);
  oracle::TSoftFloat exactDouble;
  const bool exactStored = oracle::ExactStoreAsDouble(exact, exactDouble);
  FUZZ_CHECK(stored == exactStored && (!stored || DoubleBitsOf(x) == oracle::ToDoubleBits(exactDouble)),
             show() + " stored " + std::to_string(stored) + " " + DoubleBits(x) + ", the oracle " +
                 std::to_string(exactStored) + " " + oracle::HexDouble(oracle::ToDoubleBits(exactDouble)));
  if (!stored) return;

  const oracle::TEighteenDigits digits = oracle::ExactEighteenDigits(x);
  for (int d = 0; d <= 18; ++d) {
    const std::string fixed = testing_support::FixedText(x, d, separator);
    const std::string expected = oracle::ExactFixedText(digits, std::signbit(x), d, separator);
    FUZZ_CHECK(fixed == expected, show() + " = " + DoubleBits(x) + " with " + std::to_string(d) + " decimals is [" +
                                      fixed + "], the oracle [" + expected + "]");
  }
}

std::string Swapped(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '.')
      c = ',';
    else if (c == ',')
      c = '.';
  return out;
}

int SignificantDigits(const std::string& decimal) {
  std::string digits;
  for (char c : decimal)
    if (c >= '0' && c <= '9') digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::uint8_t first = in.Byte();
  const int d = (first & 0x7F) % 19;
  const char separator = (first & 0x80) ? ',' : '.';
  const std::string_view text = in.Rest();
  const auto show = [&] { return "[" + Printable(text) + "] with separator '" + separator + "'"; };

  const TRead r = Read(text, separator);
  CheckAgainstOracle(text, separator, r, show);
  const TRead other = Read(Swapped(text), separator == '.' ? ',' : '.');
  FUZZ_CHECK(other.accepted == r.accepted && (!r.accepted || ExtendedBits(other.value) == ExtendedBits(r.value)),
             show() + " and its swapped text read differently");

  const std::optional<TModelDecimal> syntax = ModelDecimalSyntax(text, separator);
  if (!syntax) {
    FUZZ_CHECK(!r.accepted, show() + " accepted against the syntax");
    return;
  }

  const std::size_t firstDigit = syntax->digits.find_first_not_of('0');
  const std::string digits = firstDigit == std::string::npos ? std::string() : syntax->digits.substr(firstDigit);
  const long long n = static_cast<long long>(syntax->exponent) - syntax->fractionDigits;
  const long long length = static_cast<long long>(digits.size());
  if (r.accepted) {
    FUZZ_CHECK(SignBit(r.value) == syntax->negative && !IsNan(r.value), show() + " reads as " + ExtendedBits(r.value));
    FUZZ_CHECK(length <= 4933 && (length == 0 || n <= 0 || length - 1 + n <= 4933),
               show() + " accepted with " + std::to_string(length) + " digits, power " + std::to_string(n));
  } else {
    FUZZ_CHECK(length >= 4932 || (n > 0 && length + n >= 4932),
               show() + " rejected with " + std::to_string(length) + " digits, power " + std::to_string(n));
    return;
  }

  if (digits.empty()) {
    FUZZ_CHECK(r.value == 0, show() + " reads as " + ExtendedBits(r.value));
  } else if (length <= 20 && n >= -27 && n <= 27 && (length < 20 || digits <= "18446744073709551615")) {
#if TARVIK_LONG_DOUBLE_IS_X87  // strtold rounds to the extended format
    const std::string exact = (syntax->negative ? "-" : "") + digits + "e" + std::to_string(n);
    const long double rounded = std::strtold(exact.c_str(), nullptr);
    TExtendedBits roundedBits{};
    std::memcpy(&roundedBits.significand, &rounded, 8);
    std::memcpy(&roundedBits.signExponent, reinterpret_cast<const char*>(&rounded) + 8, 2);
    FUZZ_CHECK(
        ExtendedBits(roundedBits) == ExtendedBits(r.value),
        show() + " reads as " + ExtendedBits(r.value) + ", " + exact + " rounds to " + ExtendedBits(roundedBits));
#endif
  }

  double x = 0;
  const bool stored = TryStoreAsDouble(r.value, x);
  FUZZ_CHECK(stored == (Abs(r.value) < kDoubleOverflow),
             show() + ": " + ExtendedBits(r.value) + " stored " + std::to_string(stored));
  try {
    const double y = StoreAsDouble(r.value);
    FUZZ_CHECK(stored && DoubleBits(y) == DoubleBits(x), show());
  } catch (const EOverflow& e) {
    FUZZ_CHECK(!stored && e.Message() ==
                              "Gleitkomma\xFC"
                              "berlauf",
               show());
  }
  if (!stored) return;

  SetDecimalSeparator(separator);
  const std::string fixed = testing_support::FixedText(x, d, DecimalSeparator());
  FUZZ_CHECK(IsFixedForm(fixed, d, separator) || IsExponentForm(fixed, separator),
             show() + " is written [" + fixed + "]");
  const double magnitude = std::fabs(x);
  if (magnitude >= 1e-9 && magnitude < 1e17) {
    const std::string exact = ExactDecimal(x);
    if (SignificantDigits(exact) <= 17) {
      std::string expected = RoundHalfAway(exact, d);
      for (char& c : expected)
        if (c == '.') c = separator;
      FUZZ_CHECK(fixed == expected, show() + " = " + exact + " is written [" + fixed + "], not [" + expected + "]");
    }
  }
}

}  // namespace tarvik::fuzz
