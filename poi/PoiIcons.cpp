#include "poi/PoiIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvik {

namespace {

struct TColour {
  std::uint8_t r, g, b;
};

constexpr TColour kTransparent{255, 0, 255};
constexpr TColour kHalo{255, 255, 255};
constexpr TColour kRim{24, 24, 24};
constexpr TColour kWhite{255, 255, 255};
constexpr TColour kBlack{0, 0, 0};

// A 5 x 7 font: each glyph seven rows of five pixels, "#" set.
struct TGlyph {
  char sign;
  const char* rows[7];
};

constexpr TGlyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    // A lens in its housing: a webcam.
    {'@', {".....", "#####", "#...#", "#.#.#", "#...#", "#####", "....."}},
    // Layers of rock: an earthcache.
    {'=', {"#####", ".....", "#####", ".....", "#####", ".....", "#####"}},
};

// The glyph of sign; "+" for a sign the font lacks.
const TGlyph& GlyphOf(char sign) {
  for (const TGlyph& g : kFont)
    if (g.sign == sign) return g;
  return GlyphOf('+');
}

// The types with a badge of their own, by the first four characters of the
// type, as the conversion tells the six.
struct TKnownType {
  const char* prefix;
  bool waypoint;
  char sign;
  TColour colour;
};

constexpr TKnownType kKnownTypes[] = {
    {"Trad", false, 'T', {34, 139, 34}},    // Traditional Cache
    {"Mult", false, 'M', {240, 140, 0}},    // Multi-cache
    {"Unkn", false, '?', {30, 90, 200}},    // Unknown Cache
    {"Myst", false, '?', {30, 90, 200}},    // Mystery Cache, its other name
    {"Even", false, 'E', {210, 40, 40}},    // Event Cache
    {"Mega", false, '!', {170, 20, 110}},   // Mega-Event Cache
    {"Giga", false, 'G', {110, 10, 30}},    // Giga-Event Cache
    {"Cach", false, 'C', {95, 125, 30}},    // Cache In Trash Out Event
    {"Comm", false, 'C', {220, 90, 150}},   // Community Celebration Event
    {"Virt", false, 'V', {0, 150, 150}},    // Virtual Cache
    {"Webc", false, '@', {105, 105, 105}},  // Webcam Cache
    {"Eart", false, '=', {150, 95, 45}},    // Earthcache
    {"Lett", false, 'L', {70, 85, 120}},    // Letterbox Hybrid
    {"Wher", false, 'W', {25, 165, 220}},   // Wherigo Cache
    {"Park", true, 'P', {30, 100, 200}},    // Parking Area
    {"Stag", true, 'S', {240, 140, 0}},     // Stages of a Multicache
    {"Phys", true, 'S', {240, 140, 0}},     // Physical Stage, their other name
    {"Virt", true, 'V', {0, 150, 150}},     // Virtual Stage
    {"Ques", true, '?', {125, 60, 180}},    // Question to Answer
    {"Fina", true, 'F', {210, 40, 40}},     // Final Location
    {"Refe", true, 'R', {110, 110, 110}},   // Reference Point
    {"Trai", true, 'H', {120, 90, 40}},     // Trailhead
};

// A colour from a type's name: a hue from its bytes (FNV-1a), at a
// saturation and brightness that carry a white sign.
TColour ColourOfName(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  const int hue = static_cast<int>(hash % 360);
  const int sector = hue / 60;
  const double f = (hue % 60) / 60.0;
  constexpr double v = 170, low = 170 * 0.3;
  const double falling = v - (v - low) * f, rising = low + (v - low) * f;
  double r, g, b;
  switch (sector) {
    case 0:
      r = v, g = rising, b = low;
      break;
    case 1:
      r = falling, g = v, b = low;
      break;
    case 2:
      r = low, g = v, b = rising;
      break;
    case 3:
      r = low, g = falling, b = v;
      break;
    case 4:
      r = rising, g = low, b = v;
      break;
    default:
      r = v, g = low, b = falling;
      break;
  }
  return {static_cast<std::uint8_t>(std::lround(r)), static_cast<std::uint8_t>(std::lround(g)),
          static_cast<std::uint8_t>(std::lround(b))};
}

char SignOfName(std::string_view name) {
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return c;
  }
  return '+';
}

// Black on a light badge, white on a dark one.
TColour SignColourOn(TColour badge) { return 299 * badge.r + 587 * badge.g + 114 * badge.b > 160000 ? kBlack : kWhite; }

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// How far pixel (x, y) lies inside the badge's edge, in pixels (negative:
// outside): for a circle, from its centre; for a rounded square, from its
// nearest corner's circle or its side.
double DepthInBadge(int x, int y, bool square) {
  constexpr double centre = (kPoiIconSize - 1) / 2.0, half = kPoiIconSize / 2.0;
  const double dx = std::fabs(x - centre), dy = std::fabs(y - centre);
  if (!square) return half - std::sqrt(dx * dx + dy * dy);
  constexpr double corner = 4.0;  // the corners' radius
  const double cx = std::max(0.0, dx - (half - corner)), cy = std::max(0.0, dy - (half - corner));
  if (cx > 0 && cy > 0) return corner - std::sqrt(cx * cx + cy * cy);
  return half - std::max(dx, dy);
}

}  // namespace

std::string PoiIconBmp(std::string_view type, bool waypoint) {
  TColour badge = ColourOfName(type);
  char sign = SignOfName(type);
  const std::string_view prefix = type.substr(0, 4);
  for (const TKnownType& known : kKnownTypes)
    if (known.waypoint == waypoint && prefix == known.prefix) {
      badge = known.colour;
      sign = known.sign;
      break;
    }

  TColour pixels[kPoiIconSize][kPoiIconSize];  // [row from the top][column]
  for (int y = 0; y < kPoiIconSize; ++y)
    for (int x = 0; x < kPoiIconSize; ++x) {
      const double depth = DepthInBadge(x, y, waypoint);
      pixels[y][x] = depth <= 0 ? kTransparent : depth <= 1 ? kHalo : depth <= 2 ? kRim : badge;
    }
  // The sign at twice the font's size, 10 x 14, in the middle.
  const TGlyph& glyph = GlyphOf(sign);
  const TColour ink = SignColourOn(badge);
  constexpr int left = (kPoiIconSize - 10) / 2, top = (kPoiIconSize - 14) / 2;
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column)
      if (glyph.rows[row][column] == '#')
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) pixels[top + 2 * row + dy][left + 2 * column + dx] = ink;

  constexpr std::uint32_t rowBytes = (kPoiIconSize * 3 + 3) / 4 * 4;
  constexpr std::uint32_t pixelBytes = rowBytes * kPoiIconSize;
  constexpr std::uint32_t headerBytes = 14 + 40;
  std::string bmp = "BM";
  PutLittleEndian(bmp, headerBytes + pixelBytes, 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, headerBytes, 4);
  PutLittleEndian(bmp, 40, 4);
  PutLittleEndian(bmp, kPoiIconSize, 4);
  PutLittleEndian(bmp, kPoiIconSize, 4);
  PutLittleEndian(bmp, 1, 2);
  PutLittleEndian(bmp, 24, 2);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, pixelBytes, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, 0, 4);
  for (int y = kPoiIconSize - 1; y >= 0; --y) {
    for (int x = 0; x < kPoiIconSize; ++x) {
      bmp += static_cast<char>(pixels[y][x].b);
      bmp += static_cast<char>(pixels[y][x].g);
      bmp += static_cast<char>(pixels[y][x].r);
    }
    bmp.append(rowBytes - kPoiIconSize * 3, '\0');
  }
  return bmp;
}

}  // namespace tarvik
