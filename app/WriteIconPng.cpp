// Build tool: writes the window's icon (tarvik.xpm, compiled in) as a PNG
// file, so the icon theme gets the very picture the window shows.
// Usage: tarvik_write_icon_png OUTPUT.png; exit 0 when written, 1 otherwise.
#include <QImage>
#include <cstdio>

#include "app/tarvik.xpm"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: tarvik_write_icon_png OUTPUT.png\n", stderr);
    return 1;
  }
  const QImage icon(tarvik_xpm);
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "tarvik_write_icon_png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
