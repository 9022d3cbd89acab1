// How the window looks in the user's colours, and how it lays itself out in a
// window smaller than the stored layout.
#include <Qsci/qsciscintillabase.h>

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QtTest>

#include "tests/WindowFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/SampleLines.h"

namespace tarvik {

namespace {

using S = QsciScintillaBase;
using testing_support::BandOf;
using testing_support::TBand;

QPalette PaletteOf(QRgb window, QRgb windowText, QRgb base, QRgb text) {
  QPalette p = QApplication::style()->standardPalette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, windowText);
    p.setColor(group, QPalette::Button, window);
    p.setColor(group, QPalette::ButtonText, windowText);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::Text, text);
  }
  return p;
}

// Scintilla's colours are 0xBBGGRR.
long ScintillaColour(QRgb c) { return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16); }

// A kept line, a failed one and one outside the box, each long enough that
// its text fills part of its band.
const std::string kThreeLines = testing_support::kMill + "\r\n" + "a,b,c,d,e,1,x,Failing line,Small,W2\r\n" +
                                "a,b,c,d,e,1,200,Traditional,Outside the box,W3\r\n";

// The bands of the pane's first three lines.
std::array<TBand, 3> Bands(TForm1& w) {
  const QImage picture = w.Memo1->Editor()->viewport()->grab().toImage();
  std::array<TBand, 3> bands;
  for (int line = 0; line < 3; ++line) {
    const long start = w.Memo1->Editor()->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const int top = static_cast<int>(w.Memo1->Editor()->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, start));
    const int height =
        static_cast<int>(w.Memo1->Editor()->SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    bands[static_cast<std::size_t>(line)] = BandOf(picture, QRect(0, top, picture.width(), height));
  }
  return bands;
}

QRect InWindow(const QWidget* control, const QWidget* window) {
  return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

}  // namespace

class WindowLookTest : public QObject {
  Q_OBJECT

 private slots:
  void PanesAndMarksInThePalette_data();
  void PanesAndMarksInThePalette();
  void PanesGiveUpHeightFirst();
  void ASmallerWindowScrollsToEveryControl();
};

// Base and text of each palette: the panes take them, and every line of a
// converted list, kept, failed or filtered, keeps its text readable (4.5 to 1
// or more) on a background of its own.
void WindowLookTest::PanesAndMarksInThePalette_data() {
  QTest::addColumn<QPalette>("palette");
  QTest::newRow("light") << PaletteOf(0xEFEFEF, 0x000000, 0xFFFFFF, 0x000000);
  QTest::newRow("dark") << PaletteOf(0x222020, 0xFFFFFF, 0x3D3D3D, 0xFFFFFF);
  QTest::newRow("high contrast, white on black") << PaletteOf(0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  QTest::newRow("high contrast, yellow on black") << PaletteOf(0x000000, 0xFFFF00, 0x000000, 0xFFFF00);
  // Here the red that a white base takes would leave the text at 4.47:1.
  QTest::newRow("grey base") << PaletteOf(0xC0C0C0, 0x000000, 0x969696, 0x000000);
}

void WindowLookTest::PanesAndMarksInThePalette() {
  QFETCH(QPalette, palette);
  const QPalette before = QApplication::palette();
  TWindowFixture f;
  QVERIFY(f.Show());
  QApplication::setPalette(palette);  // the user's scheme changes while the window is open
  QCoreApplication::processEvents();
  TForm1& w = f.form;
  const QRgb base = palette.color(QPalette::Base).rgb() & 0xFFFFFF;
  const QRgb text = palette.color(QPalette::Text).rgb() & 0xFFFFFF;
  for (TScreenPaneEditor* pane : {w.Memo1->Editor(), w.Memo2->Editor()}) {
    QCOMPARE(pane->SendScintilla(S::SCI_STYLEGETBACK, static_cast<unsigned long>(S::STYLE_DEFAULT)),
             ScintillaColour(base));
    QCOMPARE(pane->SendScintilla(S::SCI_STYLEGETFORE, static_cast<unsigned long>(S::STYLE_DEFAULT)),
             ScintillaColour(text));
  }
  w.Memo1->SetPaneText(kThreeLines);
  w.Button2->click();
  QCOMPARE(w.Label10->text(), QStringLiteral("1"));
  const std::array<TBand, 3> bands = Bands(w);
  QApplication::setPalette(before);
  const char* const names[] = {"kept", "failed", "filtered"};
  for (std::size_t i = 0; i < bands.size(); ++i) {
    qInfo("%s line: background #%06x, text #%06x, %.2f:1", names[i], bands[i].background, bands[i].text,
          bands[i].contrast);
    QVERIFY2(bands[i].contrast >= 4.5, names[i]);
  }
  QCOMPARE(bands[0].background, base);
  QCOMPARE(bands[0].text, text);
  QVERIFY(bands[1].background != base && bands[2].background != base);
  QVERIFY(bands[1].background != bands[2].background);
}

// Below the stored height the panes give up height, and only they, down to
// a Panel1 of 100 pixels; nothing scrolls until then.
void WindowLookTest::PanesGiveUpHeightFirst() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.setMinimumSize(1, 1);  // as the screen fit lowers it for a small screen
  const struct {
    int height;
    int panel;
  } sizes[] = {{535, 313}, {487, 265}, {322, 100}};
  for (const auto& s : sizes) {
    w.resize(720, s.height);
    const int dy = s.height - 535;
    QCOMPARE(w.Panel1->geometry(), QRect(8, 16, 705, s.panel));
    QCOMPARE(w.Button1->geometry(), QRect(16, 506 + dy, 75, 25));
    QCOMPARE(w.GroupBox1->geometry(), QRect(8, 336 + dy, 573, 163));
    QCOMPARE(w.GroupBox8->geometry(), QRect(600, 432 + dy, 113, 97));
    QCOMPARE(w.Label11->geometry(), QRect(392, 505 + dy, 201, 28));
    QCOMPARE(w.Button4->geometry(), QRect(304, 506 + dy, 75, 25));
    QVERIFY(!w.Layout().Horizontal()->isVisible() && !w.Layout().Vertical()->isVisible());
    // The splitter and the output group stay inside the panel.
    QVERIFY(w.GroupBox2->geometry().bottom() < w.Panel1->height());
  }
}

// Smaller than the smallest layout, the window shows part of it with scroll
// bars; the focus, the bars and the wheel bring every control into view, and
// back at the stored size everything is where it was.
void WindowLookTest::ASmallerWindowScrollsToEveryControl() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.setMinimumSize(1, 1);
  w.resize(600, 300);
  QScrollBar* across = w.Layout().Horizontal();
  QScrollBar* down = w.Layout().Vertical();
  QVERIFY(across->isVisible() && down->isVisible());
  QCOMPARE(across->focusPolicy(), Qt::NoFocus);
  const QRect view(0, 0, down->x(), across->y());
  QCOMPARE(view.size(), QSize(600 - down->width(), 300 - across->height()));
  QCOMPARE(across->maximum(), 720 - view.width());
  QCOMPARE(down->maximum(), 322 - view.height());
  // The pocket query group stands beyond both edges.
  QVERIFY(!view.contains(InWindow(w.CheckBox15, &w)));
  w.CheckBox15->setFocus(Qt::TabFocusReason);
  QVERIFY2(view.contains(InWindow(w.CheckBox15, &w)), qPrintable(QString::number(InWindow(w.CheckBox15, &w).y())));
  // And, past the last control of the focus order, back to the first, by Tab.
  QTest::keyClick(w.CheckBox15, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.Button4);
  QTest::keyClick(w.Button4, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.Button1);
  QVERIFY(view.contains(InWindow(w.Button1, &w)));
  // The wheel over a part that does not take it (a label, a group) reaches
  // the window, where it scrolls the layout.
  down->setValue(0);
  const QPoint over = w.Label5->mapTo(&w, QPoint(2, 2));
  QWheelEvent wheel(QPointF(over), QPointF(w.mapToGlobal(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &wheel);
  QCOMPARE(down->value(), down->maximum());  // three steps of 20, more than there is
  w.resize(720, 535);
  QVERIFY(!across->isVisible() && !down->isVisible());
  QCOMPARE(w.Panel1->geometry(), QRect(8, 16, 705, 313));
  QCOMPARE(w.Button1->geometry(), QRect(16, 506, 75, 25));
  QCOMPARE(w.GroupBox7->geometry(), QRect(600, 336, 113, 89));
  QCOMPARE(w.Memo2->Editor()->geometry(), QRect(2, 15, 699, 132));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowLookTest)
#include "WindowLookTest.moc"
