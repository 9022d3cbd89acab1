#pragma once
// Texts kept inside a control's stored size. Where the window font draws a
// text wider (or, wrapped, taller) than the control, the font is narrowed
// just enough (its stretch, in percent, down to half) for the text to fit,
// so the control neither cuts its text nor reaches its neighbour.

#include <initializer_list>

class QCheckBox;
class QLabel;

namespace tarvik {

// A label's one-line caption in the label's width; the label keeps its font
// when the caption fits.
void FitCaption(QLabel* label);
// Check boxes' captions, indicators included, each in its box's width, all
// in one font: that of the box that needs the most narrowing.
void FitCheckBoxCaptions(std::initializer_list<QCheckBox*> boxes);
// A word-wrapped label's text in the label's size: from its parent's font,
// narrowed as far as the text needs, each time the text changes.
void FitWrappedText(QLabel* label);

}  // namespace tarvik
