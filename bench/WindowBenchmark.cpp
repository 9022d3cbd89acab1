// The real window (offscreen) on cache list files: Read, Convert and Write,
// each timed from the button's click until the events it queued (repaints
// included) are processed, side by side in the same runs with tarvik-convert's
// whole run on the same file; the peak resident memory after Read and Convert;
// and, with both panes full, select all, a window resize, Ctrl+End and typing a
// character at the end of the input pane. With
// --engines, also the panes' editor component against QPlainTextEdit taking
// the same text. With --marks, also the window's Convert, which marks the
// input lines, against the same conversion of the panes without marks, in
// turns, and the heap the marks take. Medians of the runs, and ratios of
// medians.
//
//   QT_QPA_PLATFORM=offscreen build/bench/tarvik_window_bench [--engines] [--marks] LIST... [--runs N]
//
// A list is made by build/bench/tarvik_gen_cachelist LINES SEED > file. Each
// list gets a process of its own (the benchmark runs itself again), so that
// its peak memory is its own.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "panes/HeapReuse.h"
#include "stream/StreamConvert.h"
#include "tests/support/ScriptedDialog.h"
#include "window/Unit1.h"

namespace {

using tarvik::testing_support::TScriptedDialog;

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

// A figure of the process's memory in bytes: "VmHWM:" the peak resident
// memory, "VmRSS:" the resident memory now.
double StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::char_traits<char>::length(field);
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(n)) * 1024;
  return 0;
}

double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// The window's Convert (with the marks, and the repaint that puts them on
// screen) against the same conversion of the same panes without them.
void CompareMarks(tarvik::TForm1& form, int runs) {
  const tarvik::TFilterSettings settings;  // the window's initial settings
  // The window's own conversion of its panes, on its workers.
  auto convertPlain = [&] { tarvik::ConvertPanes(*form.Memo1, settings, *form.Memo2, nullptr, form.ConvertOptions); };
  auto emptyOutput = [&] {
    form.Memo2->SetPaneText("");
    QApplication::processEvents();
  };
  // The heap first, before any marks were made in this process: the output
  // pane's growth by a plain run is taken off the growth by Convert.
  form.InputMarks().Clear();
  emptyOutput();
  double before = HeapBytes();
  convertPlain();
  QApplication::processEvents();
  const double output = HeapBytes() - before;
  emptyOutput();
  before = HeapBytes();
  form.Button2->click();
  QApplication::processEvents();
  const double marks = HeapBytes() - before - output;

  // In turns: the panes' conversion alone, the same with the marks (their
  // outcomes, and the repaint that puts them on screen), and the button's
  // whole Convert (settings, busy cursor, counters, marks).
  auto convertMarked = [&] {
    tarvik::TLineOutcomes& outcomes = form.InputMarks().Start(form.Memo1->LineCount());
    tarvik::ConvertPanes(*form.Memo1, settings, *form.Memo2, &outcomes, form.ConvertOptions);
    form.InputMarks().Show();
  };
  std::vector<double> plain, marked, button;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 3; ++k) {
      emptyOutput();
      switch ((r + k) % 3) {
        case 0:
          plain.push_back(Milliseconds(convertPlain));
          break;
        case 1:
          marked.push_back(Milliseconds(convertMarked));
          break;
        default:
          button.push_back(Milliseconds([&] { form.Button2->click(); }));
      }
    }
  }
  const int lines = form.Memo1->LineCount();
  std::printf(
      "  Convert without marks %.1f ms, with marks %.1f ms, ratio %.3f; the button's Convert %.1f ms, "
      "ratio %.3f; marks' heap %.0f bytes, %.2f a line\n",
      Median(plain), Median(marked), Median(marked) / Median(plain), Median(button), Median(button) / Median(plain),
      marks, marks / lines);
}

// One list in this process: prints one result line.
int RunList(const QString& list, int runs, bool engines, bool marks) {
  QTemporaryDir dir;
  const QString windowOut = dir.filePath("window.asc");
  const QString commandOut = dir.filePath("command.asc");
  TScriptedDialog* open = nullptr;
  TScriptedDialog* save = nullptr;
  tarvik::TForm1 form([&](tarvik::TFileDialogKind kind, QWidget*) {
    auto dialog = std::make_unique<TScriptedDialog>();
    (kind == tarvik::TFileDialogKind::Open ? open : save) = dialog.get();
    return dialog;
  });
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  open->Choose(QFile::encodeName(list).toStdString());
  save->Choose(QFile::encodeName(windowOut).toStdString());

  std::vector<double> read, convert, write, command;
  double peakAfterReadAndConvert = 0;
  double readGrowth = 0;  // the first Read's peak over the memory held before it
  for (int r = 0; r < runs; ++r) {
    command.push_back(Milliseconds([&] {
      QProcess::execute(QString::fromUtf8(TARVIK_CONVERT_COMMAND), {QStringLiteral("-o"), commandOut, list});
    }));
    form.Memo1->SetPaneText("");  // so that no Read meets an equal text
    form.Memo2->SetPaneText("");
    QApplication::processEvents();
    const double before = StatusBytes("VmRSS:");
    read.push_back(Milliseconds([&] { form.Button1->click(); }));
    if (r == 0) readGrowth = PeakResidentBytes() - before;
    convert.push_back(Milliseconds([&] { form.Button2->click(); }));
    if (r == 0) peakAfterReadAndConvert = PeakResidentBytes();
    write.push_back(Milliseconds([&] { form.Button3->click(); }));
  }
  const bool same = ReadFile(windowOut) == ReadFile(commandOut);

  const int lines = form.Memo1->LineCount();
  // Both panes full: the user's steps.
  const double selectAll = Milliseconds([&] {
    form.Memo1->Editor()->setFocus();
    QTest::keyClick(form.Memo1->Editor(), Qt::Key_A, Qt::ControlModifier);
    form.repaint();
  });
  const double ctrlEnd = Milliseconds([&] {
    QTest::keyClick(form.Memo1->Editor(), Qt::Key_End, Qt::ControlModifier);
    form.repaint();
  });
  const double type = Milliseconds([&] {
    QTest::keyClick(form.Memo1->Editor(), Qt::Key_X);
    form.repaint();
  });
  const double resize = Milliseconds([&] {
    form.resize(form.width() + 80, form.height() + 60);
    form.repaint();
  });

  const double size = static_cast<double>(QFile(list).size());
  std::printf(
      "%-28s %9d %8.1f | %8.1f %8.1f %8.1f %8.1f | %5.2f %5.2f %5.2f | %5.2f %5.2f | %6.1f %6.1f %6.1f %6.1f | %s\n",
      qPrintable(QFileInfo(list).fileName()), lines, size / 1e6, Median(command), Median(read), Median(convert),
      Median(write), Median(read) / Median(command), Median(convert) / Median(command), Median(write) / Median(command),
      readGrowth / size, peakAfterReadAndConvert / size, selectAll, resize, ctrlEnd, type,
      same ? "same bytes" : "BYTES DIFFER");

  if (marks) CompareMarks(form, runs);

  if (engines) {
    // The same text into the editor component and into QPlainTextEdit.
    std::string text = form.Memo1->PaneText();
    QString plain = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QPlainTextEdit reference;
    reference.setLineWrapMode(QPlainTextEdit::NoWrap);
    reference.show();
    std::vector<double> screen, plainEdit;
    for (int r = 0; r < runs; ++r) {
      form.Memo1->SetPaneText("");
      screen.push_back(Milliseconds([&] { form.Memo1->SetPaneText(text); }));
      plainEdit.push_back(Milliseconds([&] { reference.setPlainText(plain); }));
      reference.setPlainText(QString());
    }
    std::printf("  set the text: editor component %.1f ms, QPlainTextEdit %.1f ms, ratio %.1f\n", Median(screen),
                Median(plainEdit), Median(plainEdit) / Median(screen));
  }
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  tarvik::KeepLargeBlocksForReuse();  // as the program does
  QApplication application(argc, argv);
  QStringList lists;
  int runs = 5;
  bool engines = false;
  bool marks = false;
  bool child = false;
  const QStringList args = QApplication::arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      runs = args[++i].toInt();
    else if (args[i] == QLatin1String("--engines"))
      engines = true;
    else if (args[i] == QLatin1String("--marks"))
      marks = true;
    else if (args[i] == QLatin1String("--child"))
      child = true;
    else
      lists << args[i];
  }
  if (lists.isEmpty()) {
    std::fprintf(stderr, "usage: %s [--engines] [--marks] LIST... [--runs N]\n", argv[0]);
    return 2;
  }
  if (child) return RunList(lists.front(), runs, engines, marks);

  std::printf("%d runs a list; times in ms (medians), ratios against tarvik-convert's whole run\n", runs);
  std::printf("%-28s %9s %8s | %8s %8s %8s %8s | %5s %5s %5s | %5s %5s | %6s %6s %6s %6s |\n", "list", "lines", "MB",
              "command", "Read", "Convert", "Write", "Read", "Conv", "Write", "Read+", "peak", "selAll", "resize",
              "Ctrl+E", "type");
  std::fflush(stdout);
  int status = 0;
  for (const QString& list : lists) {
    QStringList childArgs{QStringLiteral("--child"), QStringLiteral("--runs"), QString::number(runs), list};
    if (engines) childArgs << QStringLiteral("--engines");
    if (marks) childArgs << QStringLiteral("--marks");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QApplication::applicationFilePath(), childArgs);
    process.waitForFinished(-1);
    status |= process.exitCode();
  }
  std::printf("Read+: the first Read's peak resident memory over the memory held before it, in list sizes\n");
  std::printf("peak: resident memory after Read and Convert, in list sizes\n");
  return status;
}
