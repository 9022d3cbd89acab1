#include "tests/x11/ShownCursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <QCryptographicHash>

namespace tarvik {

TShownCursor::~TShownCursor() {
  if (display_) XCloseDisplay(display_);
}

QString TShownCursor::Open(const QString& display) {
  display_ = XOpenDisplay(display.toLocal8Bit().constData());
  if (!display_) return QStringLiteral("cannot open display ") + display;
  int event = 0;
  int error = 0;
  if (!XFixesQueryExtension(display_, &event, &error)) return QStringLiteral("the X server has no XFixes");
  return QString();
}

QByteArray TShownCursor::Digest() {
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (!image) return {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int i = 0; i < image->width * image->height; ++i) {
    const quint32 pixel = static_cast<quint32>(image->pixels[i]);  // ARGB in the low 32 bits
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&pixel), sizeof pixel));
  }
  const QByteArray shape = QByteArray::number(image->width) + 'x' + QByteArray::number(image->height) + '@' +
                           QByteArray::number(image->xhot) + ',' + QByteArray::number(image->yhot);
  XFree(image);
  return shape + ':' + hash.result().toHex();
}

}  // namespace tarvik
