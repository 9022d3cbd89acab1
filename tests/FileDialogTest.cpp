// The Qt file dialog behind TFileDialog: settings in, a confirmed choice out,
// run modally and answered from a timer as a user would.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "window/FileCommands.h"
#include "window/QtFileDialog.h"

namespace tarvik {

namespace {

// Answers every modal file dialog that comes up with the next step.
class TDialogAnswerer {
 public:
  // Must exist before Execute is called, which returns only when its dialog has closed; the timer
  // fires from the dialog's own event loop. timer_ is declared last and so destroyed first, which
  // ends the callbacks before the steps go.
  explicit TDialogAnswerer(std::vector<std::function<void(QFileDialog&)>> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Dialogs beyond the last step are left alone and stay open, so a test gives one step for
      // each showing it expects. This also lets an answerer whose steps are used up live on beside
      // a newer one.
      if (!dialog || !dialog->isVisible() || next_ >= steps_.size() || dialog == answered_) return;
      // One step per showing: the same dialog may come up again.
      answered_ = dialog;
      // Ready for the next showing once this one ends. The connection serves once, since each
      // showing makes its own.
      QObject::connect(
          dialog, &QDialog::finished, &timer_, [this] { answered_ = nullptr; }, Qt::SingleShotConnection);
      // Run last: accept() in a step can emit finished before it returns, and setting answered_
      // after that would block the next showing.
      steps_[next_++](*dialog);
    });
    timer_.start(10);
  }
  // Steps started so far, which tells how many times a dialog came up.
  std::size_t Answered() const { return next_; }

 private:
  std::vector<std::function<void(QFileDialog&)>> steps_;
  std::size_t next_ = 0;
  QFileDialog* answered_ = nullptr;
  QTimer timer_;
};

std::string Utf8(const QString& s) { return s.toStdString(); }

// What a user types into the dialog's name box.
void TypeFileName(QFileDialog& dialog, const QString& name) {
  // The object name inside Qt's own widget dialog; a native dialog has no such child.
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setText(name);
}

}  // namespace

class FileDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void NameFilters_data();
  void NameFilters();
  void ConfiguresTheDialog();
  void ConfirmedChoiceIsKept();
  void OpensInTheFolderItIsGiven();
  void CancelChangesNothing();
  void TypedWildcardFiltersAndStaysOpen_data();
  void TypedWildcardFiltersAndStaysOpen();
  void ReadsDialogTakesSeveralFiles();
};

// A filter is a row of description|patterns pairs, with semicolons between patterns. A bare or
// dotted extension gets a star, while a pattern with a star or a dot inside stays: "A|a;b.txt"
// gives "A (*.a b.txt)". A description without patterns gives no filter.
void FileDialogTest::NameFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("dot extension") << "GeoCache Datenbank|.db" << QStringList{"GeoCache Datenbank (*.db)"};
  QTest::newRow("bare extension") << "POI Warner File|asc" << QStringList{"POI Warner File (*.asc)"};
  QTest::newRow("wildcard kept") << "All|*.*" << QStringList{"All (*.*)"};
  QTest::newRow("two pairs, two patterns") << "A|a;b.txt|B|.x" << QStringList{"A (*.a b.txt)", "B (*.x)"};
  QTest::newRow("no pattern") << "Lonely" << QStringList{};
}

void FileDialogTest::NameFilters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, expected);
  QCOMPARE(NameFiltersOf(Utf8(filter)), expected);
}

void FileDialogTest::ConfiguresTheDialog() {
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  open.Filter = "GeoCache Datenbank|.db";
  open.FileName = "GC*.db";
  open.DefaultExt = "db";
  open.Options = ofHideReadOnly | ofEnableSizing;
  QFileDialog dialog;
  // Set before Configure, so that the settings go to Qt's widgets and not to the system's dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  open.Configure(dialog);
  QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
  QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);  // the file need not exist
  QCOMPARE(dialog.nameFilters(), QStringList{"GeoCache Datenbank (*.db)"});
  QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("GeoCache Datenbank (*.db)"));
  QCOMPARE(dialog.defaultSuffix(), QStringLiteral("db"));

  TQtFileDialog save(TFileDialogKind::Save, nullptr);
  save.Filter = "POI Warner File|asc";
  save.Options = ofOverwritePrompt | ofHideReadOnly | ofExtensionDifferent | ofEnableSizing;
  QFileDialog saveDialog;
  save.Configure(saveDialog);
  QCOMPARE(saveDialog.acceptMode(), QFileDialog::AcceptSave);
  QVERIFY(!saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
  // The first check would pass on Qt's default alone; configuring the same dialog again without
  // the flag shows that the option follows it.
  save.Options &= ~ofOverwritePrompt;
  save.Configure(saveDialog);
  QVERIFY(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
}

// The folder kept from the last run: the dialog opens there with its own
// name to start from, unless that name is a full path of its own.
void FileDialogTest::OpensInTheFolderItIsGiven() {
  QTemporaryDir kept;
  QTemporaryDir other;
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  SetUpOpenDialog1(open);
  // Counts here because the name from SetUpOpenDialog1, GC*.db, has no folder of its own.
  open.InitialDir = Utf8(kept.path());
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  open.Configure(dialog);
  QCOMPARE(dialog.directory().absolutePath(), QDir(kept.path()).absolutePath());
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  QCOMPARE(edit->text(), QStringLiteral("GC*.db"));
  // InitialDir still names the other folder, so the full path has to win over it.
  open.FileName = Utf8(other.filePath(QStringLiteral("list.db")));
  // A new dialog, so that no folder is left over from the first Configure.
  QFileDialog again;
  again.setOption(QFileDialog::DontUseNativeDialog);
  open.Configure(again);
  QCOMPARE(again.directory().absolutePath(), QDir(other.path()).absolutePath());
}

void FileDialogTest::ConfirmedChoiceIsKept() {
  QTemporaryDir dir;
  const QString chosen = dir.filePath(QString::fromUtf8("D°Freizeit°Geocaching.asc"));
  TQtFileDialog save(TFileDialogKind::Save, nullptr);
  save.Filter = "POI Warner File|asc";
  save.FileName =
      "D\xC2\xB0"
      "Freizeit\xC2\xB0"
      "Geocaching.asc";
  // The last two flags are set beforehand to show that a confirmed run clears them when they do
  // not apply.
  save.Options = ofOverwritePrompt | ofExtensionDifferent | ofReadOnly;
  // The folder is new and holds no such file, so no question about overwriting comes between.
  TDialogAnswerer answer({[&](QFileDialog& d) {
    QCOMPARE(d.acceptMode(), QFileDialog::AcceptSave);
    d.setDirectory(dir.path());
    TypeFileName(d, QFileInfo(chosen).fileName());
    // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's version.
    static_cast<QDialog&>(d).accept();
  }});
  QVERIFY(save.Execute());
  QCOMPARE(save.FileName, Utf8(chosen));
  // Filter pairs count from 1.
  QCOMPARE(save.FilterIndex, 1);
  QCOMPARE(save.Options, static_cast<unsigned>(ofOverwritePrompt));  // no default extension: not "different"

  // The next use starts in the folder of the file chosen last.
  QFileDialog again;
  again.setOption(QFileDialog::DontUseNativeDialog);
  save.Configure(again);
  QCOMPARE(again.directory().absolutePath(), QDir(dir.path()).absolutePath());

  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  open.Filter = "GeoCache Datenbank|.db";
  open.DefaultExt = "db";
  // The first answerer is still polling, but its only step is used, so this dialog is left to the
  // new one.
  TDialogAnswerer answerOpen({[&](QFileDialog& d) {
    d.setDirectory(dir.path());
    // The extension txt against the default db is what sets ofExtensionDifferent below.
    TypeFileName(d, QStringLiteral("list.txt"));
    static_cast<QDialog&>(d).accept();
  }});
  QVERIFY(open.Execute());
  QCOMPARE(open.FileName, Utf8(dir.filePath("list.txt")));
  QVERIFY(open.Options & ofExtensionDifferent);
}

void FileDialogTest::CancelChangesNothing() {
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  open.Filter = "GeoCache Datenbank|.db";
  open.FileName = "GC*.db";
  // ofExtensionDifferent is set beforehand, so that a cancelled run that worked the flags out anew
  // would show.
  open.Options = ofHideReadOnly | ofExtensionDifferent;
  TDialogAnswerer answer({[](QFileDialog& d) { d.reject(); }});
  QVERIFY(!open.Execute());
  // Shows that the dialog did come up and was rejected, and that Execute did not give false by
  // itself.
  QCOMPARE(answer.Answered(), std::size_t{1});
  QCOMPARE(open.FileName, std::string("GC*.db"));
  QCOMPARE(open.Options, static_cast<unsigned>(ofHideReadOnly | ofExtensionDifferent));
}

// With several files allowed too: a single typed name is taken as ever.
void FileDialogTest::TypedWildcardFiltersAndStaysOpen_data() {
  QTest::addColumn<unsigned>("options");
  QTest::newRow("one file") << static_cast<unsigned>(ofHideReadOnly | ofEnableSizing);
  QTest::newRow("several files") << static_cast<unsigned>(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing);
}

void FileDialogTest::TypedWildcardFiltersAndStaysOpen() {
  QFETCH(unsigned, options);
  QTemporaryDir dir;
  QFile file(dir.filePath("GC1.db"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  open.Filter = "GeoCache Datenbank|.db";
  // A pattern with a folder before it: the folder is where the dialog opens, and the filter shown
  // later is GC*.db alone.
  open.FileName = Utf8(dir.filePath("GC*.db"));
  open.Options = options;
  QStringList filtersShown;
  // Two showings: confirming the pattern brings the dialog back with the pattern as its filter,
  // and the second step then picks a real file.
  TDialogAnswerer answer({[](QFileDialog& d) { static_cast<QDialog&>(d).accept(); },  // confirms the pattern itself
                          [&](QFileDialog& d) {
                            filtersShown = d.nameFilters();
                            TypeFileName(d, QStringLiteral("GC1.db"));
                            static_cast<QDialog&>(d).accept();
                          }});
  QVERIFY(open.Execute());
  QCOMPARE(answer.Answered(), std::size_t{2});
  QCOMPARE(filtersShown, QStringList{"GC*.db"});
  QCOMPARE(open.FileName, Utf8(dir.filePath("GC1.db")));
  // With several files allowed, one typed name still gives a list of one.
  QCOMPARE(open.Files, std::vector<std::string>{open.FileName});

  // A typed name of no file is confirmed, for Read to report.
  TQtFileDialog fresh(TFileDialogKind::Open, nullptr);
  fresh.Filter = "GeoCache Datenbank|.db";
  fresh.FileName = "GC*.db";
  fresh.Options = options;
  TDialogAnswerer answerMissing({[&](QFileDialog& d) {
    d.setDirectory(dir.path());
    TypeFileName(d, QStringLiteral("missing.db"));
    static_cast<QDialog&>(d).accept();
  }});
  // Execute gives true although the file does not exist; the error comes when the file is opened.
  QVERIFY(fresh.Execute());
  QCOMPARE(fresh.FileName, Utf8(dir.filePath("missing.db")));
}

// Read's dialog lets its lists select several files, and a confirmed choice
// of several gives them all, FileName the first; the save dialog and an open
// dialog without the option select one.
void FileDialogTest::ReadsDialogTakesSeveralFiles() {
  // Gives the selection modes of the list view and the detail view, which must agree because the
  // user can switch between them. Each call configures a new dialog, so no mode carries over from
  // the call before.
  auto selectionModes = [](const TQtFileDialog& settings) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    settings.Configure(dialog);
    return QList<QAbstractItemView::SelectionMode>{dialog.findChild<QListView*>("listView")->selectionMode(),
                                                   dialog.findChild<QTreeView*>("treeView")->selectionMode()};
  };
  using M = QAbstractItemView::SelectionMode;
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  SetUpOpenDialog1(open);
  QCOMPARE(selectionModes(open), (QList<M>{M::ExtendedSelection, M::ExtendedSelection}));
  TQtFileDialog save(TFileDialogKind::Save, nullptr);
  SetUpSaveDialog1(save);
  // The flag is added on purpose: a save dialog must select one file even with it.
  save.Options |= ofAllowMultiSelect;
  QCOMPARE(selectionModes(save), (QList<M>{M::SingleSelection, M::SingleSelection}));
  open.Options &= ~ofAllowMultiSelect;
  QCOMPARE(selectionModes(open), (QList<M>{M::SingleSelection, M::SingleSelection}));

  QTemporaryDir dir;
  for (const char* name : {"a.db", "b.gpx"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // Brings back ofAllowMultiSelect, removed above.
  SetUpOpenDialog1(open);
  TDialogAnswerer answer({[&](QFileDialog& d) {
    d.setDirectory(dir.path());
    // Several names are typed in quotes with a space between. b.gpx stands first, against the
    // alphabet, so that the result shows the typed order is kept.
    TypeFileName(d, QStringLiteral("\"b.gpx\" \"a.db\""));
    static_cast<QDialog&>(d).accept();
  }});
  QVERIFY(open.Execute());
  QCOMPARE(open.Files, (std::vector<std::string>{Utf8(dir.filePath("b.gpx")), Utf8(dir.filePath("a.db"))}));
  QCOMPARE(open.FileName, Utf8(dir.filePath("b.gpx")));
  // gpx differs from the default db; a.db, the second file, would not set the flag.
  QVERIFY(open.Options & ofExtensionDifferent);  // of the first file, as FileName
}

}  // namespace tarvik

// Makes the QApplication these widgets need. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tarvik::FileDialogTest)
#include "FileDialogTest.moc"
