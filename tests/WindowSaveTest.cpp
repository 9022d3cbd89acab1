// The window's Write among other users and within the system's limits: it
// saves through the same writer as tarvik-convert, so it refuses what that
// refuses, and a failure reaches the error box while both panes stay.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <string>

#include "tests/WindowFixture.h"
#include "tests/support/Files.h"

namespace tarvik {

namespace {

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString CannotCreate(const std::string& path) {
  return QString::fromUtf8("Datei %1 kann nicht erstellt werden.").arg(QFile::decodeName(path.c_str()));
}

}  // namespace

using testing_support::NamesIn;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

class WindowSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void AFileSizeLimitIsAnErrorBoxNotTheEnd();
  void APipeWithoutReaderIsRefusedAtOnce();
  void APlantedLinkIsRefused();
};

// SIGXFSZ keeps its default action, which would end the whole test program
// if the write past the limit raised it unheld.
void WindowSaveTest::AFileSizeLimitIsAnErrorBoxNotTheEnd() {
  QTemporaryDir dir;
  const std::string file = Path(dir.filePath(QStringLiteral("out.asc")));
  WriteBytes(file, "old\r\n");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("in");
  w.Memo2->SetPaneText(std::string(100000, 'p'));
  f.save->Choose(file);

  const auto oldHandler = ::signal(SIGXFSZ, SIG_DFL);
  rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = 8192;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  w.Button3->click();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  QCOMPARE(f.BoxTexts(), QStringList{QStringLiteral("Stream-Write-Fehler.")});
  QCOMPARE(w.Memo1->PaneText(), std::string("in"));
  QCOMPARE(w.Memo2->PaneText(), std::string(100000, 'p'));
  QCOMPARE(ReadBytes(file), std::string("old\r\n"));
  QCOMPARE(NamesIn(Path(dir.path())), (std::set<std::string>{"out.asc"}));
}

void WindowSaveTest::APipeWithoutReaderIsRefusedAtOnce() {
  QTemporaryDir dir;
  const std::string pipe = Path(dir.filePath(QStringLiteral("pipe.asc")));
  QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
  TWindowFixture f;
  QVERIFY(f.Show());
  f.form.Memo2->SetPaneText("out");
  f.save->Choose(pipe);
  f.form.Button3->click();
  QCOMPARE(f.BoxTexts(), QStringList{CannotCreate(pipe)});
}

// Another user (uid 65534, through setpriv) plants a link in a sticky folder
// that everyone may write; the window's user is root, whom no permission
// bit stops.
void WindowSaveTest::APlantedLinkIsRefused() {
  if (::geteuid() != 0) QSKIP("another local user needs root to be taken on");
  QTemporaryDir dir;
  const std::string base = Path(dir.path());
  ::chmod(base.c_str(), 0755);
  const std::string shared = base + "/shared";
  ::mkdir(shared.c_str(), 01777);
  ::chmod(shared.c_str(), 01777);
  const std::string victim = base + "/victim.asc";
  WriteBytes(victim, "victim\r\n");
  const std::string link = shared + "/out.asc";
  const std::string plant = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s ../victim.asc " + link;
  QCOMPARE(std::system(plant.c_str()), 0);

  TWindowFixture f;
  QVERIFY(f.Show());
  f.form.Memo2->SetPaneText("out\r\n");
  f.save->Choose(link);
  f.form.Button3->click();
  QCOMPARE(f.BoxTexts(), QStringList{CannotCreate(link)});
  QCOMPARE(ReadBytes(victim), std::string("victim\r\n"));
  QCOMPARE(NamesIn(shared), (std::set<std::string>{"out.asc"}));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowSaveTest)
#include "WindowSaveTest.moc"
