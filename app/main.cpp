// The program's entry: the user's regional formats first (the decimal
// separator among them, until the window is shown), then the application
// titled "Tarvik" with its icon, the main window, and the message loop until
// the window is closed. Closing asks nothing and saves nothing.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <clocale>

#include "platform/DecimalSeparator.h"
#include "window/ApplicationTitle.h"
#include "window/Unit1.h"

#include "app/tarvik.xpm"

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  tarvik::SetDecimalSeparatorFromUserLocale();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(tarvik::kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(tarvik::kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("tarvik"));
  QApplication::setWindowIcon(QIcon(QPixmap(tarvik_xpm)));

  tarvik::TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
