// Fuzz target: tarvik-convert's command line (ParseConvertCommandLine).
//
// Input: byte 0 picks the mode (bit 0), the rest builds the arguments after
// the program name, at most kMostArguments of them.
//  - Free mode: each argument (a kind byte, mod 8, and its parts) is a long
//    option name of the command (0-2: whole, abbreviated, with "=" and a
//    text, or with bytes after it), a bundle of short options (3), one of a
//    few typical values (4-5), "--" or "-" (6), or raw bytes (7: a length
//    byte, bits 0-4, and the bytes, cut at a NUL as an argument is).
//  - Model mode: each token (a kind byte, mod 12, then its choice, value and
//    form bytes) is a well-formed option with a value that may be refused
//    (0-1 a bound or the length text, 2 a LIST, 4 -j, 5 -o, 6 --format, 10
//    --split-by-type, 11 --proximity; as "--name=VALUE", "--name VALUE" in
//    two arguments, a unique abbreviation, "-oVALUE", "-j N"), a flag (3),
//    an INPUT (7-8), or "--" (9: every argument after it an INPUT). The
//    expected result is derived token by token from the documented rules:
//    the first refused option in argument order gives its reason; then
//    --help, then --version; then the options that do not go together
//    (--split-by-type with -o, --force without it, --proximity for an asc or
//    ov2 file without it); then no INPUT is "missing INPUT"; then the first
//    bound (lon-min, lon-max, lat-min, lat-max) or the length text that its
//    window field would refuse gives "option '--NAME': " and the field's
//    message; else Convert with the last value of each option (the
//    distances of every --proximity list), the INPUTs in the order given and
//    "-o -" as standard output.
//
// Properties, for every input:
//  - the parse never crashes, and gives the same result when run again after
//    a parse that stopped inside a bundle of short options (getopt's state
//    is reset on each call; the arguments are fresh copies each time, so a
//    pointer kept from an earlier call is a use after free);
//  - BadUsage carries a non-empty reason without a line break;
//  - Convert has at least one INPUT, Input is the first, the INPUTs are a
//    subsequence of the arguments in their order, Output is never "-", each
//    bound text reads as a decimal number that fits a double and the length
//    text as a 32-bit integer, and Workers is 0 to MaxWorkers;
//  - in model mode, the result equals the derived one.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ConvertOptions.h"
#include "convert/DecimalFromText.h"
#include "convert/IntegerText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "poi/PoiProximity.h"

namespace tarvik::fuzz {
namespace {

constexpr std::size_t kMostArguments = 48;

// The long options of the command, as kLongOptions in cli/ConvertOptions.cpp
// lists them: the abbreviations below are unique only over this list.
const char* const kLongNames[] = {"output",    "lon-min",     "lon-max", "lat-min",       "lat-max",   "types",
                                  "comment",   "text-length", "report",  "jobs",          "format",    "leave-out",
                                  "waypoints", "help",        "version", "split-by-type", "proximity", "force"};

const char* const kValues[] = {"-180.0",
                               "180.0",
                               "5.9",
                               "10.5",
                               "-0.0000004",
                               "5,9",
                               "nan",
                               "1E400",
                               "1E308",
                               "1.7976931348623159E308",
                               "",
                               " 1",
                               "1 ",
                               "-.",
                               ".",
                               "40",
                               "-3",
                               "$7FFFFFFF",
                               "x1F",
                               "2147483648",
                               "4294967296",
                               "\xC3\xA4",
                               "1\xC3\xA4",
                               "\xE2\x82\xAC",
                               "\xE4\xB8\x80",
                               "\xFF",
                               "\xC3",
                               "\xC2\x81",
                               "-5",
                               "--",
                               "-j",
                               "-",
                               "Trad,Mult",
                               "Other",
                               "found,archived",
                               "waypoint,text",
                               "ov2",
                               "asc",
                               "gpx",
                               "4",
                               "64",
                               "65",
                               "0",
                               "007"};

const char* const kTypeWords[] = {"Trad", "Mult", "Webc", "Even", "Virt", "Unkn", "Other", "trad", "Earth", ""};
const char* const kLeaveOutWords[] = {"found", "disabled", "archived", "Found", "all", ""};
const char* const kCommentWords[] = {"waypoint", "type", "size", "text", "name", ""};
const char* const kJobsValues[] = {"1", "4", "64", "65", "0", "", "x", "007", "0064", "-1", " 4", "4 ", "99999999999"};
const char* const kOutputValues[] = {"poi.asc", "-", "", "-x", "a b", "\xC3\xA4.ov2", "--output"};
const char* const kFormatValues[] = {"asc", "ov2", "gpx", "gpi", "OV2", "", "kml", "gpx "};
const char* const kFolderValues[] = {"poi", "", "-", "a b", "\xC3\xA4"};
const char* const kProximityWords[] = {"Trad", "Mult", "Webc", "Even", "Virt", "Unkn", "Other", "Waypoint", "trad", ""};
const char* const kProximityMetres[] = {"0", "250", "32767", "32768", "", "x", "007", "99999999999", "1 "};
const char* const kInputValues[] = {"-", "in.txt", "a,b", "\xC3\xA4.gpx", "", "pq.zip", "x=y"};

template <std::size_t N>
const char* Pick(TFuzzInput& in, const char* const (&table)[N]) {
  return table[in.Byte() % N];
}

// n bytes, cut at a NUL as an argument is.
std::string RawText(TFuzzInput& in, std::size_t n) {
  const std::string_view bytes = in.Bytes(n);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string RawText(TFuzzInput& in) { return RawText(in, in.Byte() & 0x1F); }

// A value: one of the typical texts (bit 7), or raw bytes (bits 0-4 their
// count).
std::string Value(TFuzzInput& in) {
  const std::uint8_t b = in.Byte();
  if (b & 0x80) return kValues[(b & 0x7F) % std::size(kValues)];
  return RawText(in, b & 0x1F);
}

// --------------------------------------------------------------------------
// The model of the documented rules.

// Whether prefix begins exactly one long name, or is one in full.
bool Unique(std::string_view prefix) {
  int n = 0;
  for (const char* name : kLongNames) {
    if (name == prefix) return true;
    if (std::string_view(name).substr(0, prefix.size()) == prefix) ++n;
  }
  return n == 1;
}

// How "--name" is written: in full, or its shortest unique abbreviation or
// one longer, by the choice byte.
std::string Spelled(std::string_view name, std::uint8_t choice) {
  if ((choice & 3) != 0) return std::string(name);
  std::size_t n = 1;
  while (n < name.size() && !Unique(name.substr(0, n))) ++n;
  n += (choice >> 2) % (name.size() - n + 1);
  return std::string(name.substr(0, n));
}

struct TExpected {
  TConvertOptions options;
  std::optional<std::string> refused;  // the first option's reason
  bool help = false;
  bool version = false;
  bool outputGiven = false;
  bool proximityGiven = false;
};

// Applies a list to flags the way a LIST option documents: every item must
// be a word of the table (or extra), the empty list ticks none.
bool ApplyModelList(const std::string& list, const std::vector<std::pair<std::string, bool*>>& words,
                    std::string& bad) {
  for (const auto& w : words) *w.second = false;
  if (list.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool found = false;
    for (const auto& w : words)
      if (w.first == item) *w.second = found = true;
    if (!found) {
      bad = item;
      return false;
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// A list of up to four words from table, comma-separated.
template <std::size_t N>
std::string ModelListText(TFuzzInput& in, const char* const (&table)[N]) {
  const std::uint8_t b = in.Byte();
  std::string list;
  for (int i = 0; i < (b & 3) + ((b & 4) ? 1 : 0); ++i) {
    if (i > 0) list += ',';
    list += Pick(in, table);
  }
  return list;
}

class TModel {
 public:
  std::vector<std::string> args;
  TExpected expected;

  void Token(TFuzzInput& in) {
    const std::uint8_t kind = in.Byte();
    if (afterEnd_) {
      // Everything after "--" is an INPUT, whatever it looks like.
      if (kind & 1) return Input(Pick(in, kInputValues));
      const std::string name = Pick(in, kLongNames);
      return Input("--" + name + "=" + Value(in));
    }
    switch (kind % 12) {
      case 0:
      case 1:
        TextOption(in);
        break;
      case 2:
        ListOption(in);
        break;
      case 3:
        Flag(in);
        break;
      case 4:
        ValueOption(in, "jobs", 'j', Pick(in, kJobsValues));
        break;
      case 5:
        ValueOption(in, "output", 'o', Pick(in, kOutputValues));
        break;
      case 6:
        ValueOption(in, "format", 0, Pick(in, kFormatValues));
        break;
      case 7:
      case 8:
        Input(Pick(in, kInputValues));
        break;
      case 9:
        args.emplace_back("--");
        afterEnd_ = true;
        break;
      case 10:
        ValueOption(in, "split-by-type", 0, Pick(in, kFolderValues));
        break;
      case 11:
        ProximityOption(in);
        break;
    }
  }

  // The checks after the scan: the options that go together, an INPUT, the
  // field texts.
  void Finish() {
    TExpected& e = expected;
    if (e.refused || e.help || e.version) return;
    const TConvertOptions& o = e.options;
    if (!o.SplitFolder.empty() && e.outputGiven) {
      e.refused = "--split-by-type writes its files into its folder and takes no -o";
      return;
    }
    if (o.Force && o.SplitFolder.empty()) {
      e.refused = "--force goes with --split-by-type (it lets it replace the files of its folder)";
      return;
    }
    if (e.proximityGiven && o.SplitFolder.empty() && (o.Format == TPoiFormat::Asc || o.Format == TPoiFormat::Ov2)) {
      e.refused =
          "--proximity needs --format gpx or gpi, or --split-by-type (an asc or ov2 file carries its distance in "
          "its name)";
      return;
    }
    if (e.options.Inputs.empty()) {
      e.refused = "missing INPUT";
      return;
    }
    e.options.Input = e.options.Inputs.front();
    const TFilterSettings& s = e.options.Settings;
    const std::pair<const char*, const std::string*> bounds[] = {
        {"lon-min", &s.LonMinText}, {"lon-max", &s.LonMaxText}, {"lat-min", &s.LatMinText}, {"lat-max", &s.LatMaxText}};
    for (const auto& [name, text] : bounds) {
      try {
        StoreAsDouble(DecimalFromText(*text));
      } catch (const Exception& x) {
        e.refused = std::string("option '--") + name + "': " + ErrorBoxText(x.DisplayMessage());
        return;
      }
    }
    try {
      IntegerFromText(s.TextLengthText);
    } catch (const Exception& x) {
      e.refused = "option '--text-length': " + ErrorBoxText(x.DisplayMessage());
    }
  }

 private:
  void Refuse(std::string reason) {
    if (!expected.refused) expected.refused = std::move(reason);
  }

  void Input(std::string name) {
    args.push_back(name);
    expected.options.Inputs.push_back(std::move(name));
  }

  // By the form byte: "--name=VALUE" or "--name" "VALUE" (bit 5), in full or
  // abbreviated (bits 0-1 zero); the short form (bit 4) "-cVALUE" (bit 5) or
  // "-c" "VALUE" when the option has one.
  void Push(TFuzzInput& in, const char* name, char shortName, const std::string& value) {
    const std::uint8_t form = in.Byte();
    if (shortName != 0 && (form & 0x10)) {
      if ((form & 0x20) && !value.empty()) {
        args.push_back(std::string("-") + shortName + value);
      } else {
        args.push_back(std::string("-") + shortName);
        args.push_back(value);
      }
      return;
    }
    const std::string option = "--" + Spelled(name, form);
    if (form & 0x20) {
      args.push_back(option);
      args.push_back(value);
    } else {
      args.push_back(option + "=" + value);
    }
  }

  void TextOption(TFuzzInput& in) {
    static const char* const kNames[] = {"lon-min", "lon-max", "lat-min", "lat-max", "text-length"};
    const int which = in.Byte() % 5;
    const std::string value = Value(in);
    Push(in, kNames[which], 0, value);
    TFilterSettings& s = expected.options.Settings;
    std::string* const texts[] = {&s.LonMinText, &s.LonMaxText, &s.LatMinText, &s.LatMaxText, &s.TextLengthText};
    std::string tool;
    if (!Utf8ToWindows1252Exactly(value, tool)) {
      Refuse(std::string("option '--") + kNames[which] +
             "': the text is not UTF-8 or has a character outside Windows-1252");
      return;
    }
    if (!expected.refused) *texts[which] = tool;
  }

  void ListOption(TFuzzInput& in) {
    TFilterSettings s = expected.options.Settings;
    std::string bad;
    switch (in.Byte() % 3) {
      case 0: {
        const std::string list = ModelListText(in, kTypeWords);
        Push(in, "types", 0, list);
        if (!ApplyModelList(list,
                            {{"Trad", &s.IncludeTraditional},
                             {"Mult", &s.IncludeMulti},
                             {"Webc", &s.IncludeWebcam},
                             {"Even", &s.IncludeEvent},
                             {"Virt", &s.IncludeVirtual},
                             {"Unkn", &s.IncludeUnknown},
                             {"Other", &s.IncludeOther}},
                            bad))
          return Refuse("unknown cache type '" + bad + "'");
        break;
      }
      case 1: {
        const std::string list = ModelListText(in, kLeaveOutWords);
        Push(in, "leave-out", 0, list);
        if (!ApplyModelList(
                list,
                {{"found", &s.LeaveOutFound}, {"disabled", &s.LeaveOutDisabled}, {"archived", &s.LeaveOutArchived}},
                bad))
          return Refuse("unknown --leave-out choice '" + bad + "' (found, disabled or archived)");
        break;
      }
      case 2: {
        const std::string list = ModelListText(in, kCommentWords);
        Push(in, "comment", 0, list);
        if (!ApplyModelList(list,
                            {{"waypoint", &s.AddWaypointId},
                             {"type", &s.AddCacheType},
                             {"size", &s.AddCacheSize},
                             {"text", &s.AddText}},
                            bad))
          return Refuse("unknown comment part '" + bad + "'");
        break;
      }
    }
    if (!expected.refused) expected.options.Settings = s;
  }

  void Flag(TFuzzInput& in) {
    static const char* const kFlags[] = {"report", "waypoints", "help", "version", "force"};
    const int which = in.Byte() % 6;
    if (which == 5) {
      args.emplace_back("-h");
    } else {
      args.push_back("--" + Spelled(kFlags[which], in.Byte()));
    }
    if (expected.refused) return;
    switch (which) {
      case 0:
        expected.options.Report = true;
        break;
      case 1:
        expected.options.Settings.KeepWaypoints = true;
        break;
      case 2:
      case 5:
        expected.help = true;
        break;
      case 3:
        expected.version = true;
        break;
      case 4:
        expected.options.Force = true;
        break;
    }
  }

  void ValueOption(TFuzzInput& in, const char* name, char shortName, const std::string& value) {
    Push(in, name, shortName, value);
    TConvertOptions& o = expected.options;
    const std::string_view n(name);
    if (n == "jobs") {
      const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
      const std::string significant = digits ? value.substr(std::min(value.find_first_not_of('0'), value.size())) : "";
      const int workers = digits && significant.size() <= 2 ? std::stoi("0" + significant) : 0;
      if (workers < 1 || workers > MaxWorkers)
        return Refuse("option '-j' needs a number of workers from 1 to " + std::to_string(MaxWorkers) + ": '" + value +
                      "'");
      if (!expected.refused) o.Workers = workers;
    } else if (n == "output") {
      if (value.empty()) return Refuse("the output file name is empty (\"-\" is standard output)");
      if (!expected.refused) {
        o.Output = value == "-" ? "" : value;
        expected.outputGiven = true;
      }
    } else if (n == "split-by-type") {
      if (value.empty()) return Refuse("the --split-by-type folder name is empty");
      if (!expected.refused) o.SplitFolder = value;
    } else {
      TPoiFormat format;
      if (value == "asc")
        format = TPoiFormat::Asc;
      else if (value == "ov2")
        format = TPoiFormat::Ov2;
      else if (value == "gpx")
        format = TPoiFormat::Gpx;
      else if (value == "gpi")
        format = TPoiFormat::Gpi;
      else
        return Refuse("unknown format '" + value + "' (asc, ov2, gpx or gpi)");
      if (!expected.refused) o.Format = format;
    }
  }

  // --proximity: up to four WORD=METRES items (or a word alone), perhaps
  // with a comma after the last (which ends the list as well); a list sets
  // the words it names, each once, on top of earlier lists.
  void ProximityOption(TFuzzInput& in) {
    const std::uint8_t b = in.Byte();
    std::string list;
    for (int i = 0; i < (b & 3) + ((b & 4) ? 1 : 0); ++i) {
      // A word byte, then a metres byte (bit 7: the word alone).
      if (i > 0) list += ',';
      list += Pick(in, kProximityWords);
      const std::uint8_t m = in.Byte();
      if (!(m & 0x80)) list += "=" + std::string(kProximityMetres[m % std::size(kProximityMetres)]);
    }
    if (b & 8) list += ',';
    Push(in, "proximity", 0, list);
    if (expected.refused) return;
    TProximities p = expected.options.Proximity;
    std::vector<std::string> given;
    for (std::string_view rest = list; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      const std::string item(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const std::size_t equals = item.find('=');
      const std::string word = item.substr(0, equals);
      const std::string metres = equals == std::string::npos ? "" : item.substr(equals + 1);
      if (TProximities::IndexOf(word) == TProximities::kWords)
        return Refuse("unknown --proximity word '" + word +
                      "' (Trad, Mult, Webc, Even, Virt, Unkn, Other or Waypoint)");
      if (std::find(given.begin(), given.end(), word) != given.end())
        return Refuse("option '--proximity' gives '" + word + "' twice");
      given.push_back(word);
      const bool digits = !metres.empty() && metres.find_first_not_of("0123456789") == std::string::npos;
      const std::string significant =
          digits ? metres.substr(std::min(metres.find_first_not_of('0'), metres.size())) : "";
      if (!digits || significant.size() > 5 || std::stoul("0" + significant) > TProximities::kMost)
        return Refuse("option '--proximity': '" + item + "' needs " + word +
                      "=METRES, METRES a whole number from 0 to " + std::to_string(TProximities::kMost));
      p.Set(word, static_cast<std::uint32_t>(std::stoul("0" + significant)));
    }
    expected.options.Proximity = p;
    expected.proximityGiven = true;
  }

  bool afterEnd_ = false;
};

// --------------------------------------------------------------------------
// Free arguments.

std::string FreeArgument(TFuzzInput& in) {
  const std::uint8_t kind = in.Byte();
  switch (kind % 8) {
    case 0:
    case 1:
    case 2: {
      const std::string name = Pick(in, kLongNames);
      switch ((kind >> 3) % 5) {
        case 0:
          return "--" + name;
        case 1:
          return "--" + name + "=" + Value(in);
        case 2:
          return "--" + name.substr(0, in.Byte() % (name.size() + 1));
        case 3: {
          const std::string cut = name.substr(0, in.Byte() % (name.size() + 1));
          return "--" + cut + "=" + Value(in);
        }
        default:
          return "--" + name + RawText(in);
      }
    }
    case 3: {
      // A bundle of short options, known ones and others.
      std::string bundle = "-";
      const int n = 1 + (kind >> 3) % 4;
      for (int i = 0; i < n; ++i) {
        const std::uint8_t c = in.Byte();
        bundle += (c & 0x80) ? "ohj"[c % 3] : static_cast<char>(c == 0 ? '?' : c);
      }
      return bundle;
    }
    case 4:
    case 5:
      return Value(in);
    case 6:
      return (kind & 0x10) ? "--" : "-";
    default:
      return RawText(in);
  }
}

// --------------------------------------------------------------------------

std::string Show(const TParsedCommandLine& r) {
  static const char* const kActions[] = {"Convert", "Help", "Version", "BadUsage"};
  std::string s = kActions[static_cast<int>(r.Action)];
  if (r.Action == TParsedCommandLine::TAction::BadUsage) return s + " [" + Printable(r.Reason) + "]";
  if (r.Action != TParsedCommandLine::TAction::Convert) return s;
  const TConvertOptions& o = r.Options;
  const TFilterSettings& f = o.Settings;
  s += " inputs";
  for (const std::string& i : o.Inputs) s += " [" + Printable(i) + "]";
  s += " input [" + Printable(o.Input) + "] output [" + Printable(o.Output) + "] bounds [" + Printable(f.LonMinText) +
       "] [" + Printable(f.LonMaxText) + "] [" + Printable(f.LatMinText) + "] [" + Printable(f.LatMaxText) +
       "] length [" + Printable(f.TextLengthText) + "] flags ";
  for (bool b : {f.IncludeTraditional, f.IncludeMulti, f.IncludeWebcam, f.IncludeEvent, f.IncludeVirtual,
                 f.IncludeUnknown, f.IncludeOther, f.AddWaypointId, f.AddCacheType, f.AddCacheSize, f.AddText,
                 f.LeaveOutFound, f.LeaveOutDisabled, f.LeaveOutArchived, f.KeepWaypoints, o.Report})
    s += b ? '1' : '0';
  s += " workers " + std::to_string(o.Workers) + " format " + std::to_string(static_cast<int>(o.Format)) + " split [" +
       Printable(o.SplitFolder) + "]" + (o.Force ? " force" : "") + " proximity";
  for (std::size_t i = 0; i < TProximities::kWords; ++i)
    s += " " + std::to_string(o.Proximity.Get(TProximities::Word(i)));
  return s;
}

std::string ShowArgs(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += " [" + Printable(a) + "]";
  return s;
}

// Parses fresh heap copies of the arguments, freed before the result is
// looked at.
TParsedCommandLine Parse(const std::vector<std::string>& args) {
  std::vector<std::unique_ptr<char[]>> copies;
  std::vector<char*> argv;
  for (const std::string& a : args) {
    copies.emplace_back(new char[a.size() + 1]);
    a.copy(copies.back().get(), a.size());
    copies.back()[a.size()] = '\0';
    argv.push_back(copies.back().get());
  }
  argv.push_back(nullptr);
  return ParseConvertCommandLine(static_cast<int>(args.size()), argv.data());
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t at = 1;  // after the program name
  for (const std::string& p : part) {
    while (at < whole.size() && whole[at] != p) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

void CheckProperties(const TParsedCommandLine& r, const std::vector<std::string>& args) {
  const auto context = [&] { return Show(r) + "\n  args" + ShowArgs(args); };
  switch (r.Action) {
    case TParsedCommandLine::TAction::BadUsage:
      FUZZ_CHECK(!r.Reason.empty() && r.Reason.find_first_of("\r\n") == std::string::npos, context());
      break;
    case TParsedCommandLine::TAction::Convert: {
      const TConvertOptions& o = r.Options;
      const TFilterSettings& s = o.Settings;
      FUZZ_CHECK(!o.Inputs.empty() && o.Input == o.Inputs.front(), context());
      FUZZ_CHECK(IsSubsequence(o.Inputs, args), context());
      FUZZ_CHECK(o.Output != "-", context());
      FUZZ_CHECK(o.Workers >= 0 && o.Workers <= MaxWorkers, context());
      for (const std::string* text : {&s.LonMinText, &s.LonMaxText, &s.LatMinText, &s.LatMaxText}) {
        Extended value;
        double stored;
        FUZZ_CHECK(TryDecimalFromText(*text, '.', value) && TryStoreAsDouble(value, stored),
                   "bound [" + Printable(*text) + "] refused by its field: " + context());
      }
      std::int32_t length;
      FUZZ_CHECK(TryIntegerFromText(s.TextLengthText, length), context());
      break;
    }
    default:
      break;
  }
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  SetDecimalSeparator('.');
  const bool model = in.Byte() & 1;
  TModel m;
  m.args.emplace_back("tarvik-convert");
  std::vector<std::string> freeArgs{"tarvik-convert"};
  while (!in.Empty() && m.args.size() < kMostArguments && freeArgs.size() < kMostArguments) {
    if (model)
      m.Token(in);
    else
      freeArgs.push_back(FreeArgument(in));
  }
  const std::vector<std::string>& args = model ? m.args : freeArgs;

  const TParsedCommandLine first = Parse(args);
  CheckProperties(first, args);

  // Run after run: a parse that stops inside a bundle of short options
  // leaves getopt in the middle of an argument that is then freed.
  const TParsedCommandLine stopped = Parse({"tarvik-convert", "-hqh", "x"});
  FUZZ_CHECK(stopped.Action == TParsedCommandLine::TAction::BadUsage && stopped.Reason == "unknown option '-q'",
             Show(stopped));
  const TParsedCommandLine again = Parse(args);
  FUZZ_CHECK(Show(again) == Show(first),
             "first " + Show(first) + "\n  again " + Show(again) + "\n  args" + ShowArgs(args));

  if (model) {
    m.Finish();
    const TExpected& e = m.expected;
    TParsedCommandLine want;
    if (e.refused) {
      want.Action = TParsedCommandLine::TAction::BadUsage;
      // A reason shows each control character of an argument as "?".
      want.Reason = *e.refused;
      for (char& c : want.Reason)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
    } else if (e.help) {
      want.Action = TParsedCommandLine::TAction::Help;
    } else if (e.version) {
      want.Action = TParsedCommandLine::TAction::Version;
    } else {
      want.Options = e.options;
    }
    FUZZ_CHECK(Show(first) == Show(want),
               "parsed   " + Show(first) + "\n  expected " + Show(want) + "\n  args" + ShowArgs(args));
  }
}

}  // namespace tarvik::fuzz
