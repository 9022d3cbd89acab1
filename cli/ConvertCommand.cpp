// tarvik-convert: one run of Convert over a file, the batch twin of the
// window's Read, Convert and Write, with the same core and the same bytes.
//
// The input is converted as it is read (ConvertStream), with the bytes the
// window's Read and Convert give (line breaks normalised, cut at the first
// NUL, the output pane starting empty, the decimal separator "." from the
// start), in bounded memory whatever its length; the POI bytes go to standard
// output as they are made, or to a file that is put in place, all or nothing,
// once the last of them is written. The other formats, and the files by type
// (PoiExport.h), are written once the last line is converted, from the kept
// lines held until then.
//
// Exit 0 after "Records: R  Size: S  Errors: E" on standard error; 1 when a
// file cannot be read or written, after the error box text of the failure
// (existing output files keep their contents); 2 on bad usage, after a
// one-line reason and the usage hint. Standard error carries UTF-8.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ConvertOptions.h"
#include "cli/PoiFormatSink.h"
#include "files/ByteStreams.h"
#include "inputs/CacheListFile.h"
#include "inputs/CacheListSource.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/Extended.h"
#include "poi/GpsBabel.h"
#include "poi/PoiExport.h"
#include "stream/StreamConvert.h"

namespace tarvik {
namespace {

constexpr int kExitFileError = 1;
constexpr int kExitBadUsage = 2;

// What the command is told of the lines: with --report, "line N: MESSAGE"
// for each failed line, N counted from 1; the kept lines for a sink that
// takes them, when there is one.
class TCommandLines : public TLineListener {
 public:
  TCommandLines(bool report, TLineListener* kept) : report_(report), kept_(kept) {}

  // Whether there is anything to tell.
  bool Listens() const { return report_ || kept_; }

  TLineReports Reports() const override {
    TLineReports reports;
    reports.Kept = kept_ != nullptr;
    return reports;
  }
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    if (!report_) return;
    for (std::int64_t i = first; i < first + count; ++i)
      std::fprintf(stderr, "line %lld: %.*s\n", static_cast<long long>(i) + 1, static_cast<int>(message.size()),
                   message.data());
  }
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override {
    if (kept_) kept_->LineKept(index, type, kind, poiLine);
  }

 private:
  bool report_;
  TLineListener* kept_;
};

std::unique_ptr<TByteSource> OpenInput(const std::string& name) {
  if (name == "-") return std::make_unique<TDescriptorSource>(STDIN_FILENO, name);
  return std::make_unique<TFileSource>(name);
}

// Several inputs: each read whole as Read reads it, then joined as Read
// joins several files.
std::unique_ptr<TByteSource> JoinedInputs(const std::vector<std::string>& names) {
  std::vector<std::string> texts;
  for (const std::string& name : names) {
    TCacheListSource source(OpenInput(name), name);
    std::string text;
    std::vector<char> piece(1 << 20);
    while (const std::size_t n = source.ReadSome(piece.data(), piece.size())) text.append(piece.data(), n);
    texts.push_back(std::move(text));
  }
  return std::make_unique<TStringSource>(JoinCacheLists(texts));
}

// "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// "48 caches of other types and 9 waypoints left out (--types Other and
// --waypoints keep them)": what the choices beyond the legacy ones left out,
// with the options that would keep each.
std::string LeftOutLine(const TLeftOutCounts& n) {
  std::vector<std::pair<std::string, std::string>> parts;  // what, and what keeps it
  const auto add = [&](std::int64_t count, const char* one, const char* many, const char* keeps) {
    if (count > 0) parts.emplace_back(std::to_string(count) + (count == 1 ? one : many), keeps);
  };
  add(n.OtherTypes, " cache of another type", " caches of other types", "--types Other");
  add(n.Found, " found cache", " found caches", "");
  add(n.Disabled, " disabled cache", " disabled caches", "");
  add(n.Archived, " archived cache", " archived caches", "");
  add(n.Waypoints, " waypoint", " waypoints", "--waypoints");
  add(n.OfLeftOutCaches, " waypoint with its cache", " waypoints with their caches", "");
  std::vector<std::string> what, keeps;
  for (const auto& [count, keep] : parts) {
    what.push_back(count);
    if (!keep.empty()) keeps.push_back(keep);
  }
  std::string line = Joined(what) + " left out";
  if (!keeps.empty()) line += " (" + Joined(keeps) + (keeps.size() == 1 ? " keeps them)" : " keep them)");
  return line;
}

// The most POIs left out that the line naming them names one by one.
constexpr std::size_t kLeftOutNamed = 10;

// "2 POIs left out for coordinates off the world (lines 3 and 17)": the
// POIs that a format cannot hold, by input line (from 1).
std::string LeftOutPoisLine(const std::vector<TLeftOutPoi>& pois) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < pois.size() && i < kLeftOutNamed; ++i) lines.push_back(std::to_string(pois[i].Line + 1));
  if (pois.size() > kLeftOutNamed) lines.push_back(std::to_string(pois.size() - kLeftOutNamed) + " more");
  return std::to_string(pois.size()) + (pois.size() == 1 ? " POI" : " POIs") +
         " left out for coordinates off the world (" + (pois.size() == 1 ? "line " : "lines ") + Joined(lines) + ")";
}

// "line 3: latitude 120.5000000 outside -90..90, left out", for --report.
void ReportLeftOutPois(const std::vector<TLeftOutPoi>& pois) {
  for (const TLeftOutPoi& poi : pois) {
    const bool latitude = !LatitudeOnTheWorld(poi.Lat);
    std::fprintf(stderr, "line %lld: %s %s outside %s, left out\n", static_cast<long long>(poi.Line) + 1,
                 latitude ? "latitude" : "longitude", (latitude ? poi.Lat : poi.Lon).c_str(),
                 latitude ? "-90..90" : "-180..180");
  }
}

// Output that is thrown away: the files by type take the kept lines instead.
class TDiscardSink : public TByteSink {
 public:
  void Write(std::string_view) override {}
  void Commit() override {}
};

// --force, or the refusal, for the files a folder holds.
class TReplaceRule : public TPoiExportListener {
 public:
  explicit TReplaceRule(bool force) : force_(force) {}
  bool ReplaceFiles(const std::string& folder, const std::vector<std::string>& names) override {
    if (force_) return true;
    std::fprintf(stderr,
                 "tarvik-convert: %s already holds %s, which --split-by-type would replace (--force replaces %s)\n",
                 folder.c_str(), Joined(names).c_str(), names.size() == 1 ? "it" : "them");
    return false;
  }

 private:
  bool force_;
};

// The input that the output would replace, if any: a regular file that is
// the same as an input by device and inode, however either is named (links,
// "/dev/fd/N", standard input and output). Empty when there is none.
std::string InputThatIsTheOutput(const TConvertOptions& options) {
  struct stat out {};
  if (options.Output.empty() ? ::fstat(STDOUT_FILENO, &out) != 0 : ::stat(options.Output.c_str(), &out) != 0)
    return {};  // nothing there yet: nothing to replace
  if (!S_ISREG(out.st_mode)) return {};
  for (const std::string& name : options.Inputs) {
    struct stat in {};
    if (name == "-" ? ::fstat(STDIN_FILENO, &in) != 0 : ::stat(name.c_str(), &in) != 0) continue;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) return name;
  }
  return {};
}

int Convert(const TConvertOptions& options) {
  // The input opens first, so that its failure is the one reported; the
  // output is created next, before any work, and put in place only once
  // every byte is written.
  std::unique_ptr<TByteSource> input;
  if (options.Inputs.size() > 1)
    input = JoinedInputs(options.Inputs);
  else
    input = std::make_unique<TCacheListSource>(OpenInput(options.Input), options.Input);
  // GPSBabel, and the folder of the files by type, are looked for before
  // any work.
  std::string gpsBabel;
  if (options.Format == TPoiFormat::Gpi) {
    gpsBabel = FindProgram(kGpsBabelName);
    if (gpsBabel.empty()) throw EGpsBabelMissing();
  }
  const bool byType = !options.SplitFolder.empty();
  if (byType) CheckExportFolder(options.SplitFolder);
  TPoiExportChoices choices;
  choices.Format = options.Format;
  choices.SplitByType = byType;
  choices.Target = byType ? options.SplitFolder : options.Output;
  choices.Proximity = options.Proximity;

  const int workers = options.Workers != 0 ? options.Workers : DefaultWorkers();
  TStreamOptions stream;
  stream.Workers = workers;
  TLeftOutCounts leftOut;
  TConvertCounters counters;
  std::vector<TLeftOutPoi> leftOutPois;
  TPoiExportSummary summary;
  if (!byType) {
    std::unique_ptr<TByteSink> sink;
    if (options.Output.empty())
      sink = std::make_unique<TDescriptorSink>(STDOUT_FILENO);
    else
      sink = std::make_unique<TFileSink>(options.Output);
    // The POI lines in the format asked for; the counters stay those of the
    // conversion.
    TPoiFormatSink formatted(*sink, choices, gpsBabel);
    TCommandLines lines(options.Report, formatted.TakesKeptLines() ? &formatted : nullptr);
    counters = ConvertStream(*input, options.Settings, formatted, lines.Listens() ? &lines : nullptr, stream, &leftOut);
    leftOutPois = formatted.LeftOut();
  } else {
    TDiscardSink discard;
    TKeptPoiList kept;
    TCommandLines lines(options.Report, &kept);
    counters = ConvertStream(*input, options.Settings, discard, &lines, stream, &leftOut);
    const TPoiExportPlan plan = PlanPoiExport(std::move(kept.Pois), choices);
    TReplaceRule replace(options.Force);
    summary = WritePoiExport(plan, replace);
    if (summary.Cancelled) return kExitFileError;
    leftOutPois = summary.LeftOut;
  }
  if (options.Report) ReportLeftOutPois(leftOutPois);
  if (leftOut.Any()) std::fprintf(stderr, "%s\n", LeftOutLine(leftOut).c_str());
  if (!leftOutPois.empty()) std::fprintf(stderr, "%s\n", LeftOutPoisLine(leftOutPois).c_str());
  for (std::size_t i = 0; i < summary.Written.size(); ++i) {
    const TWrittenFile& file = summary.Written[i];
    if (file.Icon) continue;
    const bool icon = i + 1 < summary.Written.size() && summary.Written[i + 1].Icon;
    std::fprintf(stderr, "Wrote %s (%zu %s)%s%s\n", file.Path.c_str(), file.Pois, file.Pois == 1 ? "POI" : "POIs",
                 icon ? " and its icon " : "", icon ? summary.Written[i + 1].Path.c_str() : "");
  }
  if (byType && summary.Written.empty()) std::fprintf(stderr, "No file written: no POI to write\n");
  std::fprintf(stderr, "Records: %d  Size: %d  Errors: %d\n", counters.Records, counters.Size, counters.Errors);
  return 0;
}

// The help or version text on standard output; a failed write (standard
// output closed, a full disk) is said on standard error and exits 1.
int PrintToStandardOutput(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "tarvik-convert: standard output cannot be written: %s\n", std::strerror(error));
  return kExitFileError;
}

int Run(int argc, char** argv) {
  const TParsedCommandLine command = ParseConvertCommandLine(argc, argv);
  switch (command.Action) {
    case TParsedCommandLine::TAction::Help:
      return PrintToStandardOutput(ConvertUsage);
    case TParsedCommandLine::TAction::Version:
      return PrintToStandardOutput(
          ("tarvik-convert " TARVIK_VERSION "\nNumber type: " + std::string(kExtendedTypeName) + "\n").c_str());
    case TParsedCommandLine::TAction::BadUsage:
      std::fprintf(stderr, "tarvik-convert: %s\n%s\n", command.Reason.c_str(), ConvertUsageHint);
      return kExitBadUsage;
    case TParsedCommandLine::TAction::Convert:
      break;
  }
  if (const std::string input = InputThatIsTheOutput(command.Options); !input.empty()) {
    const std::string output =
        command.Options.Output.empty() ? "standard output" : "the output '" + command.Options.Output + "'";
    std::fprintf(stderr, "tarvik-convert: %s is the same file as the input '%s'\n%s\n", output.c_str(), input.c_str(),
                 ConvertUsageHint);
    return kExitBadUsage;
  }
  try {
    return Convert(command.Options);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", ErrorBoxText(e.DisplayMessage()).c_str());
  } catch (const std::exception& e) {  // exhausted memory
    std::fprintf(stderr, "tarvik-convert: %s\n", e.what());
  }
  return kExitFileError;
}

}  // namespace
}  // namespace tarvik

int main(int argc, char** argv) {
  tarvik::SetDecimalSeparator('.');
  // A closed pipe on standard output is a failed write (EWriteError), not a
  // silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // Reports can be many lines: let them leave in blocks.
  static char stderrBuffer[1 << 16];
  std::setvbuf(stderr, stderrBuffer, _IOFBF, sizeof stderrBuffer);
  const int status = tarvik::Run(argc, argv);
  std::fflush(stderr);
  return status;
}
