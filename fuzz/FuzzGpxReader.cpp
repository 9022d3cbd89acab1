// Fuzz target: the GPX reader (TGpxCacheReader).
//
// Input: the first byte chooses the mode (bit 0) and the rest is read by it.
//
// Mode 0, any bytes as a GPX file: the second byte gives the size of the
// pieces it is fed in (1 to 64 bytes, more for a file of over 16 KB), the
// rest is the file. Properties:
//  - fed whole and fed in pieces, it gives the same lines, or the same fault
//    at the same line; so does it read in parts, each scanned on its own on
//    the guess that only the root is open where it begins, cut at every
//    waypoint's tag and at a place the second byte chooses too;
//  - every line it gives is a cache line: ten fields in double quotes, the
//    first and the last the same, the fifth "Y" or "N", ending CR LF;
//  - the reader on expat that it is checked against gives the same lines
//    whenever both take the file; for a file of ASCII bytes (1 to 127) they
//    also take and refuse the same files. (Beyond ASCII, names may differ:
//    expat takes the name characters of an older XML edition.)
//
// Mode 1, a document built from the bytes: caches whose texts (code, name,
// owner, placed_by, time, type, container, latitude, longitude) are texts of
// the input, each byte a Windows-1252 character, written as GPX 1.0 or 1.1,
// with or without prefixes, attributes in either order, in either quote,
// characters as they are, as references or in CDATA, with comments,
// processing instructions, logs and parking waypoints among them. Properties:
//  - the reader gives exactly the line each cache was built from;
//  - the same document with blanks and line breaks between its elements
//    gives the same lines;
//  - the reader on expat gives them too.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "convert/SplitCacheLine.h"
#include "formats/ExpatCacheReader.h"
#include "formats/GpxCacheReader.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik::fuzz {
namespace {

// What a reader made of a file: its lines, or its fault and the fault's line.
struct TOutcome {
  bool accepted = false;
  std::string lines;
  int fault = 0;
  long line = 0;

  bool operator==(const TOutcome& o) const {
    return accepted == o.accepted && lines == o.lines && fault == o.fault && line == o.line;
  }
};

std::string Show(const TOutcome& o) {
  return o.accepted ? "lines [" + Printable(o.lines) + "]"
                    : "fault " + std::to_string(o.fault) + " at line " + std::to_string(o.line);
}

// What read gives: the lines it adds, or the fault and line it raises.
template <typename TRead>
TOutcome Outcome(TRead read) {
  TOutcome out;
  try {
    read(out.lines);
    out.accepted = true;
  } catch (const EGpxError& e) {
    out.lines.clear();
    out.fault = static_cast<int>(e.Fault());
    out.line = e.Line();
  }
  return out;
}

template <typename TReader>
TOutcome Read(std::string_view gpx, std::size_t piece) {
  return Outcome([&](std::string& lines) {
    TReader reader("f.gpx");
    for (std::size_t at = 0; at < gpx.size(); at += piece) reader.Feed(gpx.substr(at, piece), lines);
    reader.Finish(lines);
  });
}

// The file up to the first cut fed as it comes, each stretch from a cut to
// the next a part scanned on its own.
TOutcome ReadInParts(std::string_view gpx, const std::vector<std::size_t>& cuts) {
  return Outcome([&](std::string& lines) {
    TGpxCacheReader reader("f.gpx");
    reader.Feed(gpx.substr(0, cuts.front()), lines);
    const std::string root(reader.RootName().empty() ? std::string_view("gpx") : reader.RootName());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : gpx.size();
      const std::string_view part = gpx.substr(cuts[i], end - cuts[i]);
      reader.TakePart(TGpxPart({std::vector<char>(part.begin(), part.end()), {}}, part.size(), root, "f.gpx"),
                      lines);
    }
    reader.Finish(lines);
  });
}

// The places a part may begin: each "<" of a waypoint's tag, and the one
// chosen, in order.
std::vector<std::size_t> Cuts(std::string_view gpx, std::size_t chosen) {
  std::vector<std::size_t> cuts;
  bool chosenIn = false;
  for (std::size_t at = gpx.find("wpt"); at != std::string_view::npos; at = gpx.find("wpt", at + 1)) {
    if (at == 0 || (gpx[at - 1] != '<' && gpx[at - 1] != ':')) continue;
    const std::size_t lt = gpx.rfind('<', at);
    if (!chosenIn && chosen <= lt) {
      if (chosen < lt && (cuts.empty() || cuts.back() < chosen)) cuts.push_back(chosen);
      chosenIn = true;
    }
    if (cuts.empty() || cuts.back() < lt) cuts.push_back(lt);
  }
  if (!chosenIn && (cuts.empty() || cuts.back() < chosen)) cuts.push_back(chosen);
  return cuts;
}

void CheckLines(const std::string& lines) {
  TFieldList fields;
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = lines.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos, "an unended line in [" + Printable(lines) + "]");
    const std::string_view line = std::string_view(lines).substr(at, end - at);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos, "a break inside [" + Printable(line) + "]");
    FUZZ_CHECK(line.size() >= 2 && line.front() == '"' && line.back() == '"', Printable(line));
    SplitCacheLine(line, fields);
    FUZZ_CHECK(fields.Count() == 10, std::to_string(fields.Count()) + " fields in [" + Printable(line) + "]");
    FUZZ_CHECK(fields[0] == fields[9], Printable(line));
    FUZZ_CHECK(fields[4] == "Y" || fields[4] == "N", Printable(line));
    at = end + 2;
  }
}

void FuzzFile(TFuzzInput& in) {
  const std::size_t choice = in.Byte();
  std::size_t piece = choice % 64 + 1;
  const std::string_view gpx = in.Rest();
  piece = std::max(piece, gpx.size() / 256);  // a long file in at most about 256 pieces
  const TOutcome whole = Read<TGpxCacheReader>(gpx, gpx.size() + 1);
  const TOutcome pieces = Read<TGpxCacheReader>(gpx, piece);
  FUZZ_CHECK(whole == pieces, "whole: " + Show(whole) + "; in pieces of " + std::to_string(piece) + ": " + Show(pieces));
  if (whole.accepted) CheckLines(whole.lines);
  const std::vector<std::size_t> cuts = Cuts(gpx, choice * gpx.size() / 255);
  const TOutcome parts = ReadInParts(gpx, cuts);
  FUZZ_CHECK(whole == parts, "whole: " + Show(whole) + "; in " + std::to_string(cuts.size()) + " parts: " + Show(parts));

  const TOutcome expat = Read<TExpatCacheReader>(gpx, gpx.size() + 1);
  bool ascii = true;
  for (const char c : gpx) ascii = ascii && static_cast<unsigned char>(c) - 1u < 0x7Fu;
  if (whole.accepted && expat.accepted) FUZZ_CHECK(whole.lines == expat.lines, Show(whole) + " against expat's " + Show(expat));
  if (ascii) FUZZ_CHECK(whole.accepted == expat.accepted, Show(whole) + " against expat's " + Show(expat));
}

// ----- built documents -----

struct TCache {
  std::string code, name, owner, placedBy, time, type, container, lat, lon;
  bool available = false, hasOwner = false, parking = false;
};

// A text of the input as Windows-1252 characters that XML can hold: a control
// other than tab, CR and LF becomes "?".
std::string Field(TFuzzInput& in) {
  std::string text(in.Text());
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') c = '?';
  return text;
}

// The field as the reader writes it: in double quotes, an inner one doubled,
// a CR or LF a blank.
std::string Expected(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : c == '\r' || c == '\n' ? " " : std::string(1, c);
  return out + "\"";
}

class TWriter {
 public:
  TWriter(std::uint32_t seed, std::string between) : rng_(seed), between_(std::move(between)) {}

  bool Coin() { return (rng_() & 1) != 0; }
  unsigned Pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  // A character reference to c, decimal or hexadecimal.
  std::string Reference(char32_t c) {
    return Coin() ? "&#" + std::to_string(c) + ";" : "&#x" + Hex(c) + ";";
  }

  // Character data holding the Windows-1252 text.
  std::string Content(const std::string& text) {
    const std::string utf8 = Windows1252ToUtf8(text);
    if (text.find('\r') == std::string::npos && utf8.find("]]>") == std::string::npos && Pick(4) == 0)
      return "<![CDATA[" + utf8 + "]]>";
    std::string out;
    for (const unsigned char b : text) {
      const char32_t c = Windows1252ToUnicode(b);
      switch (c) {
        case '<': out += Coin() ? "&lt;" : Reference(c); break;
        case '&': out += Coin() ? "&amp;" : Reference(c); break;
        case '>': out += Coin() ? "&gt;" : Reference(c); break;  // never "]]>"
        case '"': out += Pick(3) == 0 ? "&quot;" : "\""; break;
        case '\'': out += Pick(3) == 0 ? "&apos;" : "'"; break;
        case '\r': out += Reference(c); break;  // a literal one would join a CR LF
        default: out += Pick(4) == 0 ? Reference(c) : Windows1252ToUtf8(std::string(1, static_cast<char>(b)));
      }
    }
    return out;
  }

  // An attribute: its name, "=", its value in quotes.
  std::string Attribute(const std::string& name, const std::string& text) {
    const char quote = Coin() ? '"' : '\'';
    std::string out = name + "=" + quote;
    for (const unsigned char b : text) {
      const char32_t c = Windows1252ToUnicode(b);
      if (c == '<' || c == '&' || c == static_cast<unsigned char>(quote) || c == '\t' || c == '\r' || c == '\n')
        out += Reference(c);  // whitespace as it is would become a blank
      else
        out += Pick(4) == 0 ? Reference(c) : Windows1252ToUtf8(std::string(1, static_cast<char>(b)));
    }
    return out + quote;
  }

  // Now and then a comment or a processing instruction, then the blanks
  // between elements.
  std::string Gap() {
    std::string out;
    const unsigned r = Pick(16);
    if (r == 0) out += "<!-- a - comment <wpt> -->";
    if (r == 1) out += "<?tool data?>";
    return out + between_;
  }

  std::string Element(const std::string& name, const std::string& text) {
    return Gap() + "<" + name + ">" + Content(text) + "</" + name + ">";
  }

  std::string Document(const std::vector<TCache>& caches) {
    const bool v11 = Coin();
    const std::string gpx = Pick(3) == 0 ? "g:" : "";
    const std::string gs = std::vector<std::string>{"groundspeak:", "", "x:"}[Pick(3)];
    std::string out;
    if (Coin()) out += "<?xml version=\"1.0\" encoding=\"" + std::string(Coin() ? "UTF-8" : "utf-8") + "\"?>" + between_;
    out += "<" + gpx + "gpx version=\"1." + (v11 ? "1" : "0") + "\" xmlns" + (gpx.empty() ? "" : ":g") +
           "=\"http://www.topografix.com/GPX/1/" + (v11 ? "1" : "0") + "\">";
    out += Element(gpx + "name", "query");
    for (const TCache& c : caches) {
      std::string attributes = Attribute("lat", c.lat) + " " + Attribute("lon", c.lon);
      if (Coin()) attributes = Attribute("lon", c.lon) + between_ + " " + Attribute("lat", c.lat);
      out += Gap() + "<" + gpx + "wpt " + attributes + ">";
      std::string inner[2] = {Element(gpx + "time", c.time), Element(gpx + "name", c.code)};
      if (Coin()) std::swap(inner[0], inner[1]);
      out += inner[0] + inner[1] + Element(gpx + "sym", "Geocache");
      if (!c.parking) {
        if (v11) out += Gap() + "<" + gpx + "extensions>";
        out += Gap() + "<" + gs + "cache id=\"1\" " + Attribute("available", c.available ? "True" : "False") + ">";
        std::vector<std::string> fields = {Element(gs + "name", c.name), Element(gs + "placed_by", c.placedBy),
                                           Element(gs + "type", c.type), Element(gs + "container", c.container)};
        if (c.hasOwner) fields.push_back(Element(gs + "owner", c.owner));
        // A log's type and name are not the cache's.
        fields.push_back(Gap() + "<" + gs + "logs>" + Gap() + "<" + gs + "log>" + Element(gs + "type", "Found it") +
                         Element(gs + "name", "log") + Gap() + "</" + gs + "log>" + Gap() + "</" + gs + "logs>");
        for (std::size_t i = fields.size(); i > 1; --i) std::swap(fields[i - 1], fields[Pick(static_cast<unsigned>(i))]);
        for (const std::string& f : fields) out += f;
        out += Gap() + "</" + gs + "cache>";
        if (v11) out += Gap() + "</" + gpx + "extensions>";
      }
      out += Gap() + "</" + gpx + "wpt>";
    }
    return out + Gap() + "</" + gpx + "gpx>" + between_;
  }

 private:
  static std::string Hex(char32_t c) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    do out.insert(out.begin(), digits[c % 16]), c /= 16;
    while (c != 0);
    return out;
  }

  std::mt19937 rng_;
  std::string between_;
};

void FuzzBuilt(TFuzzInput& in) {
  std::uint32_t seed = in.Byte();
  seed |= static_cast<std::uint32_t>(in.Byte()) << 8;
  std::vector<TCache> caches;
  std::string expected;
  while (!in.Empty() && caches.size() < 16) {
    TCache c;
    const std::uint8_t flags = in.Byte();
    c.available = flags & 1, c.hasOwner = flags & 2, c.parking = (flags & 0x1C) == 0x1C;
    c.code = Field(in), c.name = Field(in), c.owner = Field(in), c.placedBy = Field(in), c.time = Field(in);
    c.type = Field(in), c.container = Field(in), c.lat = Field(in), c.lon = Field(in);
    caches.push_back(c);
    if (c.parking) continue;
    const std::string owner = c.hasOwner && !c.owner.empty() ? c.owner : c.placedBy;
    expected += Expected(c.code) + "," + Expected(c.name) + "," + Expected(owner) + "," +
                Expected(c.time.substr(0, c.time.find('T'))) + "," + (c.available ? "\"Y\"," : "\"N\",") +
                Expected(c.lat) + "," + Expected(c.lon) + "," + Expected(c.type) + "," + Expected(c.container) + "," +
                Expected(c.code) + "\r\n";
  }
  // The same choices for both documents: only the blanks differ.
  const std::string compact = TWriter(seed, "").Document(caches);
  const std::string spaced = TWriter(seed, seed & 0x100 ? "\r\n  " : "\n\t ").Document(caches);
  for (const std::string* gpx : {&compact, &spaced}) {
    const TOutcome got = Read<TGpxCacheReader>(*gpx, gpx->size() + 1);
    FUZZ_CHECK(got.accepted && got.lines == expected,
               "document [" + Printable(*gpx) + "] gave " + Show(got) + ", not [" + Printable(expected) + "]");
    const TOutcome expat = Read<TExpatCacheReader>(*gpx, gpx->size() + 1);
    FUZZ_CHECK(expat == got, "expat gave " + Show(expat) + " for [" + Printable(*gpx) + "]");
  }
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  if (in.Byte() & 1)
    FuzzBuilt(in);
  else
    FuzzFile(in);
}

}  // namespace tarvik::fuzz
