#pragma once
// A catalogue of bad input files, each with what Read and one Convert into an
// empty output pane must give: the input pane's line count and length, the
// output pane's bytes and the three counters, or the message of a file that
// cannot be opened. tarvik-convert and the window run the same catalogue.
//
// Every file is made by the test, from a fixed seed where it is random, and
// written in blocks, so that the test process never holds a large input
// itself (the child it forks to run a command starts with its memory).
//
// The expectations are worked out by hand, not taken from a run: a file's
// text is cut at its first NUL, each CR LF, lone CR and lone LF is one line
// break of two characters, an empty last piece is no line, a line is read
// back to its first 4096 characters only, and a line fails when a field it
// needs is missing or not a number.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/SampleLines.h"

namespace tarvik::bad_input {

using testing_support::kMill;
// The POI line of kMill with its line break, as a converted file holds it.
inline const std::string kMillPoiLine = testing_support::kMillPoi + "\r\n";

// Writes a file in pieces; big ones are built from repeated blocks.
class TFileBuilder {
 public:
  explicit TFileBuilder(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw std::runtime_error("cannot create " + path);
  }
  TFileBuilder& Add(const std::string& bytes) {
    if (!out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
      throw std::runtime_error("cannot write a catalogue file");
    return *this;
  }
  // count copies of byte, a block at a time.
  TFileBuilder& Repeat(char byte, std::uint64_t count) {
    const std::string block(std::min<std::uint64_t>(count, 1 << 20), byte);
    for (; count >= block.size() && !block.empty(); count -= block.size()) Add(block);
    return Add(block.substr(0, static_cast<std::size_t>(count)));
  }

 private:
  std::ofstream out_;
};

// The input pane after Read, worked out by hand: the bytes before the first NUL,
// every lone CR and lone LF made CR LF; one line per CR LF, and one more when
// text follows the last.
inline std::string PaneTextOf(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      text += "\r\n";
    } else {
      text += bytes[i];
    }
  }
  return text;
}
struct TPaneFigures {
  int lines = 0;
  std::int64_t length = 0;
};
inline TPaneFigures FiguresOf(const std::string& paneText) {
  TPaneFigures f;
  for (std::size_t at = paneText.find("\r\n"); at != std::string::npos; at = paneText.find("\r\n", at + 2)) ++f.lines;
  const bool endsWithBreak = paneText.size() >= 2 && paneText.compare(paneText.size() - 2, 2, "\r\n") == 0;
  if (!paneText.empty() && !endsWithBreak) ++f.lines;
  f.length = static_cast<std::int64_t>(paneText.size());
  return f;
}

// Seeded bytes drawn from every value except the digits and ".", so that no
// field can ever read as a number and every line must fail, whatever bytes
// the seed gives; withNul false leaves out byte 0 as well.
inline std::string BytesWithoutNumbers(std::size_t size, std::uint32_t seed, bool withNul) {
  std::vector<char> alphabet;
  for (int b = withNul ? 0 : 1; b < 256; ++b)
    if (b != '.' && (b < '0' || b > '9')) alphabet.push_back(static_cast<char>(b));
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = alphabet[random() % alphabet.size()];
  return bytes;
}

// A single line of size bytes: a cache line whose waypoint field (field 9)
// runs on with "W" to the end. Only its first 4096 characters are read: the
// nine fields before it and 4096 - 48 characters of the waypoint.
inline const std::string kLongLineHead = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,";
inline void MakeLongLine(const std::string& path, std::uint64_t size) {
  TFileBuilder(path).Add(kLongLineHead).Repeat('W', size - kLongLineHead.size());
}
inline std::string LongLinePoi() {
  return "8.2500000,47.5000000,\"" + std::string(4096 - kLongLineHead.size(), 'W') + ";Trad;Smal;Mill, old\"\r\n";
}

struct TBadInput {
  std::string name;
  // Makes the file (or folder, or nothing) at path.
  std::function<void(const std::string& path)> make;
  // Where it opens: the input pane after Read (its text where the case is
  // small enough to hold it), and after one Convert the output pane's bytes
  // and the counters Records and Errors (Size is the output's length).
  TPaneFigures pane;
  std::optional<std::string> paneText;
  std::string output;
  int records = 0;
  int errors = 0;
  // Where it does not open: EFOpenError with the path; nothing is converted.
  bool opens = true;
};

// A case made of given bytes: the pane's text and figures follow from them.
inline TBadInput FromBytes(std::string name, const std::string& bytes, std::string output, int records, int errors) {
  TBadInput c;
  c.name = std::move(name);
  c.make = [bytes](const std::string& path) { TFileBuilder(path).Add(bytes); };
  c.paneText = PaneTextOf(bytes);
  c.pane = FiguresOf(*c.paneText);
  c.output = std::move(output);
  c.records = records;
  c.errors = errors;
  return c;
}

inline TBadInput OpenError(std::string name, std::function<void(const std::string&)> make) {
  TBadInput c;
  c.name = std::move(name);
  c.make = std::move(make);
  c.opens = false;
  return c;
}

// The message of a file that cannot be opened, as the error box and the
// command show it (with the full stop of the error box text rule), in UTF-8.
inline std::string OpenErrorText(const std::string& path) {
  return "Datei " + path +
         " kann nicht ge\xC3\xB6"
         "ffnet werden.";
}

// The catalogue; longLine is the size of the single long line (the command
// takes one of 200 MB, the window one of 5 MB).
inline std::vector<TBadInput> Catalogue(std::uint64_t longLine) {
  std::vector<TBadInput> c;

  // No bytes, no lines: nothing is converted.
  c.push_back(FromBytes("Empty", "", "", 0, 0));

  // Cut at the first NUL, the text is empty: no lines.
  {
    TBadInput nul;
    nul.name = "NulOnly";
    nul.make = [](const std::string& p) { TFileBuilder(p).Repeat('\0', 1 << 20); };
    nul.paneText = "";
    c.push_back(nul);
  }

  // Cut at the first NUL; every line before it fails, none can be kept.
  {
    TBadInput random = FromBytes("RandomBinary", BytesWithoutNumbers(1 << 20, 20240611, true), "", 0, 0);
    random.errors = random.pane.lines;
    c.push_back(random);
  }

  // No NUL: the whole MiB reaches the pane, thousands of lines with stray
  // quotes and control bytes, and every one of them fails.
  {
    TBadInput random = FromBytes("RandomBytesWithoutNul", BytesWithoutNumbers(1 << 20, 7, false), "", 0, 0);
    random.errors = random.pane.lines;
    c.push_back(random);
  }

  // A single-file database picked in the Read dialog: its 16-byte magic ends
  // in a NUL, so the pane holds "SQLite format 3", one line of three fields
  // that fails for want of field 5; the cache records stored in its pages
  // after that NUL never count.
  {
    TBadInput db;
    db.name = "DatabaseFile";
    db.make = [](const std::string& p) {
      TFileBuilder file(p);
      file.Add(std::string("SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20", 24));
      std::mt19937 random(3);
      for (int page = 0; page < 16; ++page) {
        std::string bytes(4096, '\0');
        for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(random());
        bytes.replace(2048, kMill.size() + 2, kMill + "\r\n");
        file.Add(bytes);
      }
    };
    db.paneText = "SQLite format 3";
    db.pane = {1, 15};
    db.errors = 1;
    c.push_back(db);
  }

  // Each empty line is a line of no fields, and each fails.
  {
    TBadInput empty;
    empty.name = "MillionEmptyLines";
    empty.make = [](const std::string& p) { TFileBuilder(p).Repeat('\n', 1000000); };
    empty.pane = {1000000, 2000000};  // each LF becomes CR LF
    empty.errors = 1000000;
    c.push_back(empty);
  }

  // UTF-16 and UTF-32 text is refused before it reaches the pane
  // (GpxCommandTest, GpxWindowTest).

  // The byte-order mark joins field 0 of the first line, which is never
  // read; both lines convert, their UTF-8 bytes unchanged.
  c.push_back(FromBytes("Utf8WithByteOrderMark",
                        "\xEF\xBB\xBF" + kMill + "\r\n" +
                            "GC2,\"Br\xC3\xBC"
                            "cke\",o,d,x,-33.8688,151.2093,Multi-cache,Regular,GC2\r\n",
                        kMillPoiLine + "151.2093000,-33.8688000,\"GC2;Mult;Regu;Br\xC3\xBC"
                                       "cke\"\r\n",
                        2, 0));

  // Lines of 100,000 fields, each read to its first 4096 characters: a
  // cache line followed by 99,990 more fields still holds its ten fields and
  // is kept; 100,000 fields "1" give lat 1, lon 1 and type "1", which no
  // type prefix matches, so the line is filtered out without an error;
  // 100,000 empty fields give an empty field 5, not a number: an error.
  // Where a long field 1 pushes field 9 to the 4096th character, only its
  // first three characters are read: the waypoint "W123456789" becomes "W12",
  // and the comment takes the first 40 characters of field 1.
  {
    std::string extra;
    for (int i = 0; i < 99990; ++i) extra += ",f";
    std::string ones = "1";
    for (int i = 1; i < 100000; ++i) ones += ",1";
    const std::string empties(100000, ',');
    const std::string afterText = ",x,x,x,47.5,8.25,Traditional,Small,";
    const std::string longText(4096 - 3 - afterText.size() - 2, 'M');
    const std::string cutWaypoint = "x," + longText + afterText + "W123456789" + extra;
    c.push_back(FromBytes(
        "LinesOf100000Fields",
        kMill + extra + "\r\n" + ones + "\r\n" + empties + "\r\n" + cutWaypoint + "\r\n" + kMill + extra + "\r\n",
        kMillPoiLine + "8.2500000,47.5000000,\"W12;Trad;Smal;" + longText.substr(0, 40) + "\"\r\n" + kMillPoiLine, 3,
        1));
  }

  // A quote never closed runs its field to the end of the line: the first
  // line has two fields and fails, the last one field and fails; the quote
  // does not reach into the next line, which is kept.
  c.push_back(FromBytes("QuoteNeverClosed",
                        "x,\"Mill, old,x,x,x,47.5,8.25,Traditional,Small,W1\r\n" + kMill + "\r\n" +
                            "\"x,Mill,x,x,x,47.5,8.25,Traditional,Small,W1",
                        kMillPoiLine, 1, 2));

  // Only the first 4096 characters of the one line count: field 9 is cut
  // there, and the line is kept with that much of it.
  {
    TBadInput line;
    line.name = "SingleLongLine";
    line.make = [longLine](const std::string& p) { MakeLongLine(p, longLine); };
    line.pane = {1, static_cast<std::int64_t>(longLine)};
    line.output = LongLinePoi();
    line.records = 1;
    c.push_back(line);
  }

  // A folder cannot be read as a file, and a file in a missing folder cannot
  // be opened at all: EFOpenError with the path.
  c.push_back(OpenError("FolderName", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }));
  c.push_back(OpenError("PathInAMissingFolder", [](const std::string&) {}));
  return c;
}

// Where each case's file goes in the folder dir; a path in a missing folder
// for that case.
inline std::string CasePath(const std::string& dir, const TBadInput& c) {
  if (c.name == "PathInAMissingFolder") return dir + "/no such folder/GC list.db";
  return dir + "/" + c.name + ".db";
}

}  // namespace tarvik::bad_input
