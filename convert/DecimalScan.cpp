#include "convert/DecimalScan.h"

namespace tarvik {

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// M := M * 10 + d for the digits from p on; returns the first non-digit.
// While M * 10 + 9 stays below 2^64 every step is exact in the extended type,
// whose significand holds such integers whole, so those steps run in 64-bit
// integers, and M goes over to the extended type, exactly, only once it has
// grown past that; from there each step rounds.
class TDigitAccumulator {
 public:
  const char* Add(const char* p, const char* end) {
    if (!big_) {
      for (; p < end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (d > 9) return p;
        if (small_ > kExactLimit) {
          big_ = true;
          value_ = static_cast<Extended>(small_);
          break;
        }
        small_ = small_ * 10 + d;
      }
      if (!big_) return p;
    }
    for (; p < end; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (d > 9) return p;
      value_ = value_ * 10.0L;
      value_ = value_ + static_cast<Extended>(d);
    }
    return p;
  }

  Extended Value() const { return big_ ? value_ : static_cast<Extended>(small_); }

 private:
  static constexpr std::uint64_t kExactLimit = (UINT64_MAX - 9) / 10;  // M * 10 + 9 < 2^64
  std::uint64_t small_ = 0;
  Extended value_ = 0;
  bool big_ = false;
};

}  // namespace

bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  TDigitAccumulator m;
  const char* start = p;
  p = m.Add(p, end);
  bool tookAny = p != start;
  std::int64_t fractionCount = 0;
  if (p < end && *p == separator) {
    tookAny = true;
    start = ++p;
    p = m.Add(p, end);
    fractionCount = p - start;
  }
  if (!tookAny) return false;

  int x = 0;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    while (p < end && IsDigit(*p) && x < 500) {
      x = x * 10 + (*p - '0');
      ++p;
    }
    if (negativeExponent) x = -x;
  }

  while (p < end && *p == ' ') ++p;
  if (p != end) return false;
  scan.negative = negative;
  scan.digits = m.Value();
  scan.fractionCount = fractionCount;
  scan.exponent = x;
  return true;
}

}  // namespace tarvik
