#pragma once
// What a person reads off a picture of a pane: the contrast of a band's text
// with its background, as the Web Content Accessibility Guidelines measure
// it. Written here apart from the window's own code, so that the tests of
// the window's colours do not check that code against itself.

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <map>

namespace tarvik::testing_support {

inline double RelativeLuminance(QRgb c) {
  auto linear = [](int v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// From 1 (the same) to 21 (black and white); AA asks 4.5 of text.
inline double ContrastOf(QRgb a, QRgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A band of a picture: its background (the colour most of its pixels have)
// and its text (the pixel that stands out most from that).
struct TBand {
  QRgb background = 0;
  QRgb text = 0;
  double contrast = 1;
};

inline TBand BandOf(const QImage& picture, QRect band) {
  std::map<QRgb, int> counts;
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x) ++counts[picture.pixel(x, y) & 0xFFFFFF];
  TBand b;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, b.background = colour;
  for (const auto& entry : counts) {
    const double contrast = ContrastOf(entry.first, b.background);
    if (contrast > b.contrast) b.contrast = contrast, b.text = entry.first;
  }
  return b;
}

}  // namespace tarvik::testing_support
