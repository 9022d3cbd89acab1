// Fuzz target: the chunks of lines (TLineChunker) and the streaming
// conversion (ConvertStream) against the window's whole-pane conversion.
//
// Input: byte 0 the six type flags, Other (bit 6) and Keep waypoints (bit 7);
// byte 1 the three leave-out choices (bits 0-2), the four comment parts (bits
// 3-6), and whether bound and length texts follow (bit 7: five bytes, each
// one of a few typical texts); then the chunk size (1 to 64 bytes), the size
// of the source's reads (0: as asked, else 1 to 255), and the workers (bits
// 0-2 zero, one input in eight: 2 to 4 workers besides the single one, by
// bits 3-5) and a run without a listener (bits 6-7 zero); the
// rest builds the list, line by line: lines of the sixteen-field layout a GPX
// file gives (caches of every type and status, found or not, and waypoints
// of those caches or of others, in quotes or not), legacy lines, raw bytes,
// a long line past two read limits, or a NUL, each followed by CR LF, LF,
// CR, CR CR LF or no break.
//
// Properties:
//  - the chunks, joined, give the pane the same lines as the whole text;
//    each chunk but the last ends with a line break, none begins with the LF
//    of a CR LF the chunk before it ends with, and none is longer than the
//    chunk size and twice the read limit (about a chunk);
//  - ConvertStream on one worker, and on N where the input says so (with
//    chunks of at least a 32nd of the text, so that a run stays short), gives
//    the POI bytes, the counters, the left-out counts, the failure report
//    (line index and message), the filtered lines (index, rule and type
//    field) and the kept lines (index, type field, kind
//    and POI line, in input order) of ConvertCacheList over the whole text
//    in one pane into an empty one, as the window converts; and commits the
//    sink;
//  - the kept lines' POI lines are the output, line for line;
//  - without the listeners it gives the same bytes and counters;
//  - ConvertPanes (the window's Convert), on the same workers, into a pane
//    that is empty or holds typed text with or without a final line break,
//    gives ConvertCacheList's pane text, counters, left-out counts and
//    lines told (the filtered lines too), line for line.
//
// The list text stops growing at 1.5 KiB (a long line may pass that), so that
// a run stays short however the lines are cut.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSettings.h"
#include "panes/MemoryPane.h"
#include "panes/TextPane.h"
#include "platform/DecimalSeparator.h"
#include "stream/LineChunker.h"
#include "stream/StreamConvert.h"
#include "tests/support/Models.h"
#include "tests/support/StringStreams.h"

namespace tarvik::fuzz {
namespace {

const char* const kBounds[] = {"-180.0", "180.0", "5.9", "10.5", "45.8", "47.8", "8.25", "47.5", "x", "1E400", ""};
const char* const kLengths[] = {"40", "4", "0", "-3", "x"};
const char* const kCodes[] = {"GC1", "GC2", "GC3", "GC4", "GC5"};
const char* const kTypes[] = {"Traditional Cache",
                              "Multi-cache",
                              "Earthcache",
                              "Wherigo Cache",
                              "Unknown Cache",
                              "Event Cache",
                              "Virtual Cache",
                              "Webcam Cache",
                              "Mega-Event Cache",
                              "Tra",
                              ""};
const char* const kWaypointTypes[] = {"Parking Area", "Stage", "Trailhead", "Reference Point", "Waypoint", "Trad"};
const char* const kStatus[] = {"Available", "Disabled", "Archived", "", "archived"};
const char* const kLatitudes[] = {"47.5", "46.0", "45.7", "47.9", "-33.8688", "1E400", "x", "", "47.50000049"};
const char* const kLongitudes[] = {"8.25", "9.0", "5.8", "10.6", "151.2093", "1E400", "east", "", "10.5490195"};
const char* const kNames[] = {"Mill, \"old\"", "A", "\xE4\xF6\xFC", "", "Name;with;semicolons", "x\ty"};

template <std::size_t N>
const char* Pick(std::uint8_t b, const char* const (&table)[N]) {
  return table[b % N];
}

// Fields joined as the GPX reader writes them (in double quotes, an inner
// double quote doubled), or plain with commas.
std::string Join(const std::vector<std::string>& fields, bool quoted) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    if (!quoted) {
      line += fields[i];
      continue;
    }
    line += '"';
    for (char c : fields[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

std::string CacheLine(TFuzzInput& in) {
  const std::uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte();
  const std::string code = Pick(a, kCodes);
  return Join({code, Pick(a >> 3, kNames), "Owner", "2004-05-06", "Y", Pick(b, kLatitudes), Pick(b >> 4, kLongitudes),
               Pick(c, kTypes), "Small", code, (c & 0x80) ? "cache" : "Cache", Pick(c >> 4, kStatus),
               (a & 0x80) ? "Found" : "", "1.5", "2", ""},
              !(b & 0x80) || (a & 0x40) == 0);
}

std::string WaypointLine(TFuzzInput& in) {
  const std::uint8_t a = in.Byte(), b = in.Byte();
  const std::string code = std::string((a & 1) ? "PK" : "ST") + std::to_string(a % 5 + 1);
  const std::string parent = (a & 0x80) ? "" : (a & 0x40) ? "GC9" : Pick(a >> 1, kCodes);
  std::vector<std::string> fields = {code,
                                     Pick(b, kNames),
                                     "",
                                     "",
                                     "Y",
                                     Pick(b >> 2, kLatitudes),
                                     Pick(b >> 4, kLongitudes),
                                     Pick(a >> 2, kWaypointTypes),
                                     "",
                                     code,
                                     "Waypoint",
                                     "",
                                     "",
                                     "",
                                     "",
                                     parent};
  if ((b & 0xC0) == 0xC0) fields.pop_back();  // fifteen fields: no GPX line
  return Join(fields, true);
}

std::string LegacyLine(TFuzzInput& in) {
  const std::uint8_t a = in.Byte(), b = in.Byte();
  return Join({"x", Pick(a, kNames), "x", "x", "x", Pick(b, kLatitudes), Pick(b >> 4, kLongitudes),
               Pick(a >> 3, kTypes), "Small", Pick(a >> 5, kCodes)},
              false);
}

std::string ListText(TFuzzInput& in) {
  static const char* const kBreaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "", "\r\r\n", "\n\r"};
  std::string text;
  while (!in.Empty() && text.size() < 1536) {
    const std::uint8_t op = in.Byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
        text += CacheLine(in);
        break;
      case 3:
      case 4:
        text += WaypointLine(in);
        break;
      case 5:
        text += LegacyLine(in);
        break;
      case 6:
        text += in.Text();
        break;
      default:
        switch ((op >> 3) % 4) {
          case 0: {
            // Past the read limit or past twice it, so a chunk has to drop.
            const std::uint8_t n = in.Byte();
            const std::string line = CacheLine(in);
            text += line.substr(0, 20) + std::string(4096 * (1 + n % 2) + (n >> 1), 'W') + line.substr(20);
            break;
          }
          case 1:
            text += '\0';
            break;
          case 2:
            break;  // an empty line
          default:
            text += Join({"GC1", "A", "", "", "Y", "47.5", "8.25", "Earthcache", "", "GC1", "Cache", "Available", "",
                          "", "", "", "extra"},
                         true);
        }
    }
    text += kBreaks[(op >> 5) % std::size(kBreaks)];
  }
  return text;
}

using TFailures = std::vector<std::pair<std::int64_t, std::string>>;

// A kept line as a listener hears of it: its index, type field, kind and
// POI line, in one text.
std::string KeptText(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) {
  return std::to_string(index) + " [" + Printable(type) + "] " + std::to_string(static_cast<int>(kind)) + " [" +
         Printable(poiLine) + "]";
}

struct TResult {
  std::string bytes;
  TConvertCounters counters;
  TLeftOutCounts leftOut;
  TFailures failures;
  std::vector<std::string> filtered;  // index, rule and type of each
  std::vector<std::string> kept;
  std::string keptLines;  // the kept lines' POI lines, each with CR LF
};

// Every line a conversion tells of, line by line.
struct TCollect : TLineListener {
  TFailures failures;
  std::vector<std::string> filtered;
  std::vector<std::string> kept;
  std::string keptLines;
  TLineReports Reports() const override {
    TLineReports reports;
    reports.Filtered = true;
    reports.Kept = true;
    return reports;
  }
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    for (std::int64_t i = first; i < first + count; ++i) failures.emplace_back(i, message);
  }
  void LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) override {
    for (std::int64_t i = first; i < first + count; ++i)
      filtered.push_back(std::to_string(i) + " " + std::to_string(static_cast<int>(rule)) + " [" + Printable(type) +
                         "]");
  }
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override {
    kept.push_back(KeptText(index, type, kind, poiLine));
    keptLines.append(poiLine).append("\r\n");
  }
  void MoveTo(TResult& r) {
    r.failures = std::move(failures);
    r.filtered = std::move(filtered);
    r.kept = std::move(kept);
    r.keptLines = std::move(keptLines);
  }
};

std::string Show(const TResult& r) {
  const TLeftOutCounts& l = r.leftOut;
  std::string s = "[" + Printable(r.bytes.substr(0, 400)) + "] Records " + std::to_string(r.counters.Records) +
                  " Size " + std::to_string(r.counters.Size) + " Errors " + std::to_string(r.counters.Errors) +
                  ", left out " + std::to_string(l.OtherTypes) + " " + std::to_string(l.Found) + " " +
                  std::to_string(l.Disabled) + " " + std::to_string(l.Archived) + " " + std::to_string(l.Waypoints) +
                  " " + std::to_string(l.OfLeftOutCaches) + ", failures";
  for (const auto& [index, message] : r.failures) s += " " + std::to_string(index) + ":" + Printable(message);
  s += ", filtered";
  for (const std::string& f : r.filtered) s += " " + f;
  s += ", kept";
  for (const std::string& k : r.kept) s += " " + k;
  return s;
}

bool Same(const TResult& a, const TResult& b) {
  const TLeftOutCounts& x = a.leftOut;
  const TLeftOutCounts& y = b.leftOut;
  return a.bytes == b.bytes && a.counters.Records == b.counters.Records && a.counters.Size == b.counters.Size &&
         a.counters.Errors == b.counters.Errors && a.failures == b.failures && a.filtered == b.filtered &&
         a.kept == b.kept && a.keptLines == b.keptLines && x.OtherTypes == y.OtherTypes && x.Found == y.Found &&
         x.Disabled == y.Disabled && x.Archived == y.Archived && x.Waypoints == y.Waypoints &&
         x.OfLeftOutCaches == y.OfLeftOutCaches;
}

// The window's one-line-at-a-time pass: the whole text in one pane,
// converted into a pane that holds output first.
TResult WholePane(const std::string& text, const TFilterSettings& settings, const std::string& output = "") {
  TCollect collect;
  TMemoryPane input, out;
  input.TakePaneText(std::string(text));
  out.SetPaneText(output);
  TResult r;
  r.counters = ConvertCacheList(input, settings, out, &collect, &r.leftOut);
  r.bytes = out.Text();
  collect.MoveTo(r);
  if (output.empty())
    FUZZ_CHECK(r.keptLines == r.bytes,
               "the kept lines [" + Printable(r.keptLines) + "], the output [" + Printable(r.bytes) + "]");
  return r;
}

TResult Streamed(const std::string& text, const TFilterSettings& settings, std::size_t piece, std::size_t chunkBytes,
                 int workers, bool listen) {
  TCollect collect;
  TPiecesSource source(text, {piece});  // 0: reads as large as asked
  TStringSink sink;
  TStreamOptions options;
  options.ChunkBytes = chunkBytes;
  options.Workers = workers;
  TResult r;
  r.counters = ConvertStream(source, settings, sink, listen ? &collect : nullptr, options, &r.leftOut);
  FUZZ_CHECK(sink.committed, "the sink is not committed");
  r.bytes = std::move(sink.text);
  collect.MoveTo(r);
  return r;
}

// The window's Convert: the stream over the input pane, its lines appended
// to a pane that holds output first.
TResult Panes(const std::string& text, const TFilterSettings& settings, const std::string& output,
              std::size_t chunkBytes, int workers) {
  TCollect collect;
  TMemoryPane input, out;
  input.TakePaneText(std::string(text));
  out.SetPaneText(output);
  TStreamOptions options;
  options.ChunkBytes = chunkBytes;
  options.Workers = workers;
  TResult r;
  r.counters = ConvertPanes(input, settings, out, &collect, options, &r.leftOut);
  r.bytes = out.Text();
  collect.MoveTo(r);
  return r;
}

void CheckChunks(const std::string& text, std::size_t piece, std::size_t chunkBytes) {
  TPiecesSource source(text, {piece});  // 0: reads as large as asked
  TLineChunker chunker(source, chunkBytes);
  std::vector<std::string> chunks;
  std::string chunk;
  while (chunker.Next(chunk)) chunks.push_back(chunk);
  FUZZ_CHECK(chunk.empty(), "the chunk after the end holds [" + Printable(chunk) + "]");
  std::string joined;
  const std::size_t most = std::max<std::size_t>(chunkBytes, 2 * LineReadLimit) + chunkBytes;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::string& c = chunks[i];
    const auto context = [&] {
      return "chunk " + std::to_string(i) + " of " + std::to_string(chunks.size()) + " (chunk size " +
             std::to_string(chunkBytes) + ", reads " + std::to_string(piece) + "): [" + Printable(c.substr(0, 200)) +
             "], " + std::to_string(c.size()) + " bytes";
    };
    FUZZ_CHECK(!c.empty() && c.size() <= most, context());
    if (i + 1 < chunks.size()) {
      FUZZ_CHECK(c.back() == '\n' || c.back() == '\r', context());
      FUZZ_CHECK(!(c.back() == '\r' && chunks[i + 1].front() == '\n'), context());
    }
    joined += c;
  }
  const std::vector<std::string> want = ModelLines(ModelNormalise(ModelCutAtNul(text)), LineReadLimit);
  const std::vector<std::string> got = ModelLines(ModelNormalise(joined), LineReadLimit);
  FUZZ_CHECK(got == want, "the chunks give " + std::to_string(got.size()) + " lines, the text " +
                              std::to_string(want.size()) + ":\n  [" + Printable(joined.substr(0, 400)) + "]\n  [" +
                              Printable(text.substr(0, 400)) + "]");
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  SetDecimalSeparator('.');
  TFilterSettings s;
  const std::uint8_t a = in.Byte();
  SetTypesFromBits(s, a);
  s.IncludeOther = a & 64;
  s.KeepWaypoints = a & 128;
  const std::uint8_t b = in.Byte();
  s.LeaveOutFound = b & 1;
  s.LeaveOutDisabled = b & 2;
  s.LeaveOutArchived = b & 4;
  SetCommentPartsFromBits(s, b >> 3);  // bits 3 to 6
  if (b & 128) {
    s.LonMinText = Pick(in.Byte(), kBounds);
    s.LonMaxText = Pick(in.Byte(), kBounds);
    s.LatMinText = Pick(in.Byte(), kBounds);
    s.LatMaxText = Pick(in.Byte(), kBounds);
    s.TextLengthText = Pick(in.Byte(), kLengths);
  }
  const std::size_t chunkBytes = 1 + in.Byte() % 64;
  const std::size_t piece = in.Byte();
  const std::uint8_t w = in.Byte();
  const int workers = (w & 7) == 0 ? 2 + ((w >> 3) & 7) % 3 : 1;
  const std::string text = ListText(in);

  CheckChunks(text, piece, chunkBytes);

  const TResult whole = WholePane(text, s);
  const TResult one = Streamed(text, s, piece, chunkBytes, 1, true);
  FUZZ_CHECK(Same(one, whole), "one worker " + Show(one) + "\n  whole pane " + Show(whole) + "\n  of [" +
                                   Printable(text.substr(0, 600)) + "]");
  if ((w >> 6) == 0) {
    TResult quiet = Streamed(text, s, piece, chunkBytes, 1, false);
    quiet.failures = whole.failures;
    quiet.filtered = whole.filtered;
    quiet.kept = whole.kept;
    quiet.keptLines = whole.keptLines;
    FUZZ_CHECK(Same(quiet, whole), "without a listener " + Show(quiet) + "\n  whole pane " + Show(whole));
  }
  // At most about 32 chunks on several workers: each one is handed from
  // thread to thread.
  const std::size_t fewChunks = std::max(chunkBytes, text.size() / 32);
  if (workers > 1) {
    const TResult many = Streamed(text, s, piece, fewChunks, workers, true);
    FUZZ_CHECK(Same(many, whole), std::to_string(workers) + " workers " + Show(many) + "\n  whole pane " + Show(whole) +
                                      "\n  of [" + Printable(text.substr(0, 600)) + "]");
  }
  // The window's Convert, after an output that ends with a line break or
  // not, as the read size picks.
  const std::string output = piece % 3 == 0 ? "" : piece % 3 == 1 ? "typed\r\n" : "typed";
  const TResult before = output.empty() ? whole : WholePane(text, s, output);
  const TResult panes = Panes(text, s, output, workers > 1 ? fewChunks : chunkBytes, workers);
  FUZZ_CHECK(Same(panes, before), "the window's Convert on " + std::to_string(workers) + " workers " + Show(panes) +
                                      "\n  whole pane " + Show(before) + "\n  of [" + Printable(text.substr(0, 600)) +
                                      "]");
}

}  // namespace tarvik::fuzz
