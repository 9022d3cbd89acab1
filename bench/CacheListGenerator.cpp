#include "bench/CacheListGenerator.h"

#include <iterator>

#include "platform/Wide128.h"

namespace tarvik {

namespace {

const char* const kWords[] = {
    "Old",    "Mill",     "Bridge", "Forest", "View",   "Lake",    "Church", "Tower", "Stone", "River",   "Castle",
    "Hidden", "Treasure", "Path",   "Hill",   "Garden", "Station", "Fox",    "Owl",   "Rock",  "Valley",  "Meadow",
    "Tunnel", "Chapel",   "Quarry", "Spring", "Wald",   "Blick",   "Weiher", "Linde", "Burg",  "Kapelle",
};

// Words with Windows-1252 letters (0xFC is u with diaeresis, and so on).
const char* const kAccentedWords[] = {
    "M\xFChle",
    "Br\xFC"
    "cke",
    "Sch\xF6nau",
    "H\xF6he",
    "Gr\xE4"
    "ben",
    "Stra\xDF"
    "e",
    "Caf\xE9",
};

const char* const kOwners[] = {
    "fox_hunter", "TeamBlue", "geo-pirat",   "Mueller",   "hikerjoe",  "SwissCacher",
    "cachemaker", "ottokar",  "trailrunner", "Nordlicht", "Waldgeist", "M\xFCller",
};

struct TWeighted {
  const char* text;
  int weight;
};

// Kept types first; Letterbox, Earthcache and Wherigo are filtered out.
const TWeighted kTypes[] = {
    {"Traditional Cache", 600}, {"Multi-cache", 160}, {"Unknown Cache", 110},
    {"Virtual Cache", 30},      {"Webcam Cache", 20}, {"Event Cache", 40},
    {"Letterbox Hybrid", 15},   {"Earthcache", 15},   {"Wherigo Cache", 10},
};

const TWeighted kSizes[] = {
    {"Regular", 35}, {"Micro", 30}, {"Small", 25}, {"Large", 5}, {"Other", 3}, {"Virtual", 2},
};

const char kHeading[] = "Code,Name,Owner,Placed,Available,Latitude,Longitude,Type,Size,Waypoint";

}  // namespace

TCacheListGenerator::TCacheListGenerator(std::uint64_t seed) : state_(seed) {}

// splitmix64: the same numbers everywhere.
std::uint64_t TCacheListGenerator::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t TCacheListGenerator::Below(std::uint64_t n) { return MultiplyWide(Next(), n).high; }

void TCacheListGenerator::AppendWaypoint(std::string& out) {
  static const char kCode[] = "0123456789ABCDEFGHJKMNPQRTVWXYZ";
  waypoint_ = "GC";
  const int length = 4 + static_cast<int>(Below(3));
  for (int i = 0; i < length; ++i) waypoint_ += kCode[Below(sizeof kCode - 1)];
  out += waypoint_;
}

void TCacheListGenerator::AppendWord(std::string& out) {
  if (OneIn(100))
    out += kAccentedWords[Below(std::size(kAccentedWords))];
  else
    out += kWords[Below(std::size(kWords))];
}

void TCacheListGenerator::AppendName(std::string& out) {
  const int words = 2 + static_cast<int>(Below(4));
  const std::uint64_t form = Below(100);
  if (form < 58) {  // quoted, may hold blanks, commas and doubled quotes
    out += '"';
    for (int i = 0; i < words; ++i) {
      if (i > 0) out += OneIn(6) ? ", " : " ";
      const bool quoted = OneIn(40);
      if (quoted) out += "\"\"";
      AppendWord(out);
      if (quoted) out += "\"\"";
    }
    if (OneIn(5)) out += " #" + std::to_string(1 + Below(20));
    out += '"';
  } else if (form < 99) {  // unquoted, no blanks
    const char joint = "-_."[Below(3)];
    for (int i = 0; i < words; ++i) {
      if (i > 0 && !OneIn(3)) out += joint;
      AppendWord(out);
    }
  } else {  // unquoted with a blank: every later field moves one place on
    AppendWord(out);
    out += ' ';
    AppendWord(out);
  }
}

// [-]degrees.decimals, 4 to 6 decimals (mostly 5), degrees below `degrees`.
void TCacheListGenerator::AppendCoordinate(std::string& out, int degrees) {
  if (OneIn(4)) out += '-';
  out += std::to_string(Below(static_cast<std::uint64_t>(degrees)));
  out += '.';
  const std::uint64_t pick = Below(10);
  const int decimals = pick < 1 ? 4 : pick < 8 ? 5 : 6;
  for (int i = 0; i < decimals; ++i) out += static_cast<char>('0' + Below(10));
}

void TCacheListGenerator::AppendLine(std::string& out) {
  const std::uint64_t kind = Below(1000);
  if (kind < 3) return;  // an empty line
  if (kind < 5) {
    out.append(1 + Below(6), ' ');
    return;
  }
  if (kind < 8) {
    out += kHeading;
    return;
  }
  const bool spaced = kind < 30;  // blanks around the commas, which split nothing
  const char* comma = spaced ? ", " : ",";
  const std::size_t start = out.size();

  AppendWaypoint(out);
  out += comma;
  AppendName(out);
  out += comma;
  out += kOwners[Below(std::size(kOwners) - (OneIn(20) ? 0 : 1))];
  if (OneIn(3)) out += std::to_string(Below(100));
  out += comma;
  out += std::to_string(2000 + Below(25));
  out += '-';
  const std::uint64_t month = 1 + Below(12), day = 1 + Below(28);
  out += month < 10 ? "0" : "";
  out += std::to_string(month);
  out += '-';
  out += day < 10 ? "0" : "";
  out += std::to_string(day);
  out += comma;
  out += OneIn(10) ? 'Y' : 'N';
  out += comma;
  AppendCoordinate(out, OneIn(3) ? 90 : 60);
  out += comma;
  AppendCoordinate(out, OneIn(3) ? 180 : 20);
  out += comma;

  int pick = static_cast<int>(Below(1000));
  for (const auto& t : kTypes) {
    if (pick < t.weight) {
      out += t.text;
      break;
    }
    pick -= t.weight;
  }
  out += comma;
  pick = static_cast<int>(Below(100));
  for (const auto& s : kSizes) {
    if (pick < s.weight) {
      out += s.text;
      break;
    }
    pick -= s.weight;
  }
  out += comma;
  out += waypoint_;

  if (kind < 10) out.resize(start + (out.size() - start) / 3);  // a cut line
}

std::string TCacheListGenerator::NextLine() {
  std::string line;
  AppendLine(line);
  return line;
}

std::string GenerateCacheList(int lineCount, std::uint64_t seed) {
  TCacheListGenerator generator(seed);
  std::string text;
  text.reserve(static_cast<std::size_t>(lineCount) * 104);
  for (int i = 0; i < lineCount; ++i) {
    generator.AppendLine(text);
    text += "\r\n";
  }
  return text;
}

}  // namespace tarvik
