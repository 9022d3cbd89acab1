// Fuzz target: the GPX reader (TGpxCacheReader).
//
// Input: the first byte chooses the mode (bit 0), the rest is read by it.
//
// Mode 0, any bytes as a GPX file: the second byte chooses the sizes of the
// pieces the file is fed in (drawn from 0 to a most of 1 to 64 bytes, more
// for a long file; an empty piece is fed too), the rest is the file.
// Properties:
//  - fed whole (CacheListFromGpx) and fed in those pieces, it gives the same
//    lines, or the same fault at the same line, a line the file has;
//  - every line is sixteen fields, each in double quotes with an inner one
//    doubled, separated by commas, and CR LF: written again from its fields
//    it is the same bytes; field 0 equals field 9, field 10 is "Cache" or
//    "Waypoint", the fields that kind of line leaves fixed or empty are so;
//    no field is longer than kFieldLimit; LineCount() counts the lines.
//
// Mode 1, a document built from the bytes: waypoints, caches and others,
// whose texts are texts of the input (each byte a Windows-1252 character),
// written as GPX 1.0 or 1.1 in one of the encodings the reader takes, with
// or without prefixes, attributes in either order and quote, characters as
// they are, as references or in CDATA, comments and processing instructions
// between elements and inside texts, logs whose type and name are not the
// cache's, status attributes and a "Geocache Found" sym in any case, GSAK
// extensions, pocket-query waypoints ("Waypoint|Parking Area"), controls as
// they are and texts longer than kFieldLimit. The input layout is at
// FuzzBuilt. Properties:
//  - the reader gives exactly the lines the document was built from, worked
//    out from its texts by the rules GpxCacheReader.h gives;
//  - so does the same document with blanks and line breaks between its
//    elements, fed whole and fed in pieces.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/GpxLineFields.h"
#include "convert/SplitCacheLine.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "inputs/GpxCacheReader.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "tests/support/GpxLines.h"

namespace tarvik::fuzz {
namespace {

using testing_support::CacheListFromGpx;

constexpr std::size_t kLimit = TGpxCacheReader::kFieldLimit;

// A small generator of choices (splitmix64): the same everywhere, and cheap.
class TChoices {
 public:
  explicit TChoices(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// What the reader made of a file: its lines, or its fault and the fault's line.
struct TOutcome {
  bool accepted = false;
  std::string lines;
  std::size_t count = 0;  // LineCount() at the end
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

template <typename TRead>
TOutcome Outcome(TRead read) {
  TOutcome out;
  try {
    out.count = read(out.lines);
    out.accepted = true;
  } catch (const EGpxError& e) {
    out.lines.clear();
    out.fault = static_cast<int>(e.Fault());
    out.line = e.Line();
  }
  return out;
}

TOutcome ReadWhole(std::string_view gpx) {
  return Outcome([&](std::string& lines) {
    lines = CacheListFromGpx(gpx, "f.gpx");
    return std::size_t{0};
  });
}

// The file fed in pieces of 0 to most bytes, their sizes drawn from seed.
TOutcome ReadInPieces(std::string_view gpx, std::uint32_t seed, std::size_t most) {
  return Outcome([&](std::string& lines) {
    TChoices rng(seed);
    TGpxCacheReader reader("f.gpx");
    for (std::size_t at = 0; at < gpx.size();) {
      const std::size_t n = std::min<std::size_t>(rng() % (most + 1), gpx.size() - at);
      reader.Feed(gpx.substr(at, n), lines);
      at += n;
    }
    reader.Finish(lines);
    return reader.LineCount();
  });
}

// The field in double quotes, an inner one doubled.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Checks the form of every line; gives how many there are.
std::size_t CheckLines(const std::string& lines) {
  TFieldList fields;
  std::size_t count = 0;
  for (std::size_t at = 0; at < lines.size(); ++count) {
    const std::size_t end = lines.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos, "an unended line in [" + Printable(lines) + "]");
    const std::string_view line = std::string_view(lines).substr(at, end - at);
    at = end + 2;
    SplitCacheLine(line, fields);
    FUZZ_CHECK(fields.Count() == kGpxLineFieldCount,
               std::to_string(fields.Count()) + " fields in [" + Printable(line) + "]");
    std::string again;
    for (int i = 0; i < fields.Count(); ++i) {
      again += (i > 0 ? "," : "") + Quoted(fields[i]);
      FUZZ_CHECK(fields[i].size() <= kLimit, "field " + std::to_string(i) + " of " + std::to_string(fields[i].size()) +
                                                 " bytes in [" + Printable(line) + "]");
      FUZZ_CHECK(fields[i].find_first_of("\r\n") == std::string_view::npos, "a break in [" + Printable(line) + "]");
    }
    FUZZ_CHECK(again == line, "not sixteen quoted fields: [" + Printable(line) + "]");
    FUZZ_CHECK(fields[0] == fields[9], Printable(line));
    const std::string_view kind = fields[gpx_field::kKind], status = fields[gpx_field::kStatus];
    if (kind == kCacheKind) {
      FUZZ_CHECK(fields[4] == "Y" || fields[4] == "N", Printable(line));
      FUZZ_CHECK(status == kAvailableStatus || status == kDisabledStatus || status == kArchivedStatus, Printable(line));
      FUZZ_CHECK(fields[4] == "N" || status != kDisabledStatus, Printable(line));
      FUZZ_CHECK(fields[gpx_field::kFound].empty() || fields[gpx_field::kFound] == kFoundMark, Printable(line));
      FUZZ_CHECK(fields[gpx_field::kParent].empty(), Printable(line));
    } else {
      FUZZ_CHECK(kind == kWaypointKind, "kind [" + Printable(kind) + "] in [" + Printable(line) + "]");
      FUZZ_CHECK(fields[4] == "Y" && !fields[gpx_field::kType].empty(), Printable(line));
      for (const int empty : {2, 8, 11, 12, 13, 14}) FUZZ_CHECK(fields[empty].empty(), Printable(line));
    }
  }
  return count;
}

void FuzzFile(TFuzzInput& in) {
  const std::uint32_t seed = in.Byte();
  std::size_t most = seed % 64 + 1;
  const std::string_view gpx = in.Rest();
  most = std::max(most, gpx.size() / 64);  // a long file in about 128 pieces
  const TOutcome whole = ReadWhole(gpx);
  const TOutcome pieces = ReadInPieces(gpx, seed, most);
  FUZZ_CHECK(whole == pieces, "whole: " + Show(whole) + "; in pieces (" + std::to_string(seed) + ", " +
                                  std::to_string(most) + "): " + Show(pieces));
  if (whole.accepted) {
    const std::size_t count = CheckLines(whole.lines);
    FUZZ_CHECK(pieces.count == count, std::to_string(pieces.count) + " counted, " + std::to_string(count) + " lines");
  } else {
    // Each line break has a CR or LF byte, also in UTF-16.
    const long breaks =
        static_cast<long>(std::count(gpx.begin(), gpx.end(), '\n') + std::count(gpx.begin(), gpx.end(), '\r'));
    FUZZ_CHECK(whole.line >= 1 && whole.line <= breaks + 1,
               Show(whole) + " in a file of at most " + std::to_string(breaks + 1) + " lines");
  }
}

// ----- built documents -----

enum class TEncoding { Utf8, Utf8Bom, Utf8Bare, Windows1252, Latin1, Ascii, Utf16Le, Utf16Be };

bool IsUtf16(TEncoding e) { return e == TEncoding::Utf16Le || e == TEncoding::Utf16Be; }

// The texts of one waypoint, by index in the input.
enum TText : int {
  kCode,
  kName,
  kOwner,
  kPlacedBy,
  kTime,
  kType,
  kContainer,
  kLat,
  kLon,
  kDifficulty,
  kTerrain,
  kDesc,
  kSym,
  kWptType,
  kUserFound,
  kParent,
  kTextCount
};

// Status attribute values, chosen by three bits; "absent" writes none.
const char* const kStatusValues[8] = {nullptr, "true", "false", "", " true", "True", "yes", "1"};

struct TPoint {
  bool cache = false, hasOwner = false, gsak = false;
  std::optional<std::string> available, archived;  // the attributes' values
  std::string text[kTextCount];                    // Windows-1252
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A word with the case of its letters drawn.
std::string AnyCase(std::string_view word, TChoices& rng) {
  std::string out(word);
  for (char& c : out)
    if (rng() & 1) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : Lower(c);
  return out;
}

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The length of a Windows-1252 byte's UTF-8 form.
std::size_t Utf8Length(char b) {
  const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(b));
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// A text as the reader holds it: its beginning that fits kFieldLimit bytes
// of UTF-8, cut where a character ends, each control a blank.
std::string Held(const std::string& text) {
  std::string out;
  std::size_t utf8 = 0;
  for (const char c : text) {
    utf8 += Utf8Length(c);
    if (utf8 > kLimit) break;
    out += IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
  }
  return out;
}

// A field as a line holds it: in double quotes, an inner one doubled, a CR
// or LF a blank.
std::string Field(std::string_view held) {
  std::string out = "\"";
  for (const char c : held) out += c == '"' ? std::string("\"\"") : c == '\r' || c == '\n' ? " " : std::string(1, c);
  return out + "\"";
}

std::string Line(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i > 0 ? "," : "") + Field(fields[i]);
  return out + "\r\n";
}

// The line a point gives, by the reader's documented rules.
std::string ExpectedLine(const TPoint& p) {
  std::string t[kTextCount];
  for (int i = 0; i < kTextCount; ++i) t[i] = Held(p.text[i]);
  const std::string date = t[kTime].substr(0, t[kTime].find('T'));
  if (p.cache) {
    const bool available = p.available && SameIgnoringCase(*p.available, "true");
    const std::string status(p.archived && SameIgnoringCase(*p.archived, "true") ? kArchivedStatus
                             : p.available && !available                         ? kDisabledStatus
                                                                                 : kAvailableStatus);
    const bool found = SameIgnoringCase(t[kSym], "Geocache Found") || (p.gsak && !t[kUserFound].empty());
    const std::string owner = p.hasOwner && !t[kOwner].empty() ? t[kOwner] : t[kPlacedBy];
    return Line({t[kCode], t[kName], owner, date, available ? "Y" : "N", t[kLat], t[kLon], t[kType], t[kContainer],
                 t[kCode], std::string(kCacheKind), status, found ? std::string(kFoundMark) : "", t[kDifficulty],
                 t[kTerrain], ""});
  }
  const std::string& wptType = t[kWptType];
  const std::size_t bar = wptType.find('|');
  std::string type = bar != std::string::npos ? wptType.substr(bar + 1) : !t[kSym].empty() ? t[kSym] : wptType;
  if (type.empty()) type = kWaypointKind;
  std::string parent = p.gsak ? t[kParent] : "";
  // "GC" and the code after its first two characters (a Windows-1252 byte is a character).
  if (parent.empty() && bar != std::string::npos && wptType.substr(0, bar) == "Waypoint" && t[kCode].size() > 2)
    parent = "GC" + t[kCode].substr(2);
  return Line({t[kCode], t[kDesc].empty() ? t[kCode] : t[kDesc], "", date, "Y", t[kLat], t[kLon], type, "", t[kCode],
               std::string(kWaypointKind), "", "", "", "", parent});
}

// The UTF-8 bytes of one code point.
std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

// Calls take with each code point of well-formed UTF-8.
template <typename TTake>
void ForEachCodePoint(std::string_view utf8, TTake take) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    take(c);
    i += static_cast<std::size_t>(n);
  }
}

class TWriter {
 public:
  TWriter(std::uint32_t seed, std::string between, TEncoding encoding, bool bom)
      : rng_(seed), between_(std::move(between)), encoding_(encoding), bom_(bom && IsUtf16(encoding)) {}

  // The document's bytes in its encoding.
  std::string Document(const std::vector<TPoint>& points) {
    const bool v11 = Coin();
    gpx_ = Pick(3) == 0 ? "g:" : "";
    gs_ = std::vector<std::string>{"groundspeak:", "", "x:"}[Pick(3)];
    gsak_ = Coin() ? "gsak:" : "";
    std::string out = Declaration() + Gap();
    out += "<" + gpx_ + "gpx version=\"1." + (v11 ? "1" : "0") + "\" creator=\"fuzz\" xmlns" +
           (gpx_.empty() ? "" : ":g") + "=\"http://www.topografix.com/GPX/1/" + (v11 ? "1" : "0") + "\">";
    if (v11)
      out += Gap() + "<" + gpx_ + "metadata>" + Element(gpx_ + "name", "query") + Element(gpx_ + "time", "2024") +
             Gap() + "</" + gpx_ + "metadata>";
    else
      out += Element(gpx_ + "name", "query") + Element(gpx_ + "desc", "x");
    for (const TPoint& p : points) out += Waypoint(p, v11);
    if (Pick(4) == 0)
      out += Gap() + "<" + gpx_ + "trk>" + Element(gpx_ + "name", "track") + "<" + gpx_ + "trkseg><" + gpx_ +
             "trkpt lat=\"1\" lon=\"2\">" + Element(gpx_ + "time", "T") + "</" + gpx_ + "trkpt></" + gpx_ +
             "trkseg></" + gpx_ + "trk>";
    out += Gap() + "</" + gpx_ + "gpx>" + Gap();
    return Encoded(out);
  }

 private:
  bool Coin() { return (rng_() & 1) != 0; }
  unsigned Pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  template <typename T>
  void Shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[Pick(static_cast<unsigned>(i))]);
  }

  // Whether the encoding holds c as it is.
  bool Holds(char32_t c) const {
    switch (encoding_) {
      case TEncoding::Latin1:
        return c <= 0xFF;
      case TEncoding::Ascii:
        return c < 0x80;
      default:
        return true;  // every character here is a Windows-1252 one
    }
  }

  std::string Declaration() {
    const auto any = [&](const char* name) { return AnyCase(name, rng_); };
    std::string name;
    switch (encoding_) {
      case TEncoding::Utf8:
      case TEncoding::Utf8Bom:
        name = Pick(3) == 0 ? "" : any("utf-8");
        break;
      case TEncoding::Utf8Bare:
        return "";
      case TEncoding::Windows1252:
        name = any("windows-1252");
        break;
      case TEncoding::Latin1:
        name = any("iso-8859-1");
        break;
      case TEncoding::Ascii:
        name = any("us-ascii");
        break;
      case TEncoding::Utf16Le:
      case TEncoding::Utf16Be:
        if (bom_ && Coin()) return "";
        name = any("utf-16");
    }
    const char q = Coin() ? '"' : '\'';
    return std::string("<?xml version=") + q + "1.0" + q +
           (name.empty() ? "" : std::string(" encoding=") + q + name + q) +
           (Pick(3) == 0 ? " standalone=\"yes\"" : "") + "?>" + between_;
  }

  // The UTF-8 document in the encoding's bytes.
  std::string Encoded(const std::string& utf8) {
    std::string out;
    switch (encoding_) {
      case TEncoding::Utf8:
        return utf8;
      case TEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + utf8;
      case TEncoding::Utf8Bare:
        return utf8;
      case TEncoding::Windows1252:
        Utf8ToWindows1252Exactly(utf8, out);
        return out;
      case TEncoding::Latin1:
      case TEncoding::Ascii:
        out.reserve(utf8.size());
        ForEachCodePoint(utf8, [&](char32_t c) { out += static_cast<char>(c); });
        return out;
      case TEncoding::Utf16Le:
      case TEncoding::Utf16Be: {
        const bool le = encoding_ == TEncoding::Utf16Le;
        const auto unit = [&](char32_t u) {
          const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
          out += le ? lo : hi;
          out += le ? hi : lo;
        };
        out.reserve(2 * utf8.size() + 2);
        if (bom_) unit(0xFEFF);
        ForEachCodePoint(utf8, unit);  // all in the basic plane
        return out;
      }
    }
    return out;
  }

  // A character reference to c, decimal or hexadecimal.
  std::string Reference(char32_t c) {
    if (Coin()) return "&#" + std::to_string(c) + ";";
    static const char digits[] = "0123456789abcdefABCDEF";
    std::string hex;
    do hex.insert(hex.begin(), digits[c % 16 + (c % 16 > 9 && Coin() ? 6 : 0)]), c /= 16;
    while (c != 0);
    return (Coin() ? "&#x" : "&#x0") + hex + ";";
  }

  // A comment or a processing instruction.
  std::string Aside() { return Coin() ? "<!-- a - comment <wpt> -->" : "<?tool <name>x</name>?>"; }

  // Now and then an aside, then the blanks between elements.
  std::string Gap() { return (Pick(12) == 0 ? Aside() : "") + between_; }

  // One character of content, written so that it reads back as it is.
  std::string ContentChar(unsigned char b) {
    const char32_t c = Windows1252ToUnicode(b);
    if (IsControl(b)) return std::string(1, static_cast<char>(b));  // a reference to it is not XML
    switch (c) {
      case '<':
        return Coin() ? "&lt;" : Reference(c);
      case '&':
        return Coin() ? "&amp;" : Reference(c);
      case '>':
        return Coin() ? "&gt;" : Reference(c);  // never "]]>"
      case '"':
        return Pick(3) == 0 ? "&quot;" : "\"";
      case '\'':
        return Pick(3) == 0 ? "&apos;" : "'";
      case '\r':
        return Reference(c);  // a literal one would join a CR LF
      default:
        return !Holds(c) || Pick(4) == 0 ? Reference(c) : Utf8(c);
    }
  }

  // Whether text can be a CDATA section.
  bool CdataTakes(std::string_view text) const {
    if (text.find('\r') != std::string_view::npos || text.find("]]>") != std::string_view::npos) return false;
    return std::all_of(text.begin(), text.end(),
                       [&](char b) { return Holds(Windows1252ToUnicode(static_cast<unsigned char>(b))); });
  }

  // Character data holding the Windows-1252 text: stretches of characters
  // and CDATA sections, asides between them.
  std::string Content(std::string_view text) {
    std::string out;
    while (!text.empty()) {
      const std::size_t n = Pick(3) == 0 ? text.size() : std::min<std::size_t>(text.size(), 1 + Pick(16));
      const std::string_view stretch = text.substr(0, n);
      text.remove_prefix(n);
      if (Pick(5) == 0 && CdataTakes(stretch)) {
        out += "<![CDATA[" + Windows1252ToUtf8(stretch) + "]]>";
      } else {
        for (const char b : stretch) out += ContentChar(static_cast<unsigned char>(b));
      }
      if (!text.empty() && Pick(8) == 0) out += Aside();
    }
    return out;
  }

  // An attribute: its name, "=", its value in quotes.
  std::string Attribute(const std::string& name, std::string_view text) {
    const char quote = Coin() ? '"' : '\'';
    std::string out = name + (Pick(4) == 0 ? " = " : "=") + quote;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      const char32_t c = Windows1252ToUnicode(b);
      if (IsControl(b))
        out += ch;
      else if (c == '<' || c == '&' || c == static_cast<unsigned char>(quote) || c == '\t' || c == '\r' || c == '\n')
        out += c == '&' && Coin()   ? "&amp;"
               : c == '<' && Coin() ? "&lt;"
                                    : Reference(c);  // whitespace would be a blank
      else
        out += !Holds(c) || Pick(4) == 0 ? Reference(c) : Utf8(c);
    }
    return out + quote;
  }

  // An element holding text; an empty one may be left out or written empty.
  std::string Element(const std::string& name, std::string_view text) {
    std::string out = Gap();
    if (!text.empty()) return out + "<" + name + ">" + Content(text) + "</" + name + ">";
    switch (Pick(3)) {
      case 0:
        return out;
      case 1:
        return out + "<" + name + "/>";
      default:
        return out + "<" + name + "></" + name + ">";
    }
  }

  std::string Cache(const TPoint& p) {
    std::vector<std::string> attributes = {"id=\"" + std::to_string(Pick(100000)) + "\""};
    if (p.available) attributes.push_back(Attribute("available", *p.available));
    if (p.archived) attributes.push_back(Attribute("archived", *p.archived));
    if (!gs_.empty())
      attributes.push_back("xmlns:" + gs_.substr(0, gs_.size() - 1) + "=\"http://www.groundspeak.com/cache/1/0/1\"");
    Shuffle(attributes);
    std::string out = Gap() + "<" + gs_ + "cache";
    for (const std::string& a : attributes) out += " " + a;
    out += ">";
    std::vector<std::string> children = {
        Element(gs_ + "name", p.text[kName]), Element(gs_ + "placed_by", p.text[kPlacedBy]),
        Element(gs_ + "type", p.text[kType]), Element(gs_ + "container", p.text[kContainer]),
        Element(gs_ + "difficulty", p.text[kDifficulty]), Element(gs_ + "terrain", p.text[kTerrain]),
        // A log's type, name and owner are not the cache's.
        Gap() + "<" + gs_ + "logs>" + Gap() + "<" + gs_ + "log id=\"7\">" + Element(gs_ + "type", "Found it") +
            Element(gs_ + "name", "log") + Element(gs_ + "owner", "finder") + Element(gs_ + "difficulty", "5") + Gap() +
            "</" + gs_ + "log>" + Gap() + "</" + gs_ + "logs>",
        Gap() + "<" + gs_ + "travelbugs/>"};
    if (p.hasOwner)
      children.push_back(Gap() + "<" + gs_ + "owner id=\"3\">" + Content(p.text[kOwner]) + "</" + gs_ + "owner>");
    Shuffle(children);
    for (const std::string& c : children) out += c;
    return out + Gap() + "</" + gs_ + "cache>";
  }

  std::string Gsak(const TPoint& p) {
    std::vector<std::string> children = {Element(gsak_ + "UserFound", p.text[kUserFound]),
                                         Element(gsak_ + "Parent", p.text[kParent]), Element(gsak_ + "Code", "x")};
    Shuffle(children);
    std::string out = Gap() + "<" + gsak_ + "wptExtension>";
    for (const std::string& c : children) out += c;
    return out + Gap() + "</" + gsak_ + "wptExtension>";
  }

  std::string Waypoint(const TPoint& p, bool v11) {
    std::vector<std::string> attributes = {Attribute("lat", p.text[kLat]), Attribute("lon", p.text[kLon])};
    Shuffle(attributes);
    std::string out = Gap() + "<" + gpx_ + "wpt " + attributes[0] + between_ + " " + attributes[1] + ">";
    std::vector<std::string> children = {
        Element(gpx_ + "time", p.text[kTime]),        Element(gpx_ + "name", p.text[kCode]),
        Element(gpx_ + "desc", p.text[kDesc]),        Element(gpx_ + "cmt", "a comment"),
        Element(gpx_ + "sym", p.text[kSym]),          Element(gpx_ + "type", p.text[kWptType]),
        Element(gpx_ + "url", "https://example.org/")};
    std::vector<std::string> extensions;
    if (p.cache) extensions.push_back(Cache(p));
    if (p.gsak) extensions.push_back(Gsak(p));
    Shuffle(extensions);
    if (v11 && !extensions.empty()) {
      std::string block = Gap() + "<" + gpx_ + "extensions>";
      for (const std::string& e : extensions) block += e;
      children.push_back(block + Gap() + "</" + gpx_ + "extensions>");
    } else {
      for (const std::string& e : extensions) children.push_back(e);
    }
    Shuffle(children);
    for (const std::string& c : children) out += c;
    return out + Gap() + "</" + gpx_ + "wpt>";
  }

  TChoices rng_;
  std::string between_;
  TEncoding encoding_;
  bool bom_;  // a byte-order mark before UTF-16
  std::string gpx_, gs_, gsak_;
};

// The input after the mode byte: two bytes of seed (the writer's choices),
// a byte of options (bits 0-2 the encoding, TEncoding's order; bit 3 a
// byte-order mark for UTF-16), then up to 16 waypoints, each two flag bytes and its 16 texts
// (a length byte, the bytes) in TText's order:
//  flags A: bit 0 a cache; bits 1-3 and 4-6 the available and archived
//           attributes (kStatusValues, their letters in any case); bit 7 the
//           sym "Geocache Found" in any case instead of the text
//  flags B: bit 0 an owner element; bit 1 a GSAK extension; bits 2-5 n: text
//           n - 1 repeated past kFieldLimit; bits 6-7 the wpt type: the
//           text, "Waypoint|" and the text, "Waypoint|Parking Area",
//           "Geocache|" and the text
void FuzzBuilt(TFuzzInput& in) {
  std::uint32_t seed = in.Byte();
  seed |= static_cast<std::uint32_t>(in.Byte()) << 8;
  const std::uint8_t options = in.Byte();
  const auto encoding = static_cast<TEncoding>(options & 7);
  TChoices cases(seed ^ 0x5EED);
  std::vector<TPoint> points;
  std::string expected;
  int longTexts = 0;
  while (!in.Empty() && points.size() < 16) {
    TPoint p;
    const std::uint8_t a = in.Byte(), b = in.Byte();
    p.cache = a & 1;
    const auto status = [&](int bits) -> std::optional<std::string> {
      const char* value = kStatusValues[bits & 7];
      if (!value) return std::nullopt;
      return AnyCase(value, cases);
    };
    p.available = status(a >> 1);
    p.archived = status(a >> 4);
    p.hasOwner = b & 1, p.gsak = b & 2;
    for (std::string& text : p.text) {
      text = in.Text();
      for (char& c : text)  // UTF-16 goes to the parser unfiltered: no controls there
        if (IsUtf16(encoding) && IsControl(static_cast<unsigned char>(c))) c = '?';
    }
    if (a & 0x80) p.text[kSym] = AnyCase("Geocache Found", cases);
    switch (b >> 6) {
      case 1:
        p.text[kWptType] = "Waypoint|" + p.text[kWptType];
        break;
      case 2:
        p.text[kWptType] = "Waypoint|Parking Area";
        break;
      case 3:
        p.text[kWptType] = "Geocache|" + p.text[kWptType];
        break;
    }
    // At most two long texts in a document, which keeps it small.
    if (const int longText = (b >> 2) & 0x0F; longText > 0 && !p.text[longText - 1].empty() && longTexts < 2) {
      ++longTexts;
      std::string& text = p.text[longText - 1];
      const std::string once = text;
      std::size_t utf8 = 0;
      for (const char c : once) utf8 += Utf8Length(c);
      for (std::size_t length = utf8; length <= kLimit + 16; length += utf8) text += once;
    }
    points.push_back(p);
    expected += ExpectedLine(p);
  }
  // The same choices for all documents: only the blanks differ.
  const bool bom = options & 8;
  const std::string compact = TWriter(seed, "", encoding, bom).Document(points);
  const std::string spaced = TWriter(seed, seed & 0x100 ? "\r\n  " : "\n\t ", encoding, bom).Document(points);
  const auto check = [&](const std::string& gpx, const TOutcome& got, const char* how) {
    FUZZ_CHECK(got.accepted && got.lines == expected, std::string("document [") + Printable(gpx) + "] " + how +
                                                          " gave " + Show(got) + ", not [" + Printable(expected) + "]");
  };
  check(compact, ReadWhole(compact), "whole");
  check(spaced, ReadWhole(spaced), "whole");
  const TOutcome pieces = ReadInPieces(spaced, seed, std::max<std::size_t>(1 + seed % 61, spaced.size() / 256));
  check(spaced, pieces, "in pieces");
  FUZZ_CHECK(pieces.count == points.size(), std::to_string(pieces.count) + " counted");
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  if (in.Byte() & 1)
    FuzzBuilt(in);
  else
    FuzzFile(in);
}

}  // namespace tarvik::fuzz
