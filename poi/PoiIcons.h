#pragma once
// The icon of a POI type, drawn here: a badge in the type's colour with its
// sign, for the bitmap a navigation device shows beside each POI of a file
// of that type (the bitmap of the file's name).
//
// A cache type's badge is round, a waypoint type's a square with rounded
// corners; each has a white halo round a dark rim, so that it stands out on
// a dark map and a light one alike. The sign is a letter or mark in
// white, or in black on a light colour, drawn twice the size of a 5 x 7
// pixel font. The types pocket queries give have their own colour and sign
// (a green T for Traditional Cache, a blue ? for Unknown Cache, a P for a
// parking area, ...), known by the first four characters of the type as the
// conversion knows the six; any other type has a colour made from its name
// and its first letter or digit (else a +). Outside the badge the pixels are
// magenta (255, 0, 255), the colour that the devices draw as transparent.

#include <string>
#include <string_view>

namespace tarvik {

inline constexpr int kPoiIconSize = 22;

// The icon of type (tool text, Windows-1252) as a Windows BMP file of
// kPoiIconSize x kPoiIconSize pixels, 24 bits a pixel, uncompressed, rows
// bottom-up and padded to 4 bytes: a 14-byte file header ("BM", the file's
// length 1550, 0, the pixels' offset 54), a 40-byte BITMAPINFOHEADER
// (22 x 22, 1 plane, 24 bits, no compression, 1496 bytes of pixels, 2835
// pixels a metre, no palette), then the pixels.
std::string PoiIconBmp(std::string_view type, bool waypoint);

}  // namespace tarvik
