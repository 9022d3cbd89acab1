// The window's manual page against the window: the captions and start texts
// that its THE WINDOW section sets in bold are exactly those of the window's
// buttons, check boxes, groups, labels and fields, so a renamed, added or
// removed control cannot leave the page behind.
#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "tests/WindowFixture.h"

namespace tarvik {

namespace {

// roff text as it reads: "\-" a minus, "\&" nothing.
QString Unescaped(QString text) {
  return text.replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(QStringLiteral("\\&"));
}

// The first argument of a roff request line, quotes honoured.
QString FirstArgument(const QString& arguments) {
  const QString s = arguments.trimmed();
  if (s.startsWith(u'"')) return s.mid(1, s.indexOf(u'"', 1) - 1);
  return s.section(u' ', 0, 0);
}

// The bold phrases of one section of a page: the text of ".B x y", the first
// argument of ".BR x y", and inline "\fBx\fR".
QSet<QString> BoldPhrases(const QString& page, const QString& section) {
  QSet<QString> phrases;
  bool inside = false;
  static const QRegularExpression inlineBold(QStringLiteral("\\\\fB(.*?)\\\\f[RP]"));
  for (const QString& line : page.split(u'\n')) {
    if (line.startsWith(QStringLiteral(".SH "))) {
      inside = line.mid(4).trimmed().remove(u'"') == section;
      continue;
    }
    if (!inside) continue;
    if (line.startsWith(QStringLiteral(".B ")))
      phrases << Unescaped(line.mid(3).trimmed().remove(u'"'));
    else if (line.startsWith(QStringLiteral(".BR ")))
      phrases << Unescaped(FirstArgument(line.mid(4)));
    for (const QRegularExpressionMatch& m : inlineBold.globalMatch(line)) phrases << Unescaped(m.captured(1));
  }
  return phrases;
}

QSet<QString> WindowTexts(const QWidget& form) {
  QSet<QString> texts;
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) texts << b->text();
  for (const QGroupBox* g : form.findChildren<QGroupBox*>()) texts << g->title();
  for (const QLabel* l : form.findChildren<QLabel*>()) texts << l->text();
  for (const QLineEdit* e : form.findChildren<QLineEdit*>()) texts << e->text();
  texts.remove(QString());
  return texts;
}

QString Listed(QSet<QString> texts) {
  QStringList list(texts.begin(), texts.end());
  list.sort();
  return QLatin1Char('"') + list.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

}  // namespace

class WindowManualPageTest : public QObject {
  Q_OBJECT

 private slots:
  void PageNamesTheWindowsTexts();
};

void WindowManualPageTest::PageNamesTheWindowsTexts() {
  QFile file(QStringLiteral(TARVIK_WINDOW_PAGE));
  QVERIFY2(file.open(QIODevice::ReadOnly), TARVIK_WINDOW_PAGE);
  const QSet<QString> page = BoldPhrases(QString::fromUtf8(file.readAll()), QStringLiteral("THE WINDOW"));
  TWindowFixture window;
  const QSet<QString> texts = WindowTexts(window.form);
  QVERIFY2(texts.size() > 20, qPrintable(Listed(texts)));

  const QSet<QString> notInPage = texts - page;
  const QSet<QString> notInWindow = page - texts;
  QVERIFY2(notInPage.isEmpty() && notInWindow.isEmpty(),
           qPrintable(QStringLiteral("the window shows %1 that the manual page does not name; the page names %2 "
                                     "that the window does not show")
                          .arg(Listed(notInPage), Listed(notInWindow))));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowManualPageTest)
#include "WindowManualPageTest.moc"
