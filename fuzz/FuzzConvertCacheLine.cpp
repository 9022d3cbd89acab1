// Fuzz target: one line through the conversion, and ConvertCacheList, with fuzzed settings.
//
// Input: byte 0 holds the six type flags and the separator ("." or ","),
// byte 1 the four comment flags; then the four bound texts and the text
// length text, each either one of a few typical texts or raw bytes; the rest
// is cut at every CR, LF and NUL into lines as a pane holds them, each at
// most LineReadLimit characters.
//
// Properties, for every line:
//  - the outcome (a POI line, filtered out, or the exception with its
//    message) equals a step-by-step derivation from the plainly split fields
//    through the public readers (DecimalFromText, StoreAsDouble,
//    IntegerFromText, WriteFixed), in the order the conversion takes them;
//  - a POI line is the longitude column, ",", the latitude column, ",", and a
//    comment that starts and ends with a double quote, with no CR, LF or NUL
//    anywhere; the longitude column is [-]digits sep 6 digits then "0" and
//    the latitude column [-]digits sep 5 digits then "00", or either one in
//    the exponent form followed by its "0" or "00";
//  - ConvertCacheList over a pane holding only that line appends exactly the
//    POI line (Records 1, Size its length and CR LF, Errors 0), nothing
//    (filtered: Errors 0), or counts one error;
// and over all lines as one pane:
//  - the run reads each bound and the text length once, yet fails exactly the
//    lines that fail alone, tells the listener of each with the exception's
//    message in UTF-8, and appends exactly the POI lines they give.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/ConvertCacheLine.h"
#include "convert/ConvertCacheList.h"
#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "convert/IntegerText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSettings.h"
#include "panes/MemoryPane.h"
#include "panes/TextPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "tests/support/FixedText.h"
#include "tests/support/LineOutcome.h"
#include "tests/support/Models.h"
#include "tests/support/TextForms.h"

namespace tarvik::fuzz {
namespace {

const char* const kBounds[] = {"-180.0", "180.0", "-90",     "90",     "0",     "8.25", "8.1",
                               "47.1",   "47.5",  "1E400",   "-1E400", "",      "x",    " 1 2",
                               ".",      "-.",    "1E-4999", "1,5",    "13.37", "1E18", "-1E19"};
const char* const kLengths[] = {"40", "4", "0", "-3", "$3", "", "40 ", "2147483647", "-2147483648", "x1F", " 7"};

template <std::size_t N>
std::string SettingText(TFuzzInput& in, const char* const (&typical)[N]) {
  const std::uint8_t b = in.Byte();
  if (b & 0x80) return typical[(b & 0x7F) % N];
  return std::string(in.Bytes(b & 0x1F));
}

std::string Describe(const Exception& e) {
  const char* kind = dynamic_cast<const EConvertError*>(&e)      ? "EConvertError"
                     : dynamic_cast<const EStringListError*>(&e) ? "EStringListError"
                     : dynamic_cast<const EOverflow*>(&e)        ? "EOverflow"
                                                                 : "another Exception";
  return std::string(kind) + ": " + e.Message();
}

// The outcome as a text: "kept " and the POI line, "filtered", or the class
// of the exception the legacy conversion raised for the failure and its
// message.
std::string Outcome(std::string_view line, const TFilterSettings& settings) {
  const testing_support::TLineResult r = testing_support::ConvertOneLine(line, settings);
  if (r.outcome == TConversionRun::TOutcome::Kept) return "kept " + r.poiLine;
  if (r.outcome == TConversionRun::TOutcome::Filtered) return "filtered";
  const char* kind = "another Exception";
  switch (r.failure.kind) {
    case TLineFailureKind::MissingField:
      kind = "EStringListError";
      break;
    case TLineFailureKind::NotAFloat:
    case TLineFailureKind::NotAnInteger:
      kind = "EConvertError";
      break;
    case TLineFailureKind::Overflow:
      kind = "EOverflow";
      break;
    case TLineFailureKind::None:
    case TLineFailureKind::Other:
      break;
  }
  return std::string(kind) + ": " + r.message;
}

bool Ticked(const TFilterSettings& s, const std::string& t) {
  return (t == "Trad" && s.IncludeTraditional) || (t == "Mult" && s.IncludeMulti) || (t == "Webc" && s.IncludeWebcam) ||
         (t == "Even" && s.IncludeEvent) || (t == "Virt" && s.IncludeVirtual) || (t == "Unkn" && s.IncludeUnknown);
}

std::string Leading(const std::string& s, std::int32_t n) {
  return n <= 0 ? std::string() : s.substr(0, static_cast<std::size_t>(n));
}

// The conversion of one line, step by step through the throwing readers.
// lonColumn and latColumn receive the columns of a kept line.
std::string Derive(std::string_view line, const TFilterSettings& s, std::string& lonColumn, std::string& latColumn) {
  const std::vector<std::string> fields = ModelSplit(line);
  auto field = [&](int i) -> const std::string& {
    if (i >= static_cast<int>(fields.size())) throw EStringListError(i);
    return fields[static_cast<std::size_t>(i)];
  };
  try {
    const double lat = StoreAsDouble(DecimalFromText(field(5)));
    const double lon = StoreAsDouble(DecimalFromText(field(6)));
    if (!(DecimalFromText(s.LonMinText) < static_cast<Extended>(lon))) return "filtered";
    if (!(static_cast<Extended>(lon) < DecimalFromText(s.LonMaxText))) return "filtered";
    if (!(DecimalFromText(s.LatMinText) < static_cast<Extended>(lat))) return "filtered";
    if (!(static_cast<Extended>(lat) < DecimalFromText(s.LatMaxText))) return "filtered";
    const std::string type = Leading(field(7), 4);
    if (!Ticked(s, type)) return "filtered";
    lonColumn = testing_support::FixedText(lon, 6, DecimalSeparator()) + "0";
    latColumn = testing_support::FixedText(lat, 5, DecimalSeparator()) + "00";
    std::string comment = "\"";
    if (s.AddWaypointId) comment += field(9) + ";";
    if (s.AddCacheType) comment += type + ";";
    if (s.AddCacheSize) comment += Leading(field(8), 4) + ";";
    if (s.AddText) {
      const std::string& text = field(1);
      comment += Leading(text, IntegerFromText(s.TextLengthText));
    }
    comment += "\"";
    return "kept " + lonColumn + "," + latColumn + "," + comment;
  } catch (const Exception& e) {
    return Describe(e);
  }
}

bool IsColumn(std::string_view column, int d, std::string_view zeros, char separator) {
  if (column.size() <= zeros.size() || column.substr(column.size() - zeros.size()) != zeros) return false;
  column.remove_suffix(zeros.size());
  return IsFixedForm(column, d, separator) || IsExponentForm(column, separator);
}

struct TListed : TLineListener {
  std::vector<std::pair<int, std::string>> failures;
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    for (std::int64_t i = first; i < first + count; ++i)
      failures.emplace_back(static_cast<int>(i), std::string(message));
  }
};

}  // namespace

void FuzzOne(TFuzzInput& in) {
  TFilterSettings s;
  const std::uint8_t types = in.Byte();
  SetTypesFromBits(s, types);
  const char separator = (types & 64) ? ',' : '.';
  SetCommentPartsFromBits(s, in.Byte());
  s.LonMinText = SettingText(in, kBounds);
  s.LonMaxText = SettingText(in, kBounds);
  s.LatMinText = SettingText(in, kBounds);
  s.LatMaxText = SettingText(in, kBounds);
  s.TextLengthText = SettingText(in, kLengths);
  SetDecimalSeparator(separator);

  std::vector<std::string> lines;
  {
    const std::string_view rest = in.Rest();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
      if (i == rest.size() || rest[i] == '\r' || rest[i] == '\n' || rest[i] == '\0') {
        if (i < rest.size() || start < i)
          lines.emplace_back(rest.substr(start, std::min<std::size_t>(i - start, LineReadLimit)));
        start = i + 1;
      }
    }
  }

  std::string expectedOutput;
  std::int32_t kept = 0;
  std::vector<std::pair<int, std::string>> expectedFailures;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::string got = Outcome(line, s);
    std::string lonColumn, latColumn;
    const std::string derived = Derive(line, s, lonColumn, latColumn);
    FUZZ_CHECK(got == derived, "line [" + Printable(line) + "]\n  gives   [" + Printable(got) + "]\n  derived [" +
                                   Printable(derived) + "]");

    TMemoryPane input, output;
    input.SetPaneText(line + "\r\n");
    const TConvertCounters c = ConvertCacheList(input, s, output);
    auto context = [&] {
      return "line [" + Printable(line) + "] gives [" + Printable(got) + "]; the run: output [" +
             Printable(output.PaneText()) + "], Records " + std::to_string(c.Records) + ", Errors " +
             std::to_string(c.Errors);
    };
    if (got.rfind("kept ", 0) == 0) {
      const std::string poi = got.substr(5);
      FUZZ_CHECK(poi.find_first_of(std::string("\r\n\0", 3)) == std::string::npos, context());
      const std::string head = lonColumn + "," + latColumn + ",";
      FUZZ_CHECK(IsColumn(lonColumn, 6, "0", separator) && IsColumn(latColumn, 5, "00", separator), context());
      FUZZ_CHECK(poi.compare(0, head.size(), head) == 0 && poi.size() >= head.size() + 2 && poi[head.size()] == '"' &&
                     poi.back() == '"',
                 context());
      FUZZ_CHECK(output.PaneText() == poi + "\r\n" && c.Records == 1 && c.Errors == 0 &&
                     c.Size == static_cast<std::int32_t>(poi.size() + 2),
                 context());
      expectedOutput += poi + "\r\n";
      ++kept;
    } else if (got == "filtered") {
      FUZZ_CHECK(output.PaneText().empty() && c.Records == 0 && c.Size == 0 && c.Errors == 0, context());
    } else {
      FUZZ_CHECK(output.PaneText().empty() && c.Records == 0 && c.Errors == 1, context());
      expectedFailures.emplace_back(static_cast<int>(n), Windows1252ToUtf8(got.substr(got.find(": ") + 2)));
    }
  }

  // All lines as one pane: one run, each bound read once.
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  TMemoryPane input, output;
  input.SetPaneText(all);
  FUZZ_CHECK(input.LineCount() == static_cast<int>(lines.size()), Printable(all));
  TListed listed;
  const TConvertCounters c = ConvertCacheList(input, s, output, &listed);
  FUZZ_CHECK(output.PaneText() == expectedOutput && listed.failures == expectedFailures &&
                 c.Errors == static_cast<std::int32_t>(expectedFailures.size()) && c.Records == kept &&
                 c.Size == static_cast<std::int32_t>(expectedOutput.size()),
             "input [" + Printable(all) + "]\n  output   [" + Printable(output.PaneText()) + "]\n  expected [" +
                 Printable(expectedOutput) + "], Errors " + std::to_string(c.Errors) + " of " +
                 std::to_string(expectedFailures.size()));
}

}  // namespace tarvik::fuzz
