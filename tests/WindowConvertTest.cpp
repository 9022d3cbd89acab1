// The window's Convert, which runs tarvik-convert's conversion in chunks on
// several workers, against the one-thread run over the same panes
// (ConvertCacheList into a pane that holds what Memo2 held): the same Memo2
// text, counters, marks and left-out line, for tables of inputs and settings,
// on one worker and on several; a Memo2 without room for every line; and a
// Convert that fails on the way.
#include <QtTest>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/IntegerText.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "stream/StreamConvert.h"
#include "tests/WindowFixture.h"
#include "tests/support/ChoiceNames.h"
#include "tests/support/SampleLines.h"
#include "window/LineOutcomes.h"

namespace tarvik {

namespace {

using namespace testing_support;

// The controls set as settings say, so that Convert takes them.
void PutInControls(TForm1& w, const TFilterSettings& s) {
  const auto text = [](QLineEdit* edit, const std::string& t) { edit->setText(QString::fromStdString(t)); };
  text(w.Edit1, s.LonMinText);
  text(w.Edit2, s.LonMaxText);
  text(w.Edit3, s.LatMinText);
  text(w.Edit4, s.LatMaxText);
  text(w.Edit5, s.TextLengthText);
  const std::pair<QCheckBox*, bool> boxes[] = {
      {w.CheckBox1, s.IncludeTraditional}, {w.CheckBox2, s.IncludeMulti},      {w.CheckBox3, s.IncludeWebcam},
      {w.CheckBox4, s.IncludeEvent},       {w.CheckBox5, s.IncludeVirtual},    {w.CheckBox6, s.IncludeUnknown},
      {w.CheckBox7, s.AddWaypointId},      {w.CheckBox8, s.AddCacheType},      {w.CheckBox9, s.AddCacheSize},
      {w.CheckBox10, s.AddText},           {w.CheckBox11, s.IncludeOther},     {w.CheckBox12, s.LeaveOutFound},
      {w.CheckBox13, s.LeaveOutDisabled},  {w.CheckBox14, s.LeaveOutArchived}, {w.CheckBox15, s.KeepWaypoints},
  };
  for (const auto& [box, on] : boxes) box->setChecked(on);
}

struct TCase {
  const char* name;
  std::string input;                             // Memo1
  std::string output;                            // what Memo2 holds before
  std::function<void(TFilterSettings&)> adjust;  // from the initial settings
};

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// More than the one part of its text that a pane hands out at a time (the
// pane's text past ASCII goes out in parts), with failures among them.
std::string ManyLinesPastAscii() {
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += i % 7 == 0 ? "GC" + std::to_string(i) +
                             ",Stra\xDF"
                             "e,o,d,x,Lat,1,Traditional,Small,W\r\n"
                       : "GC" + std::to_string(i) +
                             ",\"Br\xFC"
                             "cke " +
                             std::to_string(i) + "\xB0\",o,d,x,47." + std::to_string(i) + ",8.5,Multi-cache,Regular,W" +
                             std::to_string(i) + "\r\n";
  return text;
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"failed lines",
       Lines({"Code,Name,Owner,Date,X,Lat,Lon,Type,Size,Id", "", "   ", kMill, "a,b,c,d,e,1E400,2,Event,Small,W",
              "a,b,c,d,e,1", "a,b,c,d,e,1,2", "a,b,c,d,e,1,200", kMill}),
       "", [](TFilterSettings&) {}},
      {"filtered lines",
       Lines({kMill, "a,b,c,d,e,1,2,Letterbox,S,W", "a,b,c,d,e,1,8.25,Traditional,S,W", "a,b,c,d,e,1,9,Trad",
              "a,b,c,d,e,1,9,Multi,Small,M1"}),
       "", [](TFilterSettings& s) { s.LonMinText = "8.25", s.IncludeMulti = false; }},
      {"a pocket query with its waypoints",
       Lines({GpxWaypoint("PK1", "GC1"), GpxCache("GC1", "Earthcache"), GpxWaypoint("PK2", "GC1"),
              GpxCache("GC2", "Multi-cache", "Available", "Found"), GpxWaypoint("PK3", "GC2"),
              GpxCache("GC3", "Multi-cache", "Archived"), GpxCache("GC4", "Multi-cache"), GpxWaypoint("PK4", "GC4"),
              GpxWaypoint("PK5", "")}),
       "", [](TFilterSettings& s) { s.KeepWaypoints = true, s.LeaveOutFound = true, s.LeaveOutArchived = true; }},
      {"a pocket query without its waypoints",
       Lines({GpxWaypoint("PK1", "GC1"), GpxCache("GC1", "Earthcache"), GpxCache("GC2", "Multi-cache", "Disabled"),
              GpxCache("GC3", "Multi-cache"), GpxWaypoint("PK3", "GC3")}),
       "", [](TFilterSettings& s) { s.IncludeOther = true, s.LeaveOutDisabled = true; }},
      {"bound and length texts that are not numbers",
       Lines({kMill, "a,b,c,d,e,1,-200,Traditional,S,W", "a,b,c,d,e,1,2,Multi,S,W"}), "",
       [](TFilterSettings& s) { s.LonMinText = "-190", s.LonMaxText = "abc", s.TextLengthText = "x"; }},
      {"Memo2 with a last line without its break", Lines({kMill, "bad", kMill}), "typed", [](TFilterSettings&) {}},
      {"Memo2 with lines", Lines({kMill, "bad", kMill}), "a\r\n\r\nb\r\n", [](TFilterSettings&) {}},
      {"lines past the read limit",
       Lines({kMill + std::string(5000, 'x'), "a,\"" + std::string(5000, 'n') + "\",c,d,e,1,2,Traditional,S,W",
              "a," + std::string(4100, 'n') + ",c,d,e,1,2,Traditional,S,W", kMill}),
       "", [](TFilterSettings&) {}},
      {"an empty input", "", "kept\r\nx", [](TFilterSettings&) {}},
      {"many lines past ASCII", ManyLinesPastAscii(), "", [](TFilterSettings&) {}},
  };
  return cases;
}

// How Convert runs: on one worker, and on several in small chunks.
std::vector<std::pair<const char*, TStreamOptions>> Runs() {
  TStreamOptions one;
  one.Workers = 1;
  TStreamOptions several;
  several.Workers = 4;
  several.ChunkBytes = 64;
  return {{"one worker", one}, {"four workers", several}};
}

// Where the window's marks differ from the one-thread run's; empty when nowhere.
QString MarksDiffer(const TLineOutcomes& window, const TLineOutcomes& oneThread) {
  if (window.LineCount() != oneThread.LineCount())
    return QString("%1 lines marked, not %2").arg(window.LineCount()).arg(oneThread.LineCount());
  for (int i = 0; i < window.LineCount(); ++i)
    if (window.OutcomeAt(i) != oneThread.OutcomeAt(i) || window.TextAt(i) != oneThread.TextAt(i))
      return QString("line %1: '%2', not '%3'")
          .arg(i)
          .arg(QString::fromUtf8(window.TextAt(i).data(), static_cast<qsizetype>(window.TextAt(i).size())))
          .arg(QString::fromUtf8(oneThread.TextAt(i).data(), static_cast<qsizetype>(oneThread.TextAt(i).size())));
  return {};
}

QString Figure(std::int32_t n) { return QString::fromStdString(IntegerToText(n)); }

}  // namespace

class WindowConvertTest : public QObject {
  Q_OBJECT

 private slots:
  void TheOneThreadRunsPaneCountersMarksAndLeftOut();
  void AMemo2WithoutRoomTakesTheLinesOneByOne();
  void AConvertThatFailsOnTheWayLeavesMemo2AndTheCounters();
};

void WindowConvertTest::TheOneThreadRunsPaneCountersMarksAndLeftOut() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  for (const TCase& c : Cases()) {
    TFilterSettings settings;
    c.adjust(settings);
    // The one-thread run over the same bytes.
    TMemoryPane input;
    input.SetPaneText(c.input);
    TMemoryPane output;
    output.SetPaneText(c.output);
    TLineOutcomes outcomes(WindowChoiceNames());
    outcomes.Start(input.LineCount());
    TLeftOutCounts leftOut;
    const TConvertCounters counters = ConvertCacheList(input, settings, output, &outcomes, &leftOut);

    for (const auto& [runName, options] : Runs()) {
      const QByteArray where = QByteArray(c.name) + ", " + runName;
      w.Memo1->SetPaneText(c.input);
      w.Memo2->SetPaneText(c.output);
      PutInControls(w, settings);
      w.ConvertOptions = options;
      w.Button2->click();
      QVERIFY2(f.boxes.empty(), where);
      QVERIFY2(w.Memo2->PaneText() == output.Text(), where);
      QCOMPARE(w.Label8->text() + " " + w.Label9->text() + " " + w.Label10->text(),
               Figure(counters.Records) + " " + Figure(counters.Size) + " " + Figure(counters.Errors));
      const QString marks = MarksDiffer(w.InputMarks().Outcomes(), outcomes);
      QVERIFY2(marks.isEmpty(), where + ": " + marks.toUtf8());
      QCOMPARE(w.Label11->text(), QString::fromStdString(LeftOutText(leftOut, WindowChoiceNames())));
    }
  }
}

// A Memo2 that has no room for all the lines: they go in one by one as the
// one-thread run appends them, and each that does not fit is a failed line.
void WindowConvertTest::AMemo2WithoutRoomTakesTheLinesOneByOne() {
  SetDecimalSeparator('.');
  TMemoryPane input;
  input.SetPaneText(
      Lines({kMill, "a,\"" + std::string(300, 'n') + "\",c,d,e,1,2,Traditional,S,W", "bad", kMill, kMill, kMill}));
  TFilterSettings settings;
  settings.TextLengthText = "400";
  const TPaneCapacity capacities[] = {
      {150, TScreenPane::kDefaultLineCapacity},  // room for a few lines
      {TScreenPane::kDefaultTextCapacity, 100},  // the long line does not fit
  };
  for (const TPaneCapacity& capacity : capacities) {
    TScreenPane oneThreadPane(nullptr, capacity);
    oneThreadPane.SetPaneText("typed");
    TLineOutcomes oneThreadOutcomes;
    oneThreadOutcomes.Start(input.LineCount());
    const TConvertCounters expected = ConvertCacheList(input, settings, oneThreadPane, &oneThreadOutcomes);
    QVERIFY(expected.Errors > 1);  // the line that fails, and a line that does not fit
    for (const auto& [runName, options] : Runs()) {
      TScreenPane pane(nullptr, capacity);
      pane.SetPaneText("typed");
      TLineOutcomes outcomes;
      outcomes.Start(input.LineCount());
      const TConvertCounters counters = ConvertPanes(input, settings, pane, &outcomes, options);
      QVERIFY2(pane.PaneText() == oneThreadPane.PaneText(), runName);
      QCOMPARE(Figure(counters.Records) + " " + Figure(counters.Size) + " " + Figure(counters.Errors),
               Figure(expected.Records) + " " + Figure(expected.Size) + " " + Figure(expected.Errors));
      const QString marks = MarksDiffer(outcomes, oneThreadOutcomes);
      QVERIFY2(marks.isEmpty(), marks.toUtf8());
    }
  }
}

// A Convert that fails on the way (here no chunk of the input can be had, as
// when memory runs out) shows the failure in the error box; Memo2 and the
// counters stay as they were, and the last run's marks and left-out line are
// gone. The next Convert works.
void WindowConvertTest::AConvertThatFailsOnTheWayLeavesMemo2AndTheCounters() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(Lines({kMill, "bad", GpxCache("GC1", "Earthcache")}));
  w.Button2->click();
  const std::string memo2 = w.Memo2->PaneText();
  const QString counters = w.Label8->text() + " " + w.Label9->text() + " " + w.Label10->text();
  QCOMPARE(counters, QString("1 %1 1").arg(kMillPoi.size() + 2));
  QVERIFY(!w.Label11->text().isEmpty());
  QVERIFY(!w.InputMarks().TextAt(1).isEmpty());

  for (const int workers : {1, 4}) {
    w.ConvertOptions.Workers = workers;
    w.ConvertOptions.ChunkBytes = SIZE_MAX;  // more than a string can hold
    w.Button2->click();
    QCOMPARE(f.boxes.size(), std::size_t{1});
    QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
    QVERIFY(!f.boxes[0].text.isEmpty());
    f.boxes.clear();
    QVERIFY(w.Memo2->PaneText() == memo2);
    QCOMPARE(w.Label8->text() + " " + w.Label9->text() + " " + w.Label10->text(), counters);
    QCOMPARE(w.Label11->text(), QString());
    QCOMPARE(w.InputMarks().TextAt(1), QString());
  }

  w.ConvertOptions = TStreamOptions{};
  w.Button2->click();
  QVERIFY(f.boxes.empty());
  QVERIFY(w.Memo2->PaneText() == memo2 + memo2);
  QCOMPARE(w.Label8->text(), QStringLiteral("2"));
  QVERIFY(!w.InputMarks().TextAt(1).isEmpty());
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowConvertTest)
#include "WindowConvertTest.moc"
