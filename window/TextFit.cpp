#include "window/TextFit.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <functional>

namespace tarvik {

namespace {

// The narrowest the window font is drawn to fit a control's stored size.
constexpr int kNarrowestStretch = 50;

// font at the widest stretch from start down that fits, or at the narrowest.
QFont Narrowed(QFont font, int start, const std::function<bool(const QFont&)>& fits) {
  for (int stretch = std::max(kNarrowestStretch, start); stretch >= kNarrowestStretch; --stretch) {
    font.setStretch(stretch);
    if (fits(font)) break;
  }
  return font;
}

}  // namespace

// The first stretch tried is the one the width alone asks for.
void FitCaption(QLabel* label) {
  const QFont font = label->font();
  const int natural = QFontMetrics(font).horizontalAdvance(label->text());
  if (natural <= label->width()) return;
  label->setFont(Narrowed(font, 100 * label->width() / natural, [label](const QFont& f) {
    return QFontMetrics(f).horizontalAdvance(label->text()) <= label->width();
  }));
}

void FitCheckBoxCaptions(std::initializer_list<QCheckBox*> boxes) {
  auto fits = [boxes] {
    return std::all_of(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->sizeHint().width() <= b->width(); });
  };
  if (boxes.size() == 0 || fits()) return;
  const QFont font = Narrowed((*boxes.begin())->font(), 99, [&](const QFont& f) {
    for (QCheckBox* box : boxes) box->setFont(f);
    return fits();
  });
  for (QCheckBox* box : boxes) box->setFont(font);
}

void FitWrappedText(QLabel* label) {
  label->setFont(QFont());  // the parent's again
  const QRect room(0, 0, label->width(), label->height());
  const QString text = label->text();
  auto fits = [&](const QFont& f) {
    const QRect needed = QFontMetrics(f).boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
  };
  if (fits(label->font())) return;
  label->setFont(Narrowed(label->font(), 99, fits));
}

}  // namespace tarvik
