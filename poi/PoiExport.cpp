/*
 * Turns the lines a conversion keeps into files for navigation devices in three stages:
 * collecting, planning and writing. ExportPois runs the conversion with a listener that copies
 * each kept line; PlanPoiExport sorts these into files and settles all names without touching the
 * disk; WritePoiExport checks the folder, asks about replacing, makes all bytes in memory and then
 * writes. The files of a plan hold indices into its Pois, so that vector must not be reordered or
 * shortened once planned. An empty IconPath marks the single file of all types, and both the icon
 * choice and the writing go by it.
 */
#include "poi/PoiExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include "files/FileText.h"
#include "panes/LineBreaks.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "poi/GpsBabel.h"
#include "poi/PoiFormats.h"
#include "poi/PoiIcons.h"
#include "stream/StreamConvert.h"

namespace tarvik {

namespace {

// Leaves room for the distance, the number and the extension that PlanPoiExport adds, within the
// 255 bytes that common file systems allow a name.
constexpr std::size_t kBaseNameBytes = 100;

bool IsNameBlankOrDot(char c) { return c == ' ' || c == '.'; }

// "con" for "CON": the ASCII letters in lower case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Compares the whole name: "COM1" is folded to "com1" and matches, while "COM0" and "COM10" do
// not.
bool IsDeviceName(std::string_view name) {
  const std::string folded = Folded(name);
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (folded == device) return true;
  return folded.size() == 4 && (folded.compare(0, 3, "com") == 0 || folded.compare(0, 3, "lpt") == 0) &&
         folded[3] >= '1' && folded[3] <= '9';
}

// "a/b" gives "a", "/a" gives "/" and "a" gives ".". A slash at the end would make the path its
// own folder, so CheckExportFolder strips it first.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a device shows for a file: its name without the folder and the
// extension.
std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // A dot at the start is no extension: ".gpx" stays whole, while "x/pois.v2.gpx" gives "pois.v2".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "Tarvik" : name;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as a file that would
  // be replaced.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string GpxBytes(const TPoiExportPlan& plan, const TPoiFile& file, bool& anyProximity) {
  anyProximity = false;
  // The head comes before the waypoints but depends on them, so the POIs are gone through once for
  // the distances before anything is appended. The caller gets the answer too, as a GPI file's
  // alerts hang on it.
  for (const std::size_t i : file.Pois)
    if (plan.Choices.Proximity.Of(plan.Pois[i].Waypoint, plan.Pois[i].Type) > 0) anyProximity = true;
  std::string out;
  if (anyProximity)
    AppendGpxHeadWithGarminExtension(out);
  else
    AppendGpxHead(out);
  for (const std::size_t i : file.Pois) {
    const TKeptPoi& poi = plan.Pois[i];
    AppendGpxWaypoint(out, poi.PoiLine, plan.Choices.Proximity.Of(poi.Waypoint, poi.Type));
  }
  AppendGpxTail(out);
  return out;
}

// Tells the caller's listener what it asks for, and keeps the kept lines.
class TKeptPoiCollector : public TLineListener {
 public:
  // The caller's wishes are read once here. Without a listener asked_ is the default, and LineKept
  // and LinesFiltered test it before they use lines_.
  explicit TKeptPoiCollector(TLineListener* lines) : lines_(lines), asked_(lines ? lines->Reports() : TLineReports{}) {}
  TLineReports Reports() const override {
    TLineReports reports = asked_;
    // Kept lines are needed here whatever the caller wants; LineKept passes them on only if the
    // caller asked for them itself.
    reports.Kept = true;
    return reports;
  }
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    if (lines_) lines_->LinesFailed(first, count, message);
  }
  void LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) override {
    if (asked_.Filtered) lines_->LinesFiltered(first, count, rule, type);
  }
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override {
    if (asked_.Kept) lines_->LineKept(index, type, kind, poiLine);
    // The views are copied into strings, as the POIs are used long after this call. Their order is
    // that of the calls, and the plan keeps it within each file.
    pois.push_back({index, kind == TGpxLineKind::Waypoint, std::string(type), std::string(poiLine)});
  }

  std::vector<TKeptPoi> pois;

 private:
  TLineListener* lines_;
  TLineReports asked_;
};

}  // namespace

std::string PoiFileBaseName(std::string_view type) {
  std::string name;
  for (const char byte : type) {
    const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(byte));
    // The control test uses the code point, not the byte: byte 0x80 is U+20AC and stays, while the
    // unassigned byte 0x81 is a C1 control and becomes "_".
    const bool refused =
        c < 0x20 || (c >= 0x7F && c <= 0x9F) || std::string_view("/\\:*?\"<>|").find(byte) != std::string_view::npos;
    if (refused)
      name += '_';
    else
      AppendUtf8(name, c);
  }
  const auto trim = [&name] {
    std::size_t end = name.size();
    while (end > 0 && IsNameBlankOrDot(name[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && IsNameBlankOrDot(name[begin])) ++begin;
    name = name.substr(begin, end - begin);
  };
  trim();
  if (name.size() > kBaseNameBytes) {
    // The limit counts UTF-8 bytes, so 60 letters of two bytes each (120 bytes) are cut to 50
    // letters. The cut can leave a blank or dot at the end, hence the second trim.
    name.resize(Utf8CutLength(name, kBaseNameBytes));
    trim();
  }
  if (name.empty()) return "No type";
  // Comes after the trimming, which can bring such a name about: "CON." becomes "CON" and then
  // "CON_".
  if (IsDeviceName(name)) name += '_';
  return name;
}

TPoiExportPlan PlanPoiExport(std::vector<TKeptPoi> pois, const TPoiExportChoices& choices) {
  TPoiExportPlan plan;
  plan.Choices = choices;
  plan.Pois = std::move(pois);
  const bool worldOnly = choices.Format != TPoiFormat::Asc;
  // The POIs of each type, (waypoint, type) in order.
  std::map<std::pair<bool, std::string>, std::vector<std::size_t>> byType;
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < plan.Pois.size(); ++i) {
    const TKeptPoi& poi = plan.Pois[i];
    if (worldOnly) {
      const TPoiLine line = SplitPoiLine(poi.PoiLine);
      // A POI left out stays in plan.Pois, so the indices of the others hold; it just goes into no
      // file.
      if (!LatitudeOnTheWorld(line.Lat) || !LongitudeOnTheWorld(line.Lon)) {
        plan.LeftOut.push_back({poi.Line, std::string(line.Lon), std::string(line.Lat)});
        continue;
      }
    }
    // The key starts with the waypoint flag, and false sorts before true, which puts the cache
    // types ahead. A type that occurs both as a cache and as a waypoint gets two files.
    if (choices.SplitByType)
      byType[{poi.Waypoint, poi.Type}].push_back(i);
    else
      all.push_back(i);
  }
  const std::string extension = "." + std::string(PoiFormatExtension(choices.Format));
  if (!choices.SplitByType) {
    TPoiFile file;
    // IconPath and Type stay empty and Proximity 0. The file is planned even when all is empty.
    file.Path = choices.Target;
    file.Category = StemOf(choices.Target);
    file.Pois = std::move(all);
    plan.Files.push_back(std::move(file));
    return plan;
  }
  const bool distanceInName = choices.Format == TPoiFormat::Asc || choices.Format == TPoiFormat::Ov2;
  std::set<std::string> taken;  // folded base names
  for (auto& [key, indices] : byType) {
    TPoiFile file;
    file.Waypoint = key.first;
    file.Type = key.second;
    file.Proximity = choices.Proximity.Of(file.Waypoint, file.Type);
    std::string base = PoiFileBaseName(file.Type);
    if (distanceInName && file.Proximity > 0) base += " " + std::to_string(file.Proximity) + "m";
    std::string name = base;
    // Each try starts from base again, so a third clash gives " (3)" and not " (2) (3)". The types
    // "a*" and "a?" both have the base name "a_"; "a*" comes first in byte order and keeps it, and
    // "a?" becomes "a_ (2)". Names are compared folded but written with their own case.
    for (int n = 2; !taken.insert(Folded(name)).second; ++n) name = base + " (" + std::to_string(n) + ")";
    file.Path = InFolder(choices.Target, name + extension);
    file.IconPath = InFolder(choices.Target, name + ".bmp");
    file.Category = name;
    file.Pois = std::move(indices);
    plan.Files.push_back(std::move(file));
  }
  return plan;
}

// Three formats return from within the switch; GPI alone leaves it and goes on below, and only
// there is gpsBabel used.
std::string PoiFileBytes(const TPoiExportPlan& plan, const TPoiFile& file, const std::string& gpsBabel) {
  std::string out;
  switch (plan.Choices.Format) {
    case TPoiFormat::Asc:
      for (const std::size_t i : file.Pois) {
        AppendNormalisedLineBreaks(CutAtNul(plan.Pois[i].PoiLine), out);
        out += "\r\n";
      }
      return out;
    case TPoiFormat::Ov2: {
      // The views lead into the plan's strings, which outlive them here.
      std::vector<std::string_view> lines;
      lines.reserve(file.Pois.size());
      for (const std::size_t i : file.Pois) lines.push_back(plan.Pois[i].PoiLine);
      AppendOv2File(out, lines);
      return out;
    }
    case TPoiFormat::Gpx: {
      bool anyProximity;
      return GpxBytes(plan, file, anyProximity);
    }
    case TPoiFormat::Gpi:
      break;
  }
  bool anyProximity;
  const std::string gpx = GpxBytes(plan, file, anyProximity);
  const std::string icon = PoiIconBytes(file);
  // The request holds only views, so gpx and icon have to be named variables that last through the
  // call.
  return GpiFromGpx(gpsBabel, {gpx, icon, file.Category, anyProximity});
}

std::string PoiIconBytes(const TPoiFile& file) {
  // The file of all types has the icon of its name.
  return file.IconPath.empty() ? PoiIconBmp(file.Category, false) : PoiIconBmp(file.Type, file.Waypoint);
}

std::vector<std::string> FilesToReplace(const TPoiExportPlan& plan) {
  std::vector<std::string> names;
  if (!plan.Choices.SplitByType) return names;
  for (const TPoiFile& file : plan.Files)
    for (const std::string* path : {&file.Path, &file.IconPath})
      if (Exists(*path)) names.push_back(path->substr(path->rfind('/') + 1));
  return names;
}

void CheckExportFolder(const std::string& path) {
  struct stat st {};
  if (path.empty()) throw EFolderError(path);
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw EFolderError(path);
    return;
  }
  // "a/b//" is trimmed to "a/b", whose folder is "a"; "/" itself stays. Only that folder is
  // required, as WritePoiExport makes a single level with mkdir.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (::stat(FolderOf(trimmed).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw EFolderError(path);
}

TPoiExportSummary WritePoiExport(const TPoiExportPlan& plan, TPoiExportListener& listener) {
  TPoiExportSummary summary;
  summary.LeftOut = plan.LeftOut;
  std::string gpsBabel;
  // Looked up before the listener is asked, so nobody confirms a replacement that cannot take
  // place.
  if (plan.Choices.Format == TPoiFormat::Gpi) {
    gpsBabel = FindProgram(kGpsBabelName);
    if (gpsBabel.empty()) throw EGpsBabelMissing();
  }
  if (plan.Choices.SplitByType) {
    const std::string& folder = plan.Choices.Target;
    CheckExportFolder(folder);
    const std::vector<std::string> names = FilesToReplace(plan);
    // A refusal returns before the folder or a file is touched; the summary then still names the
    // POIs left out.
    if (!names.empty() && !listener.ReplaceFiles(folder, names)) {
      summary.Cancelled = true;
      return summary;
    }
  }
  // Every file's bytes first: what can fail there fails before anything is
  // written, the folder made included.
  std::vector<std::pair<std::string, std::string>> contents;  // file, icon
  // contents runs parallel to plan.Files, entry f belonging to file f; the write loop relies on
  // that. All files are in memory at once.
  for (const TPoiFile& file : plan.Files)
    contents.emplace_back(PoiFileBytes(plan, file, gpsBabel), file.IconPath.empty() ? "" : PoiIconBytes(file));
  // A folder that is there already gives EEXIST, which is fine after the check above. A plan
  // without files makes no folder.
  if (plan.Choices.SplitByType && !plan.Files.empty() && ::mkdir(plan.Choices.Target.c_str(), 0777) != 0 &&
      errno != EEXIST)
    throw EFolderError(plan.Choices.Target);
  std::vector<std::string> written;
  try {
    for (std::size_t f = 0; f < plan.Files.size(); ++f) {
      const TPoiFile& file = plan.Files[f];
      // A path is noted only after Commit, so written and the summary list finished files and not
      // the one that failed.
      const auto write = [&](const std::string& path, const std::string& bytes, std::size_t pois, bool icon) {
        TFileWriter writer(path);
        writer.Write(bytes);
        writer.Commit();
        written.push_back(path);
        summary.Written.push_back({path, pois, icon});
      };
      write(file.Path, contents[f].first, file.Pois.size(), false);
      if (!file.IconPath.empty()) write(file.IconPath, contents[f].second, 0, true);
    }
  } catch (const Exception& e) {
    // With nothing written the exception goes on with its own type; otherwise it is wrapped
    // together with the paths that are done.
    if (written.empty()) throw;
    throw EExportIncomplete(e, written);
  }
  return summary;
}

TPoiExportSummary ExportPois(const TTextPane& input, const TFilterSettings& settings, const TPoiExportChoices& choices,
                             TPoiExportListener& listener, TLineListener* lines) {
  // The conversion needs a pane to write to, but its text is not used: the POIs come from the
  // collector.
  TMemoryPane output;
  TKeptPoiCollector collector(lines);
  TLeftOutCounts leftOut;
  TStreamOptions options;
  options.Workers = DefaultWorkers();
  const TConvertCounters counters = ConvertPanes(input, settings, output, &collector, options, &leftOut);
  // Runs after ConvertPanes has returned, when the collector gets no more calls and its POIs can
  // be moved out.
  TPoiExportSummary summary = WritePoiExport(PlanPoiExport(std::move(collector.pois), choices), listener);
  // WritePoiExport starts a summary of its own, so the conversion's results are added afterwards,
  // for a cancelled export too.
  summary.Counters = counters;
  summary.ChoicesLeftOut = leftOut;
  return summary;
}

}  // namespace tarvik
