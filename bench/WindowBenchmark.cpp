// Read, Convert and Write of a 100,000-line cache list in the real window
// (offscreen), each against QPlainTextEdit::setPlainText of the same text in
// the same pane. Each step is timed from the button's click until the events
// it queued (repaints included) are processed; medians of several runs, and
// the ratios of those medians, measured side by side in one process.
//
//   QT_QPA_PLATFORM=offscreen build/bench/tarvik_window_bench [lines] [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ScriptedDialog.h"
#include "window/Unit1.h"

namespace {

using tarvik::testing_support::TScriptedDialog;

// A plain cache list, about 100 bytes a line: quoted names with commas,
// coordinates of 5 to 6 decimals inside the initial bounds, the usual types.
std::string CacheList(int lines, char firstByte) {
  static const char* const kTypes[] = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Virtual Cache",
                                       "Event Cache", "Webcam Cache", "Letterbox Hybrid"};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 110);
  char line[256];
  for (int i = 0; i < lines; ++i) {
    const unsigned id = 0x10000u + static_cast<unsigned>(i);
    std::snprintf(line, sizeof line, "GC%X,\"Cache %d, by the %s\",owner%d,2004-05-06,N,%d.%06d,%d.%05d,%s,Regular,GC%X\r\n",
                  id, i, next(2) ? "river" : "old mill", static_cast<int>(next(900)),
                  static_cast<int>(next(170)) - 85, static_cast<int>(next(1000000)),
                  static_cast<int>(next(350)) - 175, static_cast<int>(next(100000)), kTypes[next(7)], id);
    text += line;
  }
  text[0] = firstByte;
  return text;
}

bool WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                                static_cast<qint64>(bytes.size());
}

template <typename Step>
double Milliseconds(Step&& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

  QTemporaryDir dir;
  const QString files[2] = {dir.filePath("a.db"), dir.filePath("b.db")};
  const std::string lists[2] = {CacheList(lines, 'G'), CacheList(lines, 'H')};
  if (!WriteFile(files[0], lists[0]) || !WriteFile(files[1], lists[1])) return 1;
  // The same text as the document holds it.
  QString plain[2];
  for (int k = 0; k < 2; ++k) {
    plain[k] = QString::fromLatin1(lists[k].data(), static_cast<qsizetype>(lists[k].size()));
    plain[k].replace(QLatin1String("\r\n"), QLatin1String("\n"));
  }

  TScriptedDialog* open = nullptr;
  TScriptedDialog* save = nullptr;
  tarvik::TForm1 form([&](tarvik::TFileDialogKind kind, QWidget*) {
    auto dialog = std::make_unique<TScriptedDialog>();
    (kind == tarvik::TFileDialogKind::Open ? open : save) = dialog.get();
    return dialog;
  });
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  save->Choose(QFile::encodeName(dir.filePath("out.asc")).toStdString());

  QPlainTextEdit reference;
  reference.setLineWrapMode(QPlainTextEdit::NoWrap);
  reference.show();
  std::vector<double> read, convert, write, setPlainText;
  for (int r = 0; r < runs; ++r) {
    const int k = r % 2;  // alternate the files, so that no Read meets an equal text
    setPlainText.push_back(Milliseconds([&] { reference.setPlainText(plain[k]); }));
    reference.setPlainText(QString());
    QApplication::processEvents();
    open->Choose(QFile::encodeName(files[k]).toStdString());
    read.push_back(Milliseconds([&] { form.Button1->click(); }));
    form.Memo2->SetPaneText("");
    QApplication::processEvents();
    convert.push_back(Milliseconds([&] { form.Button2->click(); }));
    write.push_back(Milliseconds([&] { form.Button3->click(); }));
  }

  const double base = Median(setPlainText);
  std::printf("%d lines, %zu bytes, %d runs; Records %s, Size %s, Errors %s\n", lines, lists[0].size(), runs,
              qPrintable(form.Label8->text()), qPrintable(form.Label9->text()), qPrintable(form.Label10->text()));
  std::printf("%-14s %10s %8s\n", "step", "median ms", "ratio");
  std::printf("%-14s %10.1f %8.2f\n", "setPlainText", base, 1.0);
  std::printf("%-14s %10.1f %8.2f\n", "Read", Median(read), Median(read) / base);
  std::printf("%-14s %10.1f %8.2f\n", "Convert", Median(convert), Median(convert) / base);
  std::printf("%-14s %10.1f %8.2f\n", "Write", Median(write), Median(write) / base);
  return 0;
}
