// The streaming conversion against the window's whole-text path (the input
// read into one pane, ConvertCacheList into an empty one): the same bytes,
// counters and failed lines wherever the input's reads and chunks end, on one
// thread and on several; and tarvik-convert on pipes, in bounded memory.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "files/ByteStreams.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "stream/LineChunker.h"
#include "stream/StreamConvert.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"
#include "tests/support/StringStreams.h"

namespace tarvik {
namespace {

using namespace testing_support;

using TFailures = std::vector<std::pair<std::int64_t, std::string>>;

struct TResult {
  std::string bytes;
  TConvertCounters counters;
  TFailures failures;
};

std::string Figures(const TConvertCounters& c) {
  return "Records " + std::to_string(c.Records) + ", Size " + std::to_string(c.Size) + ", Errors " +
         std::to_string(c.Errors);
}

// Each failed line with its message, as a report lists them.
struct TCollectFailures : TLineListener {
  TFailures failures;
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    for (std::int64_t i = first; i < first + count; ++i) failures.emplace_back(i, message);
  }
};

// The window's path: the whole input into one pane, converted into an empty one.
TResult WholeText(const std::string& input, const TFilterSettings& settings) {
  TCollectFailures collect;
  TMemoryPane in;
  TMemoryPane out;
  in.TakePaneText(std::string(input));
  TResult r;
  r.counters = ConvertCacheList(in, settings, out, &collect);
  r.bytes = out.Text();
  r.failures = std::move(collect.failures);
  return r;
}

TResult Streamed(TByteSource& source, const TFilterSettings& settings, std::size_t chunkBytes, int workers) {
  TStringSink sink;
  TCollectFailures collect;
  TStreamOptions options;
  options.ChunkBytes = chunkBytes;
  options.Workers = workers;
  TResult r;
  r.counters = ConvertStream(source, settings, sink, &collect, options);
  EXPECT_TRUE(sink.committed);
  r.bytes = std::move(sink.text);
  r.failures = std::move(collect.failures);
  return r;
}

// Compares field by field, so that a failure names what differs.
void ExpectSame(const TResult& streamed, const TResult& whole, const std::string& where) {
  EXPECT_EQ(streamed.bytes, whole.bytes) << where;
  EXPECT_EQ(Figures(streamed.counters), Figures(whole.counters)) << where;
  EXPECT_EQ(streamed.failures, whole.failures) << where;
}

// Lines with every kind of break between them, kept, filtered and failing.
const std::string kMixedLines =
    "Name,Text,Owner,Date,DT,Lat,Lon,Type,Size,Waypoint\r\n"
    "GC1,\"Mill, old\",o,d,x,47.5,8.25,Traditional,Small,GC1\n"
    "GC2,x,o,d,x,-33.8688,151.2093,Multi-cache,Regular,GC2\r"
    "\r\n"
    "GC3,\"\xB0\x80;\",o,d,x,12.475555,10.5490195,Unknown,Micro,GC3\n\r"
    "GC4,z,o,d,x,1,2,Webcam,Small,GC4\r\r\n"
    "GC9,filtered,o,d,x,1,2,Letterbox,Small,GC9\r\n"
    "GC5,ab,o,d,x,1E400,8,Virtual,Other,GC5\r\n"
    "GC7,text,o,d,x,1,2,Event,Small,GC7";

struct EdgeCase {
  const char* name;
  std::string input;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ChunkEdges : public testing::TestWithParam<EdgeCase> {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
};

// Every byte offset as the end of a short read (as a pipe gives), with
// chunks of one line, of a few bytes and of many lines.
TEST_P(ChunkEdges, AShortReadAtEveryOffsetGivesTheWholeTextsResult) {
  const std::string& input = GetParam().input;
  const TFilterSettings settings;
  const TResult whole = WholeText(input, settings);
  ASSERT_FALSE(whole.bytes.empty());
  for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20})
    for (int workers : {1, 3})
      for (std::size_t split = 0; split <= input.size(); ++split) {
        TPiecesSource source(input, {split, input.size()});
        ExpectSame(Streamed(source, settings, chunkBytes, workers), whole,
                   "split " + std::to_string(split) + ", chunk " + std::to_string(chunkBytes) + ", workers " +
                       std::to_string(workers));
      }
}

// Full reads, so that each chunk size cuts the input at other places.
TEST_P(ChunkEdges, EveryChunkSizeGivesTheWholeTextsResult) {
  const std::string& input = GetParam().input;
  const TFilterSettings settings;
  const TResult whole = WholeText(input, settings);
  for (int workers : {1, 2})
    for (std::size_t chunkBytes = 1; chunkBytes <= input.size() + 1; ++chunkBytes) {
      TPiecesSource source(input, {});
      ExpectSame(Streamed(source, settings, chunkBytes, workers), whole,
                 "chunk " + std::to_string(chunkBytes) + ", workers " + std::to_string(workers));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ChunkEdges,
    testing::Values(
        EdgeCase{"NoFinalBreak", kMixedLines}, EdgeCase{"CrAtTheEnd", kMixedLines + "\r"},
        EdgeCase{"CrLfAtTheEnd", kMixedLines + "\r\n"}, EdgeCase{"EmptyLastLine", kMixedLines + "\n\n"},
        EdgeCase{"CutAtTheFirstNul",
                 kMixedLines + "\r" + std::string(1, '\0') + "\nGC8,after,o,d,x,1,2,Traditional,Small,GC8\r\n"},
        // Runs of failed lines with one message and with several.
        EdgeCase{"RunsOfFailures", "\n\n\r\rGC,a,b,c,d,e\r\nGC,a,b,c,d,f\r\n\n\n" + kMixedLines + "\n\n\n\n"},
        EdgeCase{"CrBeforeANul", "GC8,a,o,d,x,1,2,Traditional,Small,GC8\r" + std::string(1, '\0') + "\n\n"}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// A line longer than any chunk: only its first 4096 characters are read, the
// rest is dropped on the way, wherever the reads end.
TEST(StreamConvert, ALongLineIsReadToItsFirst4096CharactersWhereverTheReadsEnd) {
  SetDecimalSeparator('.');
  const std::string head = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,";
  const std::string next = "GC2,x,o,d,x,-33.8688,151.2093,Multi-cache,Regular,GC2\r\n";
  struct TLong {
    const char* name;
    std::size_t length;
    std::string after;
  };
  const std::vector<TLong> lines = {
      {"CrLf", 4095, "\r\n" + next},
      {"Cr", 4096, "\r" + next},
      {"Lf", 4097, "\n" + next},
      {"CrLf", 8191, "\r\n" + next},
      {"Cr", 8192, "\r" + next},
      {"Lf", 8193, "\n" + next},
      {"CrLf", 20000, "\r\n" + next},
      {"LfCr", 20000, "\n\r" + next},
      {"CrAtTheEnd", 20000, "\r"},
      {"NoBreak", 20000, ""},
      {"NulInTheRest", 20000, std::string(1, '\0') + next},
  };
  const TFilterSettings settings;
  for (const TLong& l : lines) {
    std::string input = head + std::string(l.length - head.size(), 'W');
    if (l.name == std::string("NulInTheRest")) input.replace(6000, 1, 1, '\0');
    input += l.after;
    const TResult whole = WholeText(input, settings);
    ASSERT_EQ(whole.counters.Records, l.name == std::string("NulInTheRest") ? 1 : 1 + (l.after.size() > 2)) << l.name;
    for (std::size_t chunkBytes :
         {std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{8192}, std::size_t{1} << 20})
      for (std::size_t split :
           {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{8191},
            std::size_t{8192}, std::size_t{8193}, l.length - 1, l.length, l.length + 1, l.length + 2})
        for (int workers : {1, 2}) {
          TPiecesSource source(input, {split, 3000});
          ExpectSame(Streamed(source, settings, chunkBytes, workers), whole,
                     std::string(l.name) + " " + std::to_string(l.length) + ", split " + std::to_string(split) +
                         ", chunk " + std::to_string(chunkBytes));
        }
  }
}

// However long a line, no chunk grows far beyond the chunk size.
TEST(LineChunker, HoldsAboutAChunkWhateverTheLineLengths) {
  class TEndlessLine : public TByteSource {
   public:
    std::size_t ReadSome(char* buffer, std::size_t size) override {
      if (left_ == 0) return 0;
      const std::size_t n = std::min(size, left_);
      std::fill(buffer, buffer + n, 'W');
      left_ -= n;
      if (left_ == 0) buffer[n - 1] = '\n';
      return n;
    }

   private:
    std::size_t left_ = std::size_t{64} << 20;
  };
  for (std::size_t chunkBytes : {std::size_t{1000}, std::size_t{1} << 16}) {
    TEndlessLine source;
    TLineChunker chunker(source, chunkBytes);
    std::string chunk;
    std::size_t chunks = 0;
    while (chunker.Next(chunk)) {
      ++chunks;
      EXPECT_EQ(chunk, std::string(4096, 'W') + "\r\n");
      // The most the chunk ever held.
      EXPECT_LE(chunk.capacity(), 2 * std::max<std::size_t>(chunkBytes, 8192)) << chunkBytes;
    }
    EXPECT_EQ(chunks, 1u);
  }
}

TEST(StreamConvert, CountsPastTheOneChunkAndNumbersFailedLinesOverTheWholeInput) {
  SetDecimalSeparator('.');
  // 3000 lines: every third fails, every fifth is filtered; many chunks.
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    if (i % 3 == 0)
      input += "GC" + std::to_string(i) + ",bad,o,d,x,Lat" + std::to_string(i) + ",1,Traditional,Small,W\r\n";
    else if (i % 5 == 0)
      input += "GC" + std::to_string(i) + ",f,o,d,x,1,2,Letterbox,Small,W\n";
    else
      input +=
          "GC" + std::to_string(i) + ",t,o,d,x,1." + std::to_string(i) + ",2,Event,Large,W" + std::to_string(i) + "\r";
  }
  const TFilterSettings settings;
  const TResult whole = WholeText(input, settings);
  ASSERT_EQ(whole.counters.Errors, 1000);
  ASSERT_EQ(whole.failures[999].first, 2997);
  for (int workers : {1, 2, 5}) {
    TPiecesSource source(input, {777, 4096, 65536});
    ExpectSame(Streamed(source, settings, 2000, workers), whole, "workers " + std::to_string(workers));
  }
}

// --- Failures ------------------------------------------------------------

// Fails after handing out its text.
class TFailingSource : public TByteSource {
 public:
  explicit TFailingSource(std::string text) : text_(std::move(text)) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override {
    const std::size_t n = text_.ReadSome(buffer, size);
    if (n == 0) throw EFOpenError("in.db");
    return n;
  }

 private:
  TStringSource text_;
};

TEST(StreamConvert, AReadFailureAfterManyChunksLeavesTheOldFile) {
  SetDecimalSeparator('.');
  std::string input;
  for (int i = 0; i < 2000; ++i) input += "GC,t,o,d,x,1,2,Event,Large,W\r\n";
  for (int workers : {1, 3}) {
    TTempDir dir;
    WriteBytes(dir.File("poi.asc"), "kept");
    TFailingSource source(input);
    TStreamOptions options;
    options.ChunkBytes = 1000;
    options.Workers = workers;
    {
      TFileSink sink(dir.File("poi.asc"));
      EXPECT_THROW(ConvertStream(source, TFilterSettings(), sink, nullptr, options), EFOpenError);
    }
    EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "kept");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
  }
}

// A stream that goes on at once (standard output) gets every line converted
// before a failed read, on any number of workers, as on one: whichever
// worker is quicker, the chunks read before the failure are passed on first.
TEST(StreamConvert, AReadFailureComesAfterTheLinesReadBeforeItOnEveryWorkerCount) {
  SetDecimalSeparator('.');
  std::string input, expected;
  for (int i = 0; i < 40; ++i) {
    input += "GC,t,o,d,x,1,2,Event,Large,W\r\n";
    expected += "2.0000000,1.0000000,\"W;Even;Larg;t\"\r\n";
  }
  for (int workers : {1, 2, 4, 8}) {
    for (int run = 0; run < 50; ++run) {
      TFailingSource source(input);
      TStreamOptions options;
      options.ChunkBytes = 100;
      options.Workers = workers;
      TStringSink sink;
      EXPECT_THROW(ConvertStream(source, TFilterSettings(), sink, nullptr, options), EFOpenError);
      ASSERT_EQ(sink.text, expected) << workers << " workers, run " << run;
      EXPECT_FALSE(sink.committed);
    }
  }
}

// --- The window's Convert: one pane into another (ConvertPanes) ----------

// Every line a run tells of, one text a line: the failed lines, then the
// filtered ones, each in the order told (a kind is told in input order; the
// kinds may be told in turns).
struct TCollectLines : TLineListener {
  std::vector<std::string> lines;
  std::vector<std::string> filtered;
  TLineReports Reports() const override {
    TLineReports reports;
    reports.Filtered = true;
    return reports;
  }
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    for (std::int64_t i = first; i < first + count; ++i)
      lines.push_back(std::to_string(i) + " failed: " + std::string(message));
  }
  void LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) override {
    for (std::int64_t i = first; i < first + count; ++i)
      filtered.push_back(std::to_string(i) + " filtered by rule " + std::to_string(static_cast<int>(rule)) + " [" +
                         std::string(type) + "]");
  }
};

std::string LeftOutFigures(const TLeftOutCounts& l) {
  return std::to_string(l.OtherTypes) + " " + std::to_string(l.Found) + " " + std::to_string(l.Disabled) + " " +
         std::to_string(l.Archived) + " " + std::to_string(l.Waypoints) + " " + std::to_string(l.OfLeftOutCaches);
}

// What a Convert leaves: the output pane's text, the counters, the lines told
// and the left-out counts.
struct TPanesResult {
  std::string output;
  std::string figures;
  std::vector<std::string> lines;
  std::string leftOut;
};

// A pane that hands its text out in parts of partSize bytes, each from a
// buffer of its own that is overwritten once handed out, and that raises
// std::bad_alloc in place of part failAt (as a pane that makes each part of
// its text anew may, for want of memory). Otherwise a memory pane.
class TPartsPane : public TTextPane {
 public:
  TPartsPane(const std::string& text, std::size_t partSize, std::size_t failAt = SIZE_MAX)
      : partSize_(partSize), failAt_(failAt) {
    pane_.SetPaneText(text);
  }
  int LineCount() const override { return pane_.LineCount(); }
  std::string LineAt(int index) const override { return pane_.LineAt(index); }
  bool AppendLine(std::string_view s) override { return pane_.AppendLine(s); }
  void SetPaneText(std::string_view text) override { pane_.SetPaneText(text); }
  void BeginUpdate() override { pane_.BeginUpdate(); }
  void EndUpdate() override { pane_.EndUpdate(); }
  void WritePaneText(const std::function<void(std::string_view)>& sink) const override {
    const std::string& text = pane_.Text();
    std::size_t part = 0;
    for (std::size_t at = 0; at < text.size(); at += partSize_, ++part) {
      if (part == failAt_) throw std::bad_alloc();
      std::string bytes = text.substr(at, partSize_);
      sink(bytes);
      bytes.assign(bytes.size(), '#');  // a part read after it was handed out reads this
    }
  }

 private:
  TMemoryPane pane_;
  std::size_t partSize_;
  std::size_t failAt_;
};

// A Convert of input into a pane that holds before (with capacity), on the
// stream or, when options is null, by ConvertCacheList.
TPanesResult ConvertInto(const TTextPane& input, const std::string& before, TPaneCapacity capacity,
                         const TFilterSettings& settings, const TStreamOptions* options) {
  TMemoryPane output(capacity);
  output.SetPaneText(before);
  TCollectLines told;
  TLeftOutCounts leftOut;
  const TConvertCounters counters = options ? ConvertPanes(input, settings, output, &told, *options, &leftOut)
                                            : ConvertCacheList(input, settings, output, &told, &leftOut);
  told.lines.insert(told.lines.end(), told.filtered.begin(), told.filtered.end());
  return {output.Text(), Figures(counters), std::move(told.lines), LeftOutFigures(leftOut)};
}

void ExpectSame(const TPanesResult& panes, const TPanesResult& oneThread, const std::string& where) {
  EXPECT_EQ(panes.output, oneThread.output) << where;
  EXPECT_EQ(panes.figures, oneThread.figures) << where;
  EXPECT_EQ(panes.lines, oneThread.lines) << where;
  EXPECT_EQ(panes.leftOut, oneThread.leftOut) << where;
}

constexpr TPaneCapacity kRoomy{TMemoryPane::kDefaultCapacity, TMemoryPane::kDefaultCapacity};

// Kept, failed and filtered lines, runs of failures, a line past the read
// limit and a pocket query's caches and waypoints.
const std::string kPaneLines = kMixedLines + "\r\n\r\n\r\n\r\n" + kMill + std::string(5000, 'x') + "\r\n" + "GC1,\"" +
                               std::string(5000, 'n') + "\",o,d,x,1,2,Traditional,Small,GC1\r\n" +
                               GpxLine("PK1", "45.5", "6.25", "Parking Area", "Waypoint", "", "GC6") + "\r\n" +
                               GpxLine("GC6", "45.5", "6.25", "Earthcache", "Cache") + "\r\n" +
                               GpxLine("GC7", "45.5", "6.25", "Traditional Cache", "Cache", "Yes") + "\r\n" +
                               GpxLine("PK2", "45.5", "6.25", "Parking Area", "Waypoint", "", "GC7") + "\r\n" +
                               GpxLine("PK3", "45.5", "6.25", "Trailhead", "Waypoint") + "\r\n" + kMill;

// Whatever the parts the input pane hands out, the workers and the chunks,
// after whatever the output pane holds: what ConvertCacheList gives.
TEST(ConvertPanes, GivesTheOneThreadRunsPaneCountersLinesAndLeftOut) {
  SetDecimalSeparator('.');
  TFilterSettings pocketQuery;
  pocketQuery.KeepWaypoints = true;
  pocketQuery.LeaveOutFound = true;
  TFilterSettings badBound;
  badBound.LonMaxText = "abc";
  badBound.TextLengthText = "x";
  const struct {
    const char* name;
    TFilterSettings settings;
  } runs[] = {{"initial settings", TFilterSettings()}, {"pocket query", pocketQuery}, {"bad bound", badBound}};
  for (const auto& run : runs) {
    const TMemoryPane whole = [] {
      TMemoryPane p;
      p.SetPaneText(kPaneLines);
      return p;
    }();
    for (const std::string before : {"", "typed", "typed\r\n\r\n"}) {
      const TPanesResult oneThread = ConvertInto(whole, before, kRoomy, run.settings, nullptr);
      ASSERT_FALSE(oneThread.lines.empty());
      for (const std::size_t part : {std::size_t{2}, std::size_t{7}, std::size_t{4097}, kPaneLines.size()})
        for (const int workers : {1, 3})
          for (const std::size_t chunkBytes : {std::size_t{5}, std::size_t{1} << 18}) {
            const TPartsPane input(kPaneLines, part);
            TStreamOptions options;
            options.Workers = workers;
            options.ChunkBytes = chunkBytes;
            ExpectSame(ConvertInto(input, before, kRoomy, run.settings, &options), oneThread,
                       std::string(run.name) + ", output [" + before + "], parts of " + std::to_string(part) + ", " +
                           std::to_string(workers) + " workers, chunks of " + std::to_string(chunkBytes));
          }
    }
  }
}

// An output pane without room for all the POI lines takes them one by one
// as the one-thread run appends them: each that does not fit is a failed
// line, and a later one that fits goes in.
TEST(ConvertPanes, AnOutputWithoutRoomForAllTakesTheLinesOneByOne) {
  SetDecimalSeparator('.');
  TMemoryPane input;
  input.SetPaneText(kPaneLines);
  const std::string before = "typed";
  const TPanesResult roomy = ConvertInto(input, before, kRoomy, TFilterSettings(), nullptr);
  const struct {
    const char* name;
    TPaneCapacity capacity;
  } panes[] = {
      // Room for the text typed and about half the POI lines.
      {"text", {static_cast<std::int64_t>((before.size() + roomy.output.size()) / 2), kRoomy.Line}},
      // The POI lines with a long cache text do not fit.
      {"line", {kRoomy.Text, 60}},
  };
  for (const auto& pane : panes) {
    const TPanesResult oneThread = ConvertInto(input, before, pane.capacity, TFilterSettings(), nullptr);
    ASSERT_NE(oneThread.figures, roomy.figures) << pane.name;
    const auto refused = std::count_if(oneThread.lines.begin(), oneThread.lines.end(), [](const std::string& l) {
      return l.find(
                 "failed: Text \xC3\xBC"
                 "berschreitet Memo-Kapazit\xC3\xA4t") != std::string::npos;
    });
    ASSERT_GT(refused, 0) << pane.name;
    for (const int workers : {1, 3}) {
      TStreamOptions options;
      options.Workers = workers;
      options.ChunkBytes = 64;
      ExpectSame(ConvertInto(input, before, pane.capacity, TFilterSettings(), &options), oneThread,
                 std::string(pane.name) + ", " + std::to_string(workers) + " workers");
    }
  }
}

// A failure on the way (the input pane out of memory as it hands out its
// text) leaves the run: the output pane stays as it was and nothing is told.
TEST(ConvertPanes, AFailureOnTheWayLeavesTheOutputAndTellsNothing) {
  SetDecimalSeparator('.');
  for (const int workers : {1, 3}) {
    const TPartsPane input(kPaneLines, 100, 3);
    TMemoryPane output;
    output.SetPaneText("typed\r\n");
    TCollectLines told;
    TLeftOutCounts leftOut;
    TStreamOptions options;
    options.Workers = workers;
    options.ChunkBytes = 64;
    EXPECT_THROW(ConvertPanes(input, TFilterSettings(), output, &told, options, &leftOut), std::bad_alloc);
    EXPECT_EQ(output.Text(), "typed\r\n");
    EXPECT_TRUE(told.lines.empty());
    EXPECT_TRUE(told.filtered.empty());
    EXPECT_EQ(LeftOutFigures(leftOut), "0 0 0 0 0 0");
  }
}

// --- tarvik-convert on pipes ----------------------------------------------

const std::string kCommand = TARVIK_CONVERT_COMMAND;

// tarvik-convert with its standard input and output on pipes; standard error
// goes to a file.
class TPipedCommand {
 public:
  explicit TPipedCommand(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv{const_cast<char*>(kCommand.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string err = dir_.File("err");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(errFd, 2);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      ::execv(kCommand.c_str(), argv.data());
      ::_exit(126);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);
  }
  ~TPipedCommand() {
    CloseInput();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // Standard output until it holds size bytes, or ends, or a minute passes
  // (a hang, not a measure of speed).
  std::string Receive(std::size_t size) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) break;
      const ssize_t n = ::read(out_, buffer, std::min(sizeof buffer, size - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The exit code once the command has ended (-1 for a signal).
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const { return ReadBytes(dir_.File("err")); }

 private:
  TTempDir dir_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

const std::string kMillPoiLine = kMillPoi + "\r\n";

TEST(ConvertCommandOnPipes, EachLineOfASlowPipeComesOutBeforeTheInputEnds) {
  for (const char* jobs : {"1", "2"}) {
    TPipedCommand command({"-j", jobs, "--report", "-"});
    command.Send(kMill + "\r\n");
    EXPECT_EQ(command.Receive(kMillPoiLine.size()), kMillPoiLine) << "-j " << jobs;
    // A line whose break comes in the next write: a lone CR, then its LF.
    command.Send("bad line\r");
    command.Send("\n" + kMill);
    command.CloseInput();
    EXPECT_EQ(command.Receive(2 * kMillPoiLine.size()), kMillPoiLine);
    EXPECT_EQ(command.Wait(), 0);
    EXPECT_EQ(command.Errors(),
              "line 2: Der Index der Liste \xC3\xBC"
              "berschreitet das Maximum (5)\n"
              "Records: 2  Size: " +
                  std::to_string(2 * kMillPoiLine.size()) + "  Errors: 1\n");
  }
}

// A GPX file from a slow pipe, on one thread and scanned in parts on
// several: each cache's POI line comes out before the next one is sent.
TEST(ConvertCommandOnPipes, EachCacheOfASlowGpxPipeComesOutBeforeTheInputEnds) {
  const auto wpt = [](const std::string& code) {
    return "<wpt lat=\"47.5\" lon=\"8.25\"><name>" + code +
           "</name><cache available=\"True\"><name>Mill</name>"
           "<type>Traditional Cache</type><container>Small</container></cache></wpt>\n";
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<gpx>\n";
  const std::string first = wpt("GC1") + wpt("GC2"), second = wpt("GC3") + "</gpx>\n";
  const TCommandResult whole = RunCommand(kCommand, {"-j", "1", "-"}, head + first + second);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const std::size_t twoLines = whole.out.find("\r\n", whole.out.find("\r\n") + 2) + 2;
  ASSERT_LT(twoLines, whole.out.size());
  for (const char* jobs : {"1", "2", "4"}) {
    TPipedCommand command({"-j", jobs, "-"});
    command.Send(head);
    // The head read alone first, so that the caches come while the scan
    // stands inside the root.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    command.Send(first);
    EXPECT_EQ(command.Receive(twoLines), whole.out.substr(0, twoLines)) << "-j " << jobs;
    command.Send(second);
    command.CloseInput();
    EXPECT_EQ(command.Receive(whole.out.size() - twoLines), whole.out.substr(twoLines)) << "-j " << jobs;
    EXPECT_EQ(command.Wait(), 0);
    EXPECT_EQ(command.Errors(), whole.err);
  }
}

TEST(ConvertCommandOnPipes, AnOutputThatCannotBeCreatedFailsBeforeTheInputIsRead) {
  TTempDir dir;
  TPipedCommand command({"-o", dir.File("no/poi.asc"), "-"});
  // The input stays open and empty: only a command that does not wait for it ends.
  EXPECT_EQ(command.Wait(), 1);
  EXPECT_EQ(command.Errors(), "Datei " + dir.File("no/poi.asc") + " kann nicht erstellt werden.\n");
}

// --- Workers ----------------------------------------------------------------

// Many chunks of lines of every kind, converted on one thread and on several:
// the same bytes, report and counters as the window's path.
TEST(ConvertCommandWorkers, OneAndSeveralGiveTheWindowsBytesReportAndCounters) {
  SetDecimalSeparator('.');
  std::string list;
  for (int i = 0; list.size() < (std::size_t{3} << 20); ++i)
    list += kMixedLines + (i % 2 ? "\n" : "\r") + "GC" + std::to_string(i) + ",t,o,d,x,1." + std::to_string(i) +
            ",-2,Virtual,Small,W\r\n";
  TTempDir dir;
  WriteBytes(dir.File("list.db"), list);
  const TResult whole = WholeText(list, TFilterSettings());
  std::string report;
  for (const auto& failure : whole.failures)
    report += "line " + std::to_string(failure.first + 1) + ": " + failure.second + "\n";
  const std::string counters = "Records: " + std::to_string(whole.counters.Records) +
                               "  Size: " + std::to_string(whole.counters.Size) +
                               "  Errors: " + std::to_string(whole.counters.Errors) + "\n";
  for (const char* jobs : {"1", "2", "7"}) {
    const TCommandResult r = RunCommand(kCommand, {"--jobs", jobs, "--report", dir.File("list.db")});
    EXPECT_EQ(r.exitCode, 0) << jobs;
    EXPECT_TRUE(r.out == whole.bytes) << "-j " << jobs;
    EXPECT_TRUE(r.err == report + counters) << "-j " << jobs << "\n" << r.err.substr(0, 300);
  }
}

struct JobsCase {
  const char* name;
  std::string value;
};
void PrintTo(const JobsCase& c, std::ostream* os) { *os << c.name; }

class BadJobs : public testing::TestWithParam<JobsCase> {};

TEST_P(BadJobs, IsBadUsage) {
  const TCommandResult r = RunCommand(kCommand, {"-j", GetParam().value, "-"}, kMill);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tarvik-convert: option '-j' needs a number of workers from 1 to 64: '" + GetParam().value +
                       "'\nUsage: tarvik-convert [options] INPUT... (tarvik-convert --help lists the options)\n");
}

INSTANTIATE_TEST_SUITE_P(Values, BadJobs,
                         testing::Values(JobsCase{"Zero", "0"}, JobsCase{"AboveTheMost", "65"}, JobsCase{"Empty", ""},
                                         JobsCase{"Signed", "+2"}, JobsCase{"NotANumber", "two"},
                                         JobsCase{"Huge", "99999999999999999999"}),
                         [](const testing::TestParamInfo<JobsCase>& info) { return std::string(info.param.name); });

// --- Memory ---------------------------------------------------------------

// A list many times the memory it may take: the command holds a few chunks
// at a time, not the list.
TEST(ConvertCommandMemory, AListFarLargerThanItsMemoryConverts) {
  TTempDir dir;
  std::string block;
  for (int i = 0; i < 10000; ++i) block += kMill + "\r\n";
  const int blocks = 160;  // 160 x 10,000 lines, about 80 MiB
  {
    std::ofstream out(dir.File("list.db"), std::ios::binary);
    for (int i = 0; i < blocks; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  for (const char* jobs : {"1", "2"}) {
    const TCommandResult r = RunCommand(kCommand, {"-j", jobs, "-o", dir.File("poi.asc"), dir.File("list.db")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::int64_t lines = std::int64_t{blocks} * 10000;
    EXPECT_EQ(r.err, "Records: " + std::to_string(lines) + "  Size: " +
                         std::to_string(lines * static_cast<std::int64_t>(kMillPoiLine.size())) + "  Errors: 0\n");
#ifndef TARVIK_SANITIZED  // a sanitizer holds freed memory back for a while
    EXPECT_LE(r.peakResidentKiB, 40 << 10) << "-j " << jobs;
#endif
    std::printf("-j %s: list %zu KiB, peak resident %ld KiB\n", jobs, blocks * block.size() >> 10, r.peakResidentKiB);
  }
  std::ifstream poi(dir.File("poi.asc"), std::ios::binary);
  std::string line;
  std::getline(poi, line);
  EXPECT_EQ(line + "\n", kMillPoiLine);
}

}  // namespace
}  // namespace tarvik
