// Saves a picture of the window after a Convert with marked input lines, the
// cursor moved to the first failed line by F8 and its tooltip shown:
//   tarvik_marks_screenshot FILE.png
// The window starts as the program starts it (RunTarvik); the tooltip, a
// window of its own, is painted into the picture where it stands.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "app/Startup.h"
#include "window/Unit1.h"

namespace {

const char kList[] =
    "Code,Name,Owner,Placed,Found,Lat,Lon,Type,Size,Waypoint\r\n"
    "GC1A2B3,\"Old Mill, by the river\",fox_hunter,2004-05-06,Y,47.51234,8.25678,\"Traditional "
    "Cache\",Small,GC1A2B3\r\n"
    "GC2XYZ9,\"Der \"\"Schatz\"\" am Weiher\",Waldgeist,2011-09-30,Y,47.60001,8.9,Multi-cache,Regular,GC2XYZ9\r\n"
    "GC44QQ1,\"Tower view\",hikerjoe,2008-01-01,Y,35.65858,139.74543,\"Virtual Cache\",Virtual,GC44QQ1\r\n"
    "GC5LB77,\"Letterbox at the chapel\",ottokar,2002-07-07,Y,46.2,7.1,\"Letterbox Hybrid\",Small,GC5LB77\r\n"
    "\r\n"
    "GC6KL12,\"Lakeside bench\",anna_b,2019-04-12,N,47.3x,8.54,\"Traditional Cache\",Micro,GC6KL12\r\n"
    "GC7MN34,\"Old bridge\",Wanderer,2016-08-21,Y,47.41,8.61,\"Unknown Cache\",Small,GC7MN34\r\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvik_marks_screenshot FILE.png\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  int status = 1;
  int qtArgc = 1;
  return tarvik::RunTarvik(qtArgc, argv, [&](tarvik::TForm1& form) {
    form.Memo1->SetPaneText(kList);
    form.Edit3->setText("40");
    form.Edit4->setText("60");
    QTimer::singleShot(500, &form, [&form, out, &status] {
      form.Button2->click();
      form.Memo1->Editor()->setFocus();
      form.Memo1->Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 5UL);
      QTest::keyClick(form.Memo1->Editor(), Qt::Key_F8);
      QTest::qWait(300);
      QImage picture = form.grab().toImage();
      QPainter painter(&picture);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QTipLabel")) painter.drawPixmap(form.mapFromGlobal(w->pos()), w->grab());
      painter.end();
      status = picture.save(out) ? 0 : 1;
      QApplication::exit(status);
    });
  });
}
