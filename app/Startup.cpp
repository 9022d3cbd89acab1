#include "app/Startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>
#include <clocale>

#include "panes/LargePages.h"
#include "platform/DecimalSeparator.h"
#include "window/ApplicationTitle.h"
#include "window/ScreenFit.h"
#include "window/Unit1.h"

#include "app/tarvik.xpm"

namespace tarvik {

namespace {

// Qt's catalogues for the user's language, where the system has them: the
// base widgets (file dialogs, line edit menus) and the text editor component.
void InstallQtTranslations(QApplication& application) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase", "qscintilla"}) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
      QApplication::installTranslator(translator);
    else
      delete translator;
  }
}

}  // namespace

int RunTarvik(int& argc, char** argv, const std::function<void(TForm1&)>& beforeShow) {
  KeepLargeBlocksForReuse();
  std::setlocale(LC_ALL, "");
  SetDecimalSeparatorFromUserLocale();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("tarvik"));
  QApplication::setWindowIcon(QIcon(QPixmap(tarvik_xpm)));
  InstallQtTranslations(application);

  TForm1 Form1;
  TScreenFit fit(Form1);
  if (beforeShow) beforeShow(Form1);
  Form1.show();
  // The new program's window comes up active, also where no window manager
  // would activate it.
  Form1.activateWindow();
  return QApplication::exec();
}

}  // namespace tarvik
