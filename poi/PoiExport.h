#pragma once
// The POI files of a run for navigation devices: the lines the conversion
// keeps, each with its type, written as the POI list (.asc, the lines as
// Write saves them), OV2 (with skipper records), GPX 1.1 or Garmin GPI (made
// by GPSBabel from that GPX), all in one file or one file per type.
//
// Devices group POIs by file: the file's name is the category, the bitmap of
// the same name beside it (PoiIcons.h) its icon, and the alert is set per
// file. So one file per type gives each cache type and each waypoint type
// its own category, icon and alert. The alert distance of a type (metres, 0
// none) goes where the format carries one: into each POI of a GPX file
// (Garmin's waypoint extension, gpxx:Proximity) and of a GPI file; a POI
// list or OV2 file carries none, as its device sets the alert per file, so a
// type's distance goes into its file's name ("Traditional Cache 250m.ov2")
// for the category to say which alert to set.
//
// A coordinate that a format cannot hold (a latitude outside -90..90, a
// longitude outside -180..180) leaves its POI out of OV2, GPX and GPI files,
// named in the plan and the summary; the POI list keeps every line as it is.
//
// The window and tarvik-convert share this: ExportPois runs the conversion
// and writes the files in one call; PlanPoiExport, PoiFileBytes and
// WritePoiExport are its steps, for a caller that has the kept lines of a
// conversion it ran itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/FilterSettings.h"
#include "panes/TextPane.h"
#include "poi/PoiFormats.h"
#include "poi/PoiProximity.h"

namespace tarvik {

// A line the conversion kept.
struct TKeptPoi {
  std::int64_t Line = 0;  // the input line it was made from, counted from 0
  bool Waypoint = false;  // a waypoint line of a GPX file (GpxLineKindOf)
  std::string Type;       // its type field (field 7), tool text
  std::string PoiLine;    // as the conversion made it, without CR LF
};

struct TPoiExportChoices {
  TPoiFormat Format = TPoiFormat::Asc;
  // One file per type in the folder Target; else all in the file Target
  // ("" for one without a name, such as standard output).
  bool SplitByType = false;
  std::string Target;
  TProximities Proximity;
};

// A POI left out for a coordinate its format cannot hold.
struct TLeftOutPoi {
  std::int64_t Line = 0;  // as TKeptPoi
  std::string Lon, Lat;   // the POI line's texts
};

// One file of an export.
struct TPoiFile {
  // Its path: Target, or in the folder its name, the type's name made safe
  // (PoiFileBaseName), then " 250m" for a POI list or OV2 file whose type
  // has a distance, then " (2)", " (3)", ... where the names of two types
  // would be one on a file system that ignores case; then the extension.
  std::string Path;
  // The icon's path beside it (the same name, ".bmp"); "" for the file of
  // all types.
  std::string IconPath;
  // The name a device shows the POIs under (the GPI category): the base
  // name of the file, "Tarvik" for a file without a name.
  std::string Category;
  std::string Type;               // the type it holds (tool text); "" for the file of all types
  bool Waypoint = false;          // a waypoint type
  std::uint32_t Proximity = 0;    // its type's distance (one file per type), else 0
  std::vector<std::size_t> Pois;  // its POIs, indices into TPoiExportPlan::Pois, in input order
};

struct TPoiExportPlan {
  TPoiExportChoices Choices;
  std::vector<TKeptPoi> Pois;
  // One file per type the POIs have (after those left out), caches first,
  // each group in the byte order of the types; or the one file, written
  // even when it holds no POI.
  std::vector<TPoiFile> Files;
  std::vector<TLeftOutPoi> LeftOut;  // in input order
};

TPoiExportPlan PlanPoiExport(std::vector<TKeptPoi> pois, const TPoiExportChoices& choices);

// A type's name as a file's base name, UTF-8: the characters that file
// systems or devices refuse in a name ("/", "\", ":", "*", "?", '"', "<",
// ">", "|", the controls) as "_", without the blanks and dots at its start
// and end (no leading "."), cut at 100 bytes where a character ends; "No
// type" for what is left empty; a name that Windows keeps for a device
// (CON, NUL, COM1, ...) with "_" after it.
std::string PoiFileBaseName(std::string_view type);

// The bytes of one file of plan: the POI lines with CR LF (as Write saves
// them), the OV2 file (AppendOv2File), the GPX file (with the Garmin
// extension's head only when a POI of it has a distance), or the GPI file
// GPSBabel makes of that GPX (gpsBabel its path, FindProgram) with the
// file's icon and category, alerts on when a POI has a distance.
std::string PoiFileBytes(const TPoiExportPlan& plan, const TPoiFile& file, const std::string& gpsBabel);
// The icon's bytes: PoiIconBmp of the file's type; for the file of all
// types (whose GPI file holds it), of its category.
std::string PoiIconBytes(const TPoiFile& file);

// The files of the plan's folder that it would replace: the names (without
// the folder) of its files and icons already there, in the plan's order.
// None for the file of all types (its caller chose it).
std::vector<std::string> FilesToReplace(const TPoiExportPlan& plan);

// Raises EFolderError when path can be no export's folder: it exists and is
// no folder, or it is missing and so is the folder it would be made in.
void CheckExportFolder(const std::string& path);

class TPoiExportListener {
 public:
  virtual ~TPoiExportListener() = default;
  // Asked once, before anything is written, when the folder holds files the
  // export would replace (FilesToReplace): true replaces them all, false
  // writes nothing.
  virtual bool ReplaceFiles(const std::string& folder, const std::vector<std::string>& names) = 0;
};

struct TWrittenFile {
  std::string Path;
  std::size_t Pois = 0;
  bool Icon = false;
};

struct TPoiExportSummary {
  bool Cancelled = false;             // the listener kept the files it was asked about
  std::vector<TWrittenFile> Written;  // in the order written: each file, then its icon
  std::vector<TLeftOutPoi> LeftOut;
  // ExportPois only: the conversion's counters (of its own output pane,
  // which starts empty) and what its choices left out.
  TConvertCounters Counters;
  TLeftOutCounts ChoicesLeftOut;
};

// Writes the plan's files, each all or nothing (TFileWriter): when the
// format is GPI, GPSBabel is found first (EGpsBabelMissing when it is not
// installed); the folder is made when missing (EFolderError); the listener
// is asked about the files it would replace; then every file's bytes are
// made (a GPSBabel failure raises before anything is written), and the
// files are written one after another, each followed by its icon. A
// failure raises what failed; when files were written before it, as
// EExportIncomplete, which names them.
TPoiExportSummary WritePoiExport(const TPoiExportPlan& plan, TPoiExportListener& listener);

// The window's Export: converts input with settings as Convert does, on
// the same streaming conversion (ConvertPanes, on DefaultWorkers() threads,
// into an empty output pane, with the process's decimal separator, which
// must be "." for the POI lines to read as coordinates), telling lines of
// each failed and filtered line when given, then plans and writes the files
// as WritePoiExport does. Nothing else may touch input meanwhile.
TPoiExportSummary ExportPois(const TTextPane& input, const TFilterSettings& settings, const TPoiExportChoices& choices,
                             TPoiExportListener& listener, TLineListener* lines = nullptr);

}  // namespace tarvik
