#pragma once
// Garmin GPI files, made by GPSBabel (Debian's package gpsbabel) from the GPX
// file Tarvik writes: GPSBabel runs as a child process from an argument
// list, never through a shell.

#include <string>
#include <string_view>

namespace tarvik {

// The program's name as tarvik looks it up.
inline constexpr std::string_view kGpsBabelName = "gpsbabel";

// Where a program is: a name holding a "/" is taken as a path; any other is
// looked up in the folders of PATH in order (an empty entry is the current
// folder; PATH unset is "/usr/local/bin:/usr/bin:/bin"). The path of the
// first executable regular file found, "" when there is none.
std::string FindProgram(std::string_view name);

// What GPSBabel is asked to make.
struct TGpiRequest {
  std::string_view Gpx;       // the GPX file, with the alert distances in Garmin's waypoint extension
  std::string_view Bitmap;    // the icon, a BMP file GPSBabel takes (at most 24 x 24 pixels); "" for GPSBabel's own
  std::string_view Category;  // the name the device shows the POIs under; UTF-8, not empty
  bool Alerts = false;        // the device alerts near the POIs that carry a distance
};

// The GPI file GPSBabel makes of request. It runs program in a private
// temporary folder (in TMPDIR, else /tmp, removed with what it holds when
// done), with LC_ALL=C.UTF-8, standard input from /dev/null, as
//   program -p "" -i gpx -f in.gpx
//           -o garmin_gpi,category=CATEGORY[,bitmap=icon.bmp][,alerts=1],unique=0
//           -F out.gpi
// (a "," in the category, which GPSBabel would read as the next option,
// given as a blank). Raises EGpsBabelFailed when it cannot be started, ends
// by a signal, exits with a status other than 0 or writes no file, with its
// output (standard output and error, at most 4 KiB of it) as the reason;
// EGpsBabelMissing when program is empty or does not exist; EFCreateError
// when the temporary folder cannot be made or written.
std::string GpiFromGpx(const std::string& program, const TGpiRequest& request);

}  // namespace tarvik
