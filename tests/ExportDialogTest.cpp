// The Export dialog: its defaults, the files it writes (those the export
// core writes for the same choices, the window's panes and counters left as
// they were), the question before files are replaced, GPI without GPSBabel
// and with a failing one, a failure part way, and the choices kept from one
// opening to the next.

#include <sys/stat.h>

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "poi/PoiExport.h"
#include "tests/WindowFixture.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/ReplaceAnswer.h"
#include "tests/support/SampleLines.h"
#include "window/ErrorBox.h"
#include "window/ExportDialog.h"
#include "window/FolderDialog.h"

namespace tarvik {
namespace {

using namespace testing_support;

// Two traditional caches, one off the world (line 3), a parking area and a
// line that fails.
const std::string kInput = GpxLine("GC1", "47.5", "8.25", "Traditional Cache", "Cache") + "\r\n" +
                           GpxLine("GC2", "47.6", "8.35", "Traditional Cache", "Cache") + "\r\n" +
                           GpxLine("GC3", "120.5", "8.45", "Traditional Cache", "Cache") + "\r\n" +
                           GpxLine("PK2", "47.61", "8.36", "Parking Area", "Waypoint") + "\r\n" + "not,a,cache\r\n";

TFilterSettings WithWaypoints() {
  TFilterSettings settings;
  settings.KeepWaypoints = true;
  return settings;
}

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : NamesIn(folder)) files[name] = ReadBytes(folder + "/" + name);
  return files;
}

// A stand-in for GPSBabel, first on PATH while it lives.
class TStandIn {
 public:
  explicit TStandIn(const std::string& body) : path_("PATH", dir_.Path() + ":" + std::getenv("PATH")) {
    const std::string program = dir_.File("gpsbabel");
    WriteBytes(program, "#!/bin/sh\n" + body);
    ::chmod(program.c_str(), 0755);
  }

 private:
  TTempDir dir_;
  TEnvironment path_;
};

// A GPSBabel that makes its GPI file of its arguments, the GPX file and the
// icon, so that the file shows what it was given.
const char kEchoingGpsBabel[] = "{ printf '%s\\n' \"$@\"; cat in.gpx; cat icon.bmp; } > out.gpi\n";

// The dialog's dialogs and question, scripted, and the error boxes recorded.
class TExportFixture {
 public:
  TExportFixture() {
    previousHook_ = SetErrorBoxHook([this](const QString&, const QString& text) { boxes << text; });
    services.MakeBrowser = [this](TExportTarget target, QWidget*) {
      auto dialog = std::make_unique<TScriptedDialog>();
      (target == TExportTarget::Folder ? folderDialog : fileDialog) = dialog.get();
      return dialog;
    };
    services.AskToReplace = [this](QWidget*, const std::string& folder, const std::vector<std::string>& names) {
      std::string asked = folder + ":";
      for (const std::string& name : names) asked += " [" + name + "]";
      questions.push_back(asked);
      busyWhileAsked = busyWhileAsked || QApplication::overrideCursor() != nullptr;
      return replace;
    };
  }
  ~TExportFixture() { SetErrorBoxHook(previousHook_); }

  TExportServices services;
  TScriptedDialog* folderDialog = nullptr;
  TScriptedDialog* fileDialog = nullptr;
  bool replace = true;
  std::vector<std::string> questions;
  bool busyWhileAsked = false;  // the busy cursor showed over a question
  QStringList boxes;

 private:
  TErrorBoxHook previousHook_;
};

// Sets the dialog's target as a user types it.
void TypeTarget(TExportDialog& dialog, const std::string& path) {
  dialog.TargetEdit->clear();
  QTest::keyClicks(dialog.TargetEdit, FromPath(path));
}

void ChooseFormat(TExportDialog& dialog, TPoiFormat format) {
  QRadioButton* const buttons[] = {dialog.AscButton, dialog.Ov2Button, dialog.GpxButton, dialog.GpiButton};
  buttons[static_cast<int>(format)]->click();
}

}  // namespace

class ExportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void StartsAtItsDefaults();
  void WritesWhatTheCoreWritesAndLeavesThePanes_data();
  void WritesWhatTheCoreWritesAndLeavesThePanes();
  void AsksOnceBeforeReplacing_data();
  void AsksOnceBeforeReplacing();
  void TheQuestionNamesTheFilesAndDefaultsToNo();
  void WithoutGpsBabelGpiSaysWhatToInstall();
  void AFailingGpsBabelShowsItsWordsAndWritesNothing();
  void AFailurePartWayNamesTheFilesWritten();
  void TheTargetFollowsTheChoices();
  void ExportKeepsTheChoicesForTheNextOpening();
  void TheFolderDialogOpensAtTheFolder();
};

void ExportDialogTest::init() { SetDecimalSeparator('.'); }

void ExportDialogTest::StartsAtItsDefaults() {
  TExportFixture f;
  TMemoryPane input;
  TExportSettings kept;
  TExportDialog d(input, TFilterSettings(), kept, f.services);
  QCOMPARE(d.windowTitle(), QStringLiteral("Export"));
  QVERIFY(d.isModal());
  QVERIFY(d.AscButton->isChecked());
  QVERIFY(d.SplitBox->isChecked());
  QCOMPARE(d.TargetLabel->text(), QStringLiteral("Folder:"));
  QCOMPARE(d.TargetEdit->text(), QString());
  QVERIFY(!d.ExportButton->isEnabled());  // no target yet
  QCOMPARE(d.BrowseButton->text(), QStringLiteral("Browse..."));
  QCOMPARE(d.CancelButton->text(), QStringLiteral("Cancel"));
  QVERIFY(d.DistanceGroup->isEnabled());
  QStringList names;
  for (QSpinBox* spin : d.Distances) {
    QCOMPARE(spin->value(), 0);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 32767);
    QCOMPARE(spin->text(), QStringLiteral("none"));
    names << spin->objectName();
  }
  QCOMPARE(names, (QStringList{"DistanceTrad", "DistanceMult", "DistanceWebc", "DistanceEven", "DistanceVirt",
                               "DistanceUnkn", "DistanceOther", "DistanceWaypoint"}));
  QCOMPARE(d.Summary->toPlainText(), QString());
  QVERIFY(f.folderDialog && f.fileDialog);
}

// Each format, by type and in one file, with alert distances for the
// traditional caches and the waypoints: the files are byte for byte those
// the core writes for the same choices, and the summary names them, the POI
// left out for its latitude and the line that failed. The window's output
// pane and counters stay as they were.
void ExportDialogTest::WritesWhatTheCoreWritesAndLeavesThePanes_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<bool>("split");
  QTest::addColumn<QString>("summary");  // %1 the target
  const QString leftOut = QStringLiteral(
      "1 POI left out for coordinates the format cannot hold:\n"
      "  line 3: latitude 120.5000000 outside -90..90\n");
  const QString failed = QStringLiteral("1 input line could not be converted and went into no file.");
  QTest::newRow("AscByType") << int(TPoiFormat::Asc) << true
                             << QStringLiteral(
                                    "Written in %1:\n"
                                    "  Traditional Cache 250m.asc (3 POIs) with its icon Traditional Cache 250m.bmp\n"
                                    "  Parking Area 40m.asc (1 POI) with its icon Parking Area 40m.bmp\n") +
                                    failed;
  QTest::newRow("Ov2ByType") << int(TPoiFormat::Ov2) << true
                             << QStringLiteral(
                                    "Written in %1:\n"
                                    "  Traditional Cache 250m.ov2 (2 POIs) with its icon Traditional Cache 250m.bmp\n"
                                    "  Parking Area 40m.ov2 (1 POI) with its icon Parking Area 40m.bmp\n") +
                                    leftOut + failed;
  QTest::newRow("GpxByType") << int(TPoiFormat::Gpx) << true
                             << QStringLiteral(
                                    "Written in %1:\n"
                                    "  Traditional Cache.gpx (2 POIs) with its icon Traditional Cache.bmp\n"
                                    "  Parking Area.gpx (1 POI) with its icon Parking Area.bmp\n") +
                                    leftOut + failed;
  QTest::newRow("GpiByType") << int(TPoiFormat::Gpi) << true
                             << QStringLiteral(
                                    "Written in %1:\n"
                                    "  Traditional Cache.gpi (2 POIs) with its icon Traditional Cache.bmp\n"
                                    "  Parking Area.gpi (1 POI) with its icon Parking Area.bmp\n") +
                                    leftOut + failed;
  QTest::newRow("AscOneFile") << int(TPoiFormat::Asc) << false << QStringLiteral("Written: %1 (4 POIs)\n") + failed;
  QTest::newRow("Ov2OneFile") << int(TPoiFormat::Ov2) << false
                              << QStringLiteral("Written: %1 (3 POIs)\n") + leftOut + failed;
  QTest::newRow("GpxOneFile") << int(TPoiFormat::Gpx) << false
                              << QStringLiteral("Written: %1 (3 POIs)\n") + leftOut + failed;
  QTest::newRow("GpiOneFile") << int(TPoiFormat::Gpi) << false
                              << QStringLiteral("Written: %1 (3 POIs)\n") + leftOut + failed;
}

void ExportDialogTest::WritesWhatTheCoreWritesAndLeavesThePanes() {
  QFETCH(int, format);
  QFETCH(bool, split);
  QFETCH(QString, summary);
  const TStandIn gpsbabel(kEchoingGpsBabel);
  TWindowFixture window;
  QVERIFY(window.Show());
  TForm1& w = window.form;
  w.Memo1->SetPaneText(kInput);
  w.Memo2->SetPaneText("kept\r\nlines");
  for (QLabel* counter : {w.Label8, w.Label9, w.Label10}) counter->setText(QStringLiteral("7"));

  TExportFixture f;
  TTempDir byDialog, byCore;
  const std::string name = split ? "out" : "all." + std::string(PoiFormatExtension(TPoiFormat(format)));
  TExportSettings kept;
  TExportDialog d(*w.Memo1, WithWaypoints(), kept, f.services, &w);
  ChooseFormat(d, TPoiFormat(format));
  d.SplitBox->setChecked(split);
  TypeTarget(d, byDialog.File(name));
  d.Distances[0]->setValue(250);  // Trad
  d.Distances[7]->setValue(40);   // Waypoint
  QTest::mouseClick(d.ExportButton, Qt::LeftButton);
  QCOMPARE(f.boxes, QStringList());
  QCOMPARE(d.Summary->toPlainText(), summary.arg(FromPath(byDialog.File(name))));
  QCOMPARE(d.CancelButton->text(), QStringLiteral("Close"));

  TPoiExportChoices choices;
  choices.Format = TPoiFormat(format);
  choices.SplitByType = split;
  choices.Target = byCore.File(name);
  QVERIFY(choices.Proximity.Set("Trad", 250));
  QVERIFY(choices.Proximity.Set("Waypoint", 40));
  TReplaceAnswer yes(true);
  ExportPois(*w.Memo1, WithWaypoints(), choices, yes);
  const std::map<std::string, std::string> written = FilesIn(split ? byDialog.File(name) : byDialog.Path());
  QCOMPARE(written.size(), split ? std::size_t(4) : std::size_t(1));
  QVERIFY(written == FilesIn(split ? byCore.File(name) : byCore.Path()));

  QCOMPARE(w.Memo2->PaneText(), std::string("kept\r\nlines"));
  for (QLabel* counter : {w.Label8, w.Label9, w.Label10}) QCOMPARE(counter->text(), QStringLiteral("7"));
  QCOMPARE(w.Memo1->PaneText(), kInput);
}

// A folder that holds some of the files, or the one file that exists: asked
// once; no writes nothing (the run's files would differ), yes replaces.
void ExportDialogTest::AsksOnceBeforeReplacing_data() {
  QTest::addColumn<bool>("split");
  QTest::addColumn<QString>("existing");  // the file there before, in the target folder
  QTest::addColumn<QString>("asked");     // %1 the folder
  QTest::newRow("ByType") << true << QStringLiteral("Parking Area.ov2")
                          << QStringLiteral(
                                 "%1/out: [Traditional Cache.ov2] [Traditional Cache.bmp] "
                                 "[Parking Area.ov2] [Parking Area.bmp]");
  QTest::newRow("OneFile") << false << QStringLiteral("all.ov2") << QStringLiteral("%1: [all.ov2]");
}

void ExportDialogTest::AsksOnceBeforeReplacing() {
  QFETCH(bool, split);
  QFETCH(QString, existing);
  QFETCH(QString, asked);
  TExportFixture f;
  TTempDir dir;
  const std::string target = dir.File(split ? "out" : "all.ov2");
  TMemoryPane input;
  input.SetPaneText(kInput);
  TExportSettings kept;
  kept.Format = TPoiFormat::Ov2;
  kept.SplitByType = split;
  (split ? kept.Folder : kept.File) = target;
  TExportDialog d(input, WithWaypoints(), kept, f.services);
  d.ExportButton->click();
  QVERIFY(f.questions.empty());  // nothing there yet
  const std::string folder = split ? target : dir.Path();
  const std::string mine = folder + "/" + Path(existing);
  WriteBytes(mine, "mine");
  const std::map<std::string, std::string> before = FilesIn(folder);

  input.SetPaneText(GpxLine("PK9", "1", "2", "Parking Area", "Waypoint") + "\r\n" +
                    GpxLine("GC9", "1", "2", "Traditional Cache", "Cache"));
  f.replace = false;
  d.ExportButton->click();
  QCOMPARE(f.questions, std::vector<std::string>{Path(asked.arg(FromPath(dir.Path())))});
  QVERIFY(FilesIn(folder) == before);
  QCOMPARE(d.Summary->toPlainText(),
           split ? QStringLiteral("Nothing written: the files in %1 are kept.").arg(FromPath(target))
                 : QStringLiteral("Nothing written: %1 is kept.").arg(FromPath(target)));

  f.replace = true;
  d.ExportButton->click();
  QCOMPARE(f.questions.size(), std::size_t(2));
  QVERIFY(ReadBytes(mine) != "mine");
  QVERIFY(FilesIn(folder) != before);
  QCOMPARE(f.boxes, QStringList());
  QVERIFY(!f.busyWhileAsked);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The system's question: a message box that names the folder and the
// files, No the default.
void ExportDialogTest::TheQuestionNamesTheFilesAndDefaultsToNo() {
  QString text;
  bool noIsDefault = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    text = box->windowTitle() + u'|' + box->text();
    noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    box->button(QMessageBox::Yes)->click();
  });
  QVERIFY(AskToReplaceFiles(nullptr, "/media/sd/poi", {"Traditional Cache.ov2", "Traditional Cache.bmp"}));
  QCOMPARE(text, QStringLiteral("Export|/media/sd/poi already holds files that this export would replace:\n\n"
                                "Traditional Cache.ov2\nTraditional Cache.bmp\n\nReplace them?"));
  QVERIFY(noIsDefault);
}

// Without GPSBabel the GPI choice is disabled and says what to install; a
// GPI choice kept from before gives way to the POI list. With it, the
// choice is there.
void ExportDialogTest::WithoutGpsBabelGpiSaysWhatToInstall() {
  TExportFixture f;
  TMemoryPane input;
  TExportSettings kept;
  kept.Format = TPoiFormat::Gpi;
  {
    TTempDir empty;
    const TEnvironment path("PATH", empty.Path());
    TExportDialog d(input, TFilterSettings(), kept, f.services);
    QVERIFY(!d.GpiButton->isEnabled());
    QVERIFY(!d.GpiHint->isHidden());
    QCOMPARE(d.GpiHint->text(), QStringLiteral("Needs GPSBabel: sudo apt-get install gpsbabel"));
    QCOMPARE(d.GpiButton->toolTip(), d.GpiHint->text());
    QVERIFY(d.AscButton->isChecked());
    QVERIFY(d.Choices().Format == TPoiFormat::Asc);
  }
  {
    const TEnvironment path("PATH", "");  // the current folder alone, which holds none
    TTempDir empty;
    const std::string cwd = QDir::currentPath().toStdString();
    QVERIFY(QDir::setCurrent(FromPath(empty.Path())));
    TExportDialog d(input, TFilterSettings(), kept, f.services);
    QVERIFY(QDir::setCurrent(FromPath(cwd)));
    QVERIFY(!d.GpiButton->isEnabled());
  }
  const TStandIn gpsbabel("exit 0\n");
  TExportDialog d(input, TFilterSettings(), kept, f.services);
  QVERIFY(d.GpiButton->isEnabled());
  QVERIFY(d.GpiButton->isChecked());
  QVERIFY(d.GpiHint->isHidden());
}

void ExportDialogTest::AFailingGpsBabelShowsItsWordsAndWritesNothing() {
  const TStandIn gpsbabel("echo 'garmin_gpi: boom' >&2\nexit 3\n");
  TExportFixture f;
  TTempDir dir;
  TMemoryPane input;
  input.SetPaneText(kInput);
  TExportSettings kept;
  kept.Format = TPoiFormat::Gpi;
  kept.Folder = dir.File("out");
  TExportDialog d(input, WithWaypoints(), kept, f.services);
  d.ExportButton->click();
  QCOMPARE(f.boxes, QStringList{QStringLiteral("GPSBabel endete mit Status 3: garmin_gpi: boom.")});
  QVERIFY(dir.Names().empty());
  QCOMPARE(d.Summary->toPlainText(), QString());
  QCOMPARE(d.CancelButton->text(), QStringLiteral("Cancel"));
}

// A name no file can take (a folder holds it): asked about, then the files
// before it are written and named in the error box.
void ExportDialogTest::AFailurePartWayNamesTheFilesWritten() {
  TExportFixture f;
  TTempDir dir;
  QVERIFY(::mkdir(dir.File("Parking Area.gpx").c_str(), 0755) == 0);
  TMemoryPane input;
  input.SetPaneText(kInput);
  TExportSettings kept;
  kept.Format = TPoiFormat::Gpx;
  kept.Folder = dir.Path();
  TExportDialog d(input, WithWaypoints(), kept, f.services);
  d.ExportButton->click();
  QCOMPARE(f.questions, std::vector<std::string>{dir.Path() + ": [Parking Area.gpx]"});
  QCOMPARE(f.boxes, QStringList{FromPath(
                        "Datei " + dir.File("Parking Area.gpx") + " kann nicht erstellt werden; geschrieben sind nur " +
                        dir.File("Traditional Cache.gpx") + ", " + dir.File("Traditional Cache.bmp") + ".")});
  QCOMPARE(dir.Names(), (std::set<std::string>{"Traditional Cache.gpx", "Traditional Cache.bmp", "Parking Area.gpx"}));
  QCOMPARE(d.Summary->toPlainText(), QString());
}

// The target shown is the folder or the file by the split choice, each
// kept while the other shows; the file's extension follows the format;
// Browse runs the dialog of the kind shown, from the target, the file
// dialog with the format's filter pair; the distances are off where the
// choices carry none.
void ExportDialogTest::TheTargetFollowsTheChoices() {
  TExportFixture f;
  TMemoryPane input;
  TExportSettings kept;
  TExportDialog d(input, TFilterSettings(), kept, f.services);
  TypeTarget(d, "/media/sd/poi");
  QVERIFY(d.ExportButton->isEnabled());
  d.SplitBox->click();
  QCOMPARE(d.TargetLabel->text(), QStringLiteral("File:"));
  QCOMPARE(d.TargetEdit->text(), QString());
  QVERIFY(!d.ExportButton->isEnabled());
  QVERIFY(!d.DistanceGroup->isEnabled());  // one POI list
  TypeTarget(d, "/media/sd/caches.asc");
  ChooseFormat(d, TPoiFormat::Ov2);
  QCOMPARE(d.TargetEdit->text(), QStringLiteral("/media/sd/caches.ov2"));
  QVERIFY(!d.DistanceGroup->isEnabled());
  ChooseFormat(d, TPoiFormat::Gpx);
  QVERIFY(d.DistanceGroup->isEnabled());

  f.fileDialog->Choose("/media/sd/picked.gpx");
  d.BrowseButton->click();
  QCOMPARE(f.fileDialog->SettingsSeen, std::string("GPX file|*.gpx|All files|*|/media/sd/caches.gpx|gpx"));
  QCOMPARE(d.TargetEdit->text(), QStringLiteral("/media/sd/picked.gpx"));
  d.SplitBox->click();
  QCOMPARE(d.TargetEdit->text(), QStringLiteral("/media/sd/poi"));
  f.folderDialog->Choose("/media/sd/other");
  d.BrowseButton->click();
  QCOMPARE(f.folderDialog->Runs, 1);
  QCOMPARE(f.folderDialog->SettingsSeen, std::string("|/media/sd/poi|"));
  QCOMPARE(d.TargetEdit->text(), QStringLiteral("/media/sd/other"));
  f.folderDialog->Answer = false;  // cancelled: the target stays
  d.BrowseButton->click();
  QCOMPARE(d.TargetEdit->text(), QStringLiteral("/media/sd/other"));

  const TExportSettings chosen = d.Choices();
  QCOMPARE(chosen.Folder, std::string("/media/sd/other"));
  QCOMPARE(chosen.File, std::string("/media/sd/picked.gpx"));
  QVERIFY(chosen.SplitByType);
  QVERIFY(chosen.Format == TPoiFormat::Gpx);
}

// Export stores the choices for the next opening within the run; Cancel
// leaves them as they were. RunExport opens the dialog modally.
void ExportDialogTest::ExportKeepsTheChoicesForTheNextOpening() {
  TExportFixture f;
  TTempDir dir;
  TMemoryPane input;
  input.SetPaneText(kInput);
  TExportSettings kept;
  const auto inDialog = [](const std::function<void(TExportDialog&)>& act) {
    QTimer::singleShot(0, [act] {
      TExportDialog* d = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TExportDialog*>(top); dialog && dialog->isVisible()) d = dialog;
      QVERIFY(d);
      act(*d);
      d->CancelButton->click();
    });
  };
  bool opened = false;
  inDialog([&](TExportDialog& d) {
    opened = true;
    ChooseFormat(d, TPoiFormat::Gpx);
    d.SplitBox->setChecked(false);
    TypeTarget(d, dir.File("all.gpx"));
    d.Distances[6]->setValue(32767);  // Other
    d.Distances[7]->setValue(15);     // Waypoint
    d.ExportButton->click();
    ChooseFormat(d, TPoiFormat::Ov2);  // after the export: not kept
  });
  RunExport(nullptr, input, WithWaypoints(), kept, f.services);
  QVERIFY(opened);
  QVERIFY(Exists(dir.File("all.gpx")));
  QVERIFY(kept.Format == TPoiFormat::Gpx);
  QVERIFY(!kept.SplitByType);
  QCOMPARE(kept.File, dir.File("all.gpx"));
  QCOMPARE(kept.Proximity.Get("Other"), 32767u);
  QCOMPARE(kept.Proximity.Get("Waypoint"), 15u);
  QCOMPARE(kept.Proximity.Get("Trad"), 0u);

  QString shown;
  inDialog([&](TExportDialog& d) {
    shown = d.GpxButton->isChecked() ? QStringLiteral("gpx") : QStringLiteral("other");
    shown += u' ' + d.TargetEdit->text() + u' ' + d.Distances[6]->text() + u' ' + d.Distances[7]->text();
    d.Distances[7]->setValue(99);
    ChooseFormat(d, TPoiFormat::Asc);
  });
  RunExport(nullptr, input, WithWaypoints(), kept, f.services);
  QCOMPARE(shown, QStringLiteral("gpx %1 32767 m 15 m").arg(FromPath(dir.File("all.gpx"))));
  QVERIFY(kept.Format == TPoiFormat::Gpx);
  QCOMPARE(kept.Proximity.Get("Waypoint"), 15u);
  QCOMPARE(f.boxes, QStringList());
}

// Browse's folder dialog takes folders only and opens in the folder named,
// or where a missing one would be made, its name chosen.
void ExportDialogTest::TheFolderDialogOpensAtTheFolder() {
  TTempDir dir;
  QVERIFY(::mkdir(dir.File("poi").c_str(), 0755) == 0);
  const QString folder = QFileInfo(FromPath(dir.Path())).canonicalFilePath();
  for (const char* name : {"poi", "new"}) {
    TQtFolderDialog browse(nullptr);
    browse.FileName = Path(folder) + "/" + name;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    browse.Configure(dialog);
    QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
    QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
    const bool exists = std::string(name) == "poi";
    QCOMPARE(dialog.directory().absolutePath(), exists ? folder + u'/' + QString::fromLatin1(name) : folder);
    QCOMPARE(dialog.selectedFiles(), QStringList{folder + u'/' + QString::fromLatin1(name)});
    browse.Confirm(dialog);
    QCOMPARE(browse.FileName, Path(folder) + "/" + name);
    QCOMPARE(browse.Files, std::vector<std::string>{browse.FileName});
  }
}

}  // namespace tarvik

QTEST_MAIN(tarvik::ExportDialogTest)
#include "ExportDialogTest.moc"
