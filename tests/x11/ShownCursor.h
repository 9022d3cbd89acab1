#pragma once
// The cursor an X server shows now, read through its XFixes extension, as a
// digest of the cursor's picture and hot spot: two cursors that look the
// same give the same digest.

#include <QByteArray>
#include <QString>

struct _XDisplay;

namespace tarvik {

class TShownCursor {
 public:
  TShownCursor() = default;
  TShownCursor(const TShownCursor&) = delete;
  TShownCursor& operator=(const TShownCursor&) = delete;
  ~TShownCursor();

  // Connects to the display; empty when all went well, else what failed.
  QString Open(const QString& display);
  QByteArray Digest();

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace tarvik
