#pragma once
// The command line of tarvik-convert, read with getopt_long.
//
//   tarvik-convert [options] INPUT...     INPUT "-" reads standard input
//
// Every option that takes a value accepts it as "--name=VALUE" and as
// "--name VALUE", also when VALUE starts with "-"; "--name=" gives the empty
// value. The bound and length texts are tool text: they arrive as UTF-8 and
// are held as Windows-1252 bytes, as the window's fields hand them over; a
// text with a character that Windows-1252 lacks, or that is not UTF-8, is bad
// usage. Each bound and the length text must pass the check its window field
// makes when the focus leaves it (a decimal number that fits a double; a
// 32-bit integer): a text the field would refuse is bad usage, with the
// field's message, before any file is touched. File names stay as given
// (file-system names); an empty output name is bad usage.

#include <string>
#include <vector>

#include "convert/FilterSettings.h"
#include "poi/PoiFormats.h"
#include "poi/PoiProximity.h"
#include "stream/StreamConvert.h"

namespace tarvik {

struct TConvertOptions {
  std::string Input;                    // the first INPUT: a path, or "-" for standard input
  std::vector<std::string> Inputs;      // every INPUT, in the order given
  std::string Output;                   // a path; empty for standard output ("-")
  TFilterSettings Settings;             // the window's initial settings unless changed
  bool Report = false;                  // list each failed line on standard error
  int Workers = 0;                      // threads that convert, 1 to MaxWorkers; 0: one per core
  TPoiFormat Format = TPoiFormat::Asc;  // --format asc|ov2|gpx|gpi
  std::string SplitFolder;              // --split-by-type DIR: one file per type there; empty: one file
  TProximities Proximity;               // --proximity WORD=METRES,...
  bool Force = false;                   // --force: replace the files of SplitFolder
};

// The most workers -j takes: as many as a run takes.
inline constexpr int MaxWorkers = kMostWorkers;

struct TParsedCommandLine {
  enum class TAction { Convert, Help, Version, BadUsage } Action = TAction::Convert;
  TConvertOptions Options;
  std::string Reason;  // BadUsage: one line, without a line break
};

TParsedCommandLine ParseConvertCommandLine(int argc, char** argv);

// The --help text and the hint that follows a bad-usage reason.
extern const char* const ConvertUsage;
extern const char* const ConvertUsageHint;

}  // namespace tarvik
