#include "cli/ConvertOptions.h"

#include <getopt.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "convert/FieldChecks.h"
#include "convert/FilterTables.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik {

const char* const ConvertUsage =
    "Usage: tarvik-convert [options] INPUT...\n"
    "Converts a cache list file to a POI file, with the results of the window's\n"
    "Read, Convert and Write. INPUT \"-\" reads standard input. A GPX file (a\n"
    "pocket query, known by its content) is read as the cache list of its caches\n"
    "and waypoints, a zip as that of each GPX file in it, in name order. Several\n"
    "INPUTs are read one after another; of a cache that two of them hold, the\n"
    "last one read is kept.\n"
    "\n"
    "  -o, --output FILE    write the POI file there (default: standard output)\n"
    "  --lon-min TEXT       bound texts, checked as the window's fields check them\n"
    "  --lon-max TEXT       (defaults \"-180.0\", \"180.0\", \"-180.0\", \"180.0\")\n"
    "  --lat-min TEXT\n"
    "  --lat-max TEXT\n"
    "  --types LIST         cache types to keep, comma-separated from Trad,Mult,Webc,Even,Virt,Unkn\n"
    "                       and Other (every type none of the six matches: Earthcache,\n"
    "                       Mega-Event, Wherigo, ...); default the six; an empty LIST\n"
    "                       keeps none\n"
    "  --leave-out LIST     caches of a GPX file to leave out, comma-separated from\n"
    "                       found,disabled,archived (default none)\n"
    "  --waypoints          keep the waypoints of a GPX file (parking areas, stages,\n"
    "                       ...) but those of caches left out (default: left out)\n"
    "  --comment LIST       comment parts, comma-separated from waypoint,type,size,text\n"
    "                       (default all four; an empty LIST gives \"\")\n"
    "  --text-length TEXT   the comment length text, checked likewise (default \"40\")\n"
    "  --report             also list each failed input line on standard error as\n"
    "                       \"line N: MESSAGE\" (N counted from 1)\n"
    "  -j, --jobs N         convert on N threads, 1 to 64 (default: one per core;\n"
    "                       1 keeps it on one thread); the output is the same\n"
    "  --format FORMAT      the POI file's format: asc (the POI lines, default),\n"
    "                       ov2 (TomTom's binary records, with skipper records),\n"
    "                       gpx (GPX 1.1, one waypoint per POI line) or gpi (Garmin\n"
    "                       POIs, made by GPSBabel from that GPX: the package\n"
    "                       gpsbabel must be installed); ov2, gpx and gpi leave out\n"
    "                       a POI whose latitude is outside -90..90 or longitude\n"
    "                       outside -180..180, and say so\n"
    "  --split-by-type DIR  one file per cache type and per waypoint type in DIR\n"
    "                       (made when missing) instead of -o, named after the type\n"
    "                       (\"Traditional Cache.ov2\"), each with a 22 x 22 BMP icon\n"
    "                       of the same name; refused when DIR holds files of\n"
    "                       those names, unless --force\n"
    "  --force              replace the files of DIR that --split-by-type writes\n"
    "  --proximity LIST     alert distances, comma-separated WORD=METRES, WORD from\n"
    "                       Trad,Mult,Webc,Even,Virt,Unkn,Other (as --types) and\n"
    "                       Waypoint, METRES 0 (none) to 32767: in each POI of a gpx\n"
    "                       or gpi file; with --split-by-type, an asc or ov2 file's\n"
    "                       name ends in the distance (\"Traditional Cache 250m.ov2\"),\n"
    "                       set on the device for that file\n"
    "  -h, --help           this text\n"
    "  --version            the version\n"
    "\n"
    "Prints \"Records: R  Size: S  Errors: E\" on standard error and exits 0 on success,\n"
    "after a line that counts what the choices above left out of a GPX file, a line\n"
    "that counts and names the POIs left out for their coordinates, and a line for\n"
    "each file --split-by-type wrote, if any; with --report, each POI left out for\n"
    "its coordinates follows the failed lines as \"line N: ...\". Exits 1 when a file\n"
    "cannot be read or written (after a failure part way, the message names the files\n"
    "written), a GPX file or zip gives no line, gpi lacks GPSBabel or GPSBabel fails\n"
    "(its status and message are shown), or DIR holds files to replace without\n"
    "--force; 2 on bad usage (a bound or length text that the window's field would\n"
    "refuse included).\n";

const char* const ConvertUsageHint =
    "Usage: tarvik-convert [options] INPUT... (tarvik-convert --help lists the options)";

namespace {

enum TOptionCode : int {
  kOutput = 'o',
  kHelp = 'h',
  kJobs = 'j',
  kLonMin = 256,
  kLonMax,
  kLatMin,
  kLatMax,
  kTypes,
  kComment,
  kTextLength,
  kReport,
  kVersion,
  kFormat,
  kLeaveOut,
  kWaypoints,
  kSplitByType,
  kProximity,
  kForce,
};

const option kLongOptions[] = {
    {"output", required_argument, nullptr, kOutput},
    {"lon-min", required_argument, nullptr, kLonMin},
    {"lon-max", required_argument, nullptr, kLonMax},
    {"lat-min", required_argument, nullptr, kLatMin},
    {"lat-max", required_argument, nullptr, kLatMax},
    {"types", required_argument, nullptr, kTypes},
    {"comment", required_argument, nullptr, kComment},
    {"text-length", required_argument, nullptr, kTextLength},
    {"report", no_argument, nullptr, kReport},
    {"jobs", required_argument, nullptr, kJobs},
    {"format", required_argument, nullptr, kFormat},
    {"leave-out", required_argument, nullptr, kLeaveOut},
    {"waypoints", no_argument, nullptr, kWaypoints},
    {"split-by-type", required_argument, nullptr, kSplitByType},
    {"proximity", required_argument, nullptr, kProximity},
    {"force", no_argument, nullptr, kForce},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// "--name" of an argument as written, without a "=VALUE".
std::string OptionName(const char* argument) {
  std::string_view s(argument);
  return std::string(s.substr(0, s.find('=')));
}

const char* LongName(int code) {
  for (const option* o = kLongOptions; o->name; ++o)
    if (o->val == code) return o->name;
  return nullptr;
}

// UTF-8 text to Windows-1252 bytes; false when it is not UTF-8 or holds a
// character Windows-1252 lacks.
bool ToolText(const char* utf8, std::string& out) { return Utf8ToWindows1252Exactly(utf8, out); }

// A name beside a table's, with the setting it ticks.
struct TExtraName {
  std::string_view name;
  bool TFilterSettings::*flag = nullptr;
};

// Applies a comma-separated LIST of names from table (and extra, when given):
// each item ticks its setting, all others are cleared; the empty LIST clears
// all. false, with the unknown item in bad, when an item is not in the table.
template <typename TEntry, std::size_t N>
bool ApplyList(std::string_view list, const TEntry (&table)[N], std::string_view TEntry::*name,
               bool TFilterSettings::*TEntry::*flag, TFilterSettings& s, std::string& bad, TExtraName extra = {}) {
  for (const TEntry& e : table) s.*(e.*flag) = false;
  if (extra.flag) s.*extra.flag = false;
  if (list.empty()) return true;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    bool found = false;
    if (extra.flag && item == extra.name) s.*extra.flag = found = true;
    for (const TEntry& e : table)
      if (item == e.*name) s.*(e.*flag) = found = true;
    if (!found) {
      bad = std::string(item);
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// The window's exit check of each numeric field, in the fields' order: a
// bound must read as a decimal number that fits a double, the length as a
// 32-bit integer. The first text a field would refuse gives the reason,
// "option '--NAME': " and the field's message as the error box shows it.
bool CheckFieldTexts(const TFilterSettings& s, std::string& reason) {
  const std::pair<const char*, const std::string*> bounds[] = {
      {"lon-min", &s.LonMinText}, {"lon-max", &s.LonMaxText}, {"lat-min", &s.LatMinText}, {"lat-max", &s.LatMaxText}};
  try {
    for (const auto& [name, text] : bounds) {
      reason = std::string("option '--") + name + "': ";
      CheckBoundText(*text);
    }
    reason = "option '--text-length': ";
    CheckLengthText(s.TextLengthText);
  } catch (const Exception& e) {
    reason += ErrorBoxText(e.DisplayMessage());
    return false;
  }
  reason.clear();
  return true;
}

// A number of workers: decimal digits only, 1 to MaxWorkers.
bool ParseWorkers(const char* text, int& workers) {
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    if (n > MaxWorkers) return false;
  }
  if (*text == '\0' || n < 1) return false;
  workers = n;
  return true;
}

// --proximity's LIST: comma-separated WORD=METRES, each word once; the
// empty LIST sets none. false, with the reason, for anything else.
bool ParseProximities(std::string_view list, TProximities& proximities, std::string& reason) {
  bool given[TProximities::kWords] = {};
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t equals = item.find('=');
    const std::string_view word = item.substr(0, equals);
    const std::size_t index = TProximities::IndexOf(word);
    if (index == TProximities::kWords) {
      reason = "unknown --proximity word '" + std::string(word) +
               "' (Trad, Mult, Webc, Even, Virt, Unkn, Other or Waypoint)";
      return false;
    }
    if (given[index]) {
      reason = "option '--proximity' gives '" + std::string(word) + "' twice";
      return false;
    }
    given[index] = true;
    const std::string_view metres = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    std::uint32_t n = 0;
    bool number = !metres.empty();
    for (const char c : metres) {
      number = number && c >= '0' && c <= '9' && n <= TProximities::kMost;
      if (number) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!number || !proximities.Set(word, n)) {
      reason = "option '--proximity': '" + std::string(item) + "' needs " + std::string(word) +
               "=METRES, METRES a whole number from 0 to " + std::to_string(TProximities::kMost);
      return false;
    }
  }
  return true;
}

TParsedCommandLine BadUsage(std::string reason) {
  TParsedCommandLine result;
  result.Action = TParsedCommandLine::TAction::BadUsage;
  // A reason quotes arguments as given: a control character in one (a line
  // break in "-j $'4\n'") is shown as "?", so that the reason stays one line.
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  result.Reason = std::move(reason);
  return result;
}

}  // namespace

TParsedCommandLine ParseConvertCommandLine(int argc, char** argv) {
  TParsedCommandLine result;
  TConvertOptions& o = result.Options;
  TFilterSettings& s = o.Settings;
  bool help = false;
  bool version = false;
  bool outputGiven = false;
  bool proximityGiven = false;

  opterr = 0;  // the reasons below replace getopt's own messages
  optind = 0;  // a fresh scan
  for (;;) {
    const int code = getopt_long(argc, argv, ":o:hj:", kLongOptions, nullptr);
    if (code == -1) break;
    const char* value = optarg;
    std::string* text = nullptr;
    switch (code) {
      case kOutput:
        // Standard output is "-"; an empty name would make a missing value
        // in a script write to standard output unseen.
        if (*value == '\0') return BadUsage("the output file name is empty (\"-\" is standard output)");
        o.Output = value;
        outputGiven = true;
        break;
      case kLonMin:
        text = &s.LonMinText;
        break;
      case kLonMax:
        text = &s.LonMaxText;
        break;
      case kLatMin:
        text = &s.LatMinText;
        break;
      case kLatMax:
        text = &s.LatMaxText;
        break;
      case kTextLength:
        text = &s.TextLengthText;
        break;
      case kTypes: {
        std::string bad;
        if (!ApplyList(value, kCacheTypes, &TCacheType::Prefix, &TCacheType::Included, s, bad,
                       {kOtherTypesWord, &TFilterSettings::IncludeOther}))
          return BadUsage("unknown cache type '" + bad + "'");
        break;
      }
      case kLeaveOut: {
        std::string bad;
        if (!ApplyList(value, kLeaveOutChoices, &TLeaveOutChoice::Name, &TLeaveOutChoice::LeftOut, s, bad))
          return BadUsage("unknown --leave-out choice '" + bad + "' (found, disabled or archived)");
        break;
      }
      case kWaypoints:
        s.KeepWaypoints = true;
        break;
      case kComment: {
        std::string bad;
        if (!ApplyList(value, kCommentParts, &TCommentPart::Name, &TCommentPart::Added, s, bad))
          return BadUsage("unknown comment part '" + bad + "'");
        break;
      }
      case kReport:
        o.Report = true;
        break;
      case kJobs:
        if (!ParseWorkers(value, o.Workers))
          return BadUsage(std::string("option '-j' needs a number of workers from 1 to ") + std::to_string(MaxWorkers) +
                          ": '" + value + "'");
        break;
      case kFormat: {
        const std::string_view format(value);
        if (format == "asc")
          o.Format = TPoiFormat::Asc;
        else if (format == "ov2")
          o.Format = TPoiFormat::Ov2;
        else if (format == "gpx")
          o.Format = TPoiFormat::Gpx;
        else if (format == "gpi")
          o.Format = TPoiFormat::Gpi;
        else
          return BadUsage("unknown format '" + std::string(format) + "' (asc, ov2, gpx or gpi)");
        break;
      }
      case kSplitByType:
        if (*value == '\0') return BadUsage("the --split-by-type folder name is empty");
        o.SplitFolder = value;
        break;
      case kProximity: {
        std::string reason;
        if (!ParseProximities(value, o.Proximity, reason)) return BadUsage(std::move(reason));
        proximityGiven = true;
        break;
      }
      case kForce:
        o.Force = true;
        break;
      case kHelp:
        help = true;
        break;
      case kVersion:
        version = true;
        break;
      // getopt_long has stepped past the argument at fault, so it is
      // argv[optind - 1]; optopt tells the faults apart.
      case ':':
        // The leading ':' of the short options makes a missing value its own
        // code, for a short and a long option alike: the option was last.
        return BadUsage("option '" + OptionName(argv[optind - 1]) + "' needs a value");
      default:  // '?'
        // A known long option, in full or abbreviated, given "=VALUE" though
        // it takes none: optopt is that option's code. The "--" test makes
        // sure the argument is that long option, as the message quotes it.
        if (optopt != 0 && LongName(optopt) && std::strncmp(argv[optind - 1], "--", 2) == 0)
          return BadUsage("option '" + OptionName(argv[optind - 1]) + "' takes no value");
        // An unknown short option: optopt is its character, which names no
        // long option. The argument may hold several, so the character is
        // named, not the argument.
        if (optopt != 0 && optopt < 256 && !LongName(optopt))
          return BadUsage(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        // What is left is a long option that is unknown or an abbreviation of
        // more than one ("--lo"): getopt_long gives optopt 0 for both and does
        // not say which, so the message names both.
        return BadUsage("unknown or ambiguous option '" + OptionName(argv[optind - 1]) + "'");
    }
    if (text && !ToolText(value, *text))
      return BadUsage(std::string("option '--") + LongName(code) +
                      "': the text is not UTF-8 or has a character outside Windows-1252");
  }

  if (help) {
    result.Action = TParsedCommandLine::TAction::Help;
    return result;
  }
  if (version) {
    result.Action = TParsedCommandLine::TAction::Version;
    return result;
  }
  if (!o.SplitFolder.empty() && outputGiven)
    return BadUsage("--split-by-type writes its files into its folder and takes no -o");
  if (o.Force && o.SplitFolder.empty())
    return BadUsage("--force goes with --split-by-type (it lets it replace the files of its folder)");
  if (proximityGiven && o.SplitFolder.empty() && (o.Format == TPoiFormat::Asc || o.Format == TPoiFormat::Ov2))
    return BadUsage(
        "--proximity needs --format gpx or gpi, or --split-by-type (an asc or ov2 file "
        "carries its distance in its name)");
  if (optind >= argc) return BadUsage("missing INPUT");
  o.Inputs.assign(argv + optind, argv + argc);
  o.Input = o.Inputs.front();
  if (o.Output == "-") o.Output.clear();
  if (std::string reason; !CheckFieldTexts(s, reason)) return BadUsage(std::move(reason));
  return result;
}

}  // namespace tarvik
