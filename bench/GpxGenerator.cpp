#include "bench/GpxGenerator.h"

#include <iterator>

#include "platform/Wide128.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// UTF-8 words; the last ones have letters outside Windows-1252.
const char* const kWords[] = {
    "Old",
    "Mill",
    "Bridge",
    "Forest",
    "View",
    "Lake",
    "Church",
    "Tower",
    "Stone",
    "River",
    "Castle",
    "Hidden",
    "Treasure",
    "Path",
    "Hill",
    "Garden",
    "Wald",
    "Blick",
    "Weiher",
    "Burg",
    "M\xC3\xBChle",
    "Br\xC3\xBC"
    "cke",
    "Sch\xC3\xB6nau",
    "Caf\xC3\xA9",
    "\xE2\x82\xAC"
    "5",
    "\xE6\x9D\xB1\xE4\xBA\xAC",
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
};
const char* const kOwners[] = {"fox_hunter", "TeamBlue", "geo-pirat", "Waldgeist", "M\xC3\xBCller", "hikerjoe"};
const char* const kTypes[] = {"Traditional Cache", "Traditional Cache", "Traditional Cache", "Multi-cache",
                              "Unknown Cache",     "Virtual Cache",     "Webcam Cache",      "Event Cache",
                              "Letterbox Hybrid",  "Earthcache"};
const char* const kSizes[] = {"Regular", "Micro", "Small", "Large", "Other", "Virtual", "Not chosen"};

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

TGpxGenerator::TGpxGenerator(std::uint64_t seed) : state_(seed) {}

// splitmix64: the same numbers everywhere.
std::uint64_t TGpxGenerator::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t TGpxGenerator::Below(std::uint64_t n) { return MultiplyWide(Next(), n).high; }

std::string TGpxGenerator::Coordinate(int degrees) {
  std::string out = Below(4) == 0 ? "-" : "";
  out += std::to_string(Below(static_cast<std::uint64_t>(degrees)));
  out += '.';
  const int decimals = 4 + static_cast<int>(Below(3));
  for (int i = 0; i < decimals; ++i) out += static_cast<char>('0' + Below(10));
  return out;
}

std::string TGpxGenerator::Head() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<gpx xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\" creator=\"Pocket Query\" "
         "xmlns=\"http://www.topografix.com/GPX/1/0\">\r\n"
         "  <name>Pocket Query</name>\r\n  <time>2024-03-01T10:11:12Z</time>\r\n";
}

std::string TGpxGenerator::Tail() { return "</gpx>\r\n"; }

void TGpxGenerator::AppendCache(std::string& gpx, std::string& list) {
  ++count_;
  static const char kCode[] = "0123456789ABCDEFGHJKMNPQRTVWXYZ";
  std::string code = "GC";
  for (int i = 0; i < 5; ++i) code += kCode[Below(sizeof kCode - 1)];
  std::string name;
  const int words = 2 + static_cast<int>(Below(4));
  for (int i = 0; i < words; ++i) {
    if (i > 0) name += Below(6) == 0 ? ", " : " ";
    const bool quoted = Below(20) == 0;
    if (quoted) name += '"';
    name += kWords[Below(std::size(kWords))];
    if (quoted) name += '"';
  }
  const std::string owner = kOwners[Below(std::size(kOwners))];
  const std::string type = kTypes[Below(std::size(kTypes))];
  const std::string size = kSizes[Below(std::size(kSizes))];
  const bool available = Below(10) != 0;
  const std::string lat = Coordinate(90), lon = Coordinate(180);
  const std::uint64_t month = 1 + Below(12), day = 1 + Below(28);
  std::string date = std::to_string(2000 + Below(25)) + (month < 10 ? "-0" : "-") + std::to_string(month) +
                     (day < 10 ? "-0" : "-") + std::to_string(day);

  const std::string n = Escaped(name), o = Escaped(owner), t = Escaped(type);
  gpx += "  <wpt lat=\"" + lat + "\" lon=\"" + lon + "\">\r\n";
  gpx += "    <time>" + date + "T07:00:00Z</time>\r\n";
  gpx += "    <name>" + code + "</name>\r\n";
  gpx += "    <desc>" + n + " by " + o + ", " + t + " (2/1.5)</desc>\r\n";
  gpx += "    <url>https://example.org/geocache/" + code + "</url>\r\n";
  gpx += "    <urlname>" + n + "</urlname>\r\n";
  gpx += "    <sym>Geocache</sym>\r\n";
  gpx += "    <type>Geocache|" + t + "</type>\r\n";
  gpx += "    <groundspeak:cache id=\"" + std::to_string(count_) + "\" available=\"" + (available ? "True" : "False") +
         "\" archived=\"False\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\r\n";
  gpx += "      <groundspeak:name>" + n + "</groundspeak:name>\r\n";
  gpx += "      <groundspeak:placed_by>" + o + "</groundspeak:placed_by>\r\n";
  gpx += "      <groundspeak:owner id=\"" + std::to_string(Below(100000)) + "\">" + o + "</groundspeak:owner>\r\n";
  gpx += "      <groundspeak:type>" + t + "</groundspeak:type>\r\n";
  gpx += "      <groundspeak:container>" + size + "</groundspeak:container>\r\n";
  gpx +=
      "      <groundspeak:attributes>\r\n"
      "        <groundspeak:attribute id=\"24\" inc=\"1\">Wheelchair accessible</groundspeak:attribute>\r\n"
      "        <groundspeak:attribute id=\"8\" inc=\"0\">Scenic view</groundspeak:attribute>\r\n"
      "      </groundspeak:attributes>\r\n"
      "      <groundspeak:difficulty>2</groundspeak:difficulty>\r\n"
      "      <groundspeak:terrain>1.5</groundspeak:terrain>\r\n"
      "      <groundspeak:country>Switzerland</groundspeak:country>\r\n"
      "      <groundspeak:state>Z\xC3\xBCrich</groundspeak:state>\r\n"
      "      <groundspeak:short_description html=\"True\">A short walk &amp; a nice view over the "
      "lake.</groundspeak:short_description>\r\n"
      "      <groundspeak:long_description html=\"True\">&lt;p&gt;Park at the &lt;b&gt;church&lt;/b&gt;, "
      "then walk 300 m north along the old path until you reach the bench.&lt;/p&gt;\r\n"
      "&lt;p&gt;The cache is a small box under the roots of the big beech. Please put it back as you "
      "found it; bring a pen, there is none inside. &quot;Quotes&quot;, commas, and \xC3\xBCmlauts "
      "are fine.&lt;/p&gt;\r\n&lt;img src=\"https://example.org/images/" +
      code +
      ".jpg\" /&gt;</groundspeak:long_description>\r\n"
      "      <groundspeak:encoded_hints>Under the roots</groundspeak:encoded_hints>\r\n"
      "      <groundspeak:logs>\r\n";
  for (int i = 0; i < 2; ++i) {
    gpx += "        <groundspeak:log id=\"" + std::to_string(Below(1000000000)) +
           "\">\r\n"
           "          <groundspeak:date>2024-02-01T19:00:00Z</groundspeak:date>\r\n"
           "          <groundspeak:type>Found it</groundspeak:type>\r\n"
           "          <groundspeak:finder id=\"" +
           std::to_string(Below(100000)) +
           "\">Some Finder</groundspeak:finder>\r\n"
           "          <groundspeak:text encoded=\"False\">Found it quickly after a nice walk. TFTC! "
           "Greetings from the \"Lake team\", see you.</groundspeak:text>\r\n"
           "        </groundspeak:log>\r\n";
  }
  gpx += "      </groundspeak:logs>\r\n      <groundspeak:travelbugs />\r\n    </groundspeak:cache>\r\n  </wpt>\r\n";
  if (Below(4) == 0) {
    gpx += "  <wpt lat=\"" + lat + "\" lon=\"" + lon + "\">\r\n    <name>PK" + code.substr(2) +
           "</name>\r\n    <cmt>Parking</cmt>\r\n    <sym>Parking Area</sym>\r\n"
           "    <type>Waypoint|Parking Area</type>\r\n  </wpt>\r\n";
  }

  list += code + "," + Utf8ToWindows1252(Quoted(name)) + "," + Utf8ToWindows1252(owner) + "," + date + "," +
          (available ? "Y" : "N") + "," + lat + "," + lon + "," + Quoted(type) + "," + Quoted(size) + "," + code +
          "\r\n";
}

}  // namespace tarvik
