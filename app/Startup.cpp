#include "app/Startup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <string>
#include <vector>

#include "app/tarvik.xpm"
#include "panes/HeapReuse.h"
#include "platform/DecimalSeparator.h"
#include "window/ApplicationTitle.h"
#include "window/ScreenFit.h"
#include "window/Unit1.h"
#include "window/WindowSettings.h"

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

// The files named on the command line (what the toolkit left of it), as full
// paths in the file system's bytes.
std::vector<std::string> FilesOfCommandLine() {
  std::vector<std::string> paths;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i)
    paths.push_back(QFile::encodeName(QFileInfo(arguments[i]).absoluteFilePath()).toStdString());
  return paths;
}

}  // namespace

int RunTarvik(int& argc, char** argv, const std::function<void(TForm1&)>& beforeShow) {
  // Side by side against the C library's own thresholds (bench/speed_paths.sh
  // window-heap-tuning: a 1,000,000-line list, each Read after the first,
  // medians of 3 sessions of 10 runs): Read 184 ms against 298 ms (1.62x),
  // Convert 425 ms against 482 ms (1.14x).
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
  QSettings settings(SettingsFilePath(), QSettings::IniFormat);
  RestoreWindowSettings(Form1, settings);
  TScreenFit fit(Form1);
  if (beforeShow) beforeShow(Form1);
  Form1.show();
  // The new program's window comes up active, also where no window manager
  // would activate it.
  Form1.activateWindow();
  // The files named on the command line, once the window is up.
  const std::vector<std::string> files = FilesOfCommandLine();
  if (!files.empty()) QTimer::singleShot(0, &Form1, [&Form1, &files] { Form1.ReadFiles(files); });
  const int status = QApplication::exec();
  SaveWindowSettings(Form1, settings);
  settings.sync();
  return status;
}

}  // namespace tarvik
