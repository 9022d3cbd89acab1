// tarvik-convert: one run of Convert over a file, the batch twin of the
// window's Read, Convert and Write, with the same core and the same bytes.
//
// The input is read whole as Read does (line breaks normalised, cut at the
// first NUL) into an input pane; the output pane starts empty; the decimal
// separator is "." from the start; the output pane's bytes go to standard
// output, or to a file exactly as Write saves them.
//
// Exit 0 after "Records: R  Size: S  Errors: E" on standard error; 1 when a
// file cannot be read or written, after the error box text of the failure
// (existing output files keep their contents); 2 on bad usage, after a
// one-line reason and the usage hint. Standard error carries UTF-8.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <unistd.h>

#include "cli/ConvertOptions.h"
#include "convert/ConvertCacheList.h"
#include "panes/FileText.h"
#include "panes/MemoryPane.h"
#include "panes/PaneFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"

namespace tarvik {
namespace {

constexpr int kExitFileError = 1;
constexpr int kExitBadUsage = 2;

// "line N: MESSAGE" for each failed line, N counted from 1.
class TFailureReport : public TLineFailureListener {
 public:
  void LineFailed(int index, std::string_view message) override {
    std::fprintf(stderr, "line %d: %.*s\n", index + 1, static_cast<int>(message.size()), message.data());
  }
};

int Convert(const TConvertOptions& options) {
  TMemoryPane output;
  TConvertCounters counters;
  {
    TMemoryPane input;
    if (options.Input == "-")
      input.TakePaneText(ReadAllFrom(STDIN_FILENO, options.Input));
    else
      LoadPaneFromFile(input, options.Input);
    // The POI list is rarely longer than the cache list; reserved but
    // untouched memory costs nothing.
    output.Reserve(input.Text().size(), static_cast<std::size_t>(input.LineCount()));
    TFailureReport report;
    counters = ConvertCacheList(input, options.Settings, output, options.Report ? &report : nullptr);
  }  // the input's memory goes back before the output is written
  if (options.Output.empty())
    WriteAllTo(STDOUT_FILENO, output.Text());
  else
    SavePaneToFile(output, options.Output);
  std::fprintf(stderr, "Records: %d  Size: %d  Errors: %d\n", counters.Records, counters.Size,
               counters.Errors);
  return 0;
}

int Run(int argc, char** argv) {
  const TParsedCommandLine command = ParseConvertCommandLine(argc, argv);
  switch (command.Action) {
    case TParsedCommandLine::TAction::Help:
      std::fputs(ConvertUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitFileError;
    case TParsedCommandLine::TAction::Version:
      std::fputs("tarvik-convert " TARVIK_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitFileError;
    case TParsedCommandLine::TAction::BadUsage:
      std::fprintf(stderr, "tarvik-convert: %s\n%s\n", command.Reason.c_str(), ConvertUsageHint);
      return kExitBadUsage;
    case TParsedCommandLine::TAction::Convert:
      break;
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
