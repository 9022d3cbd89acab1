// What the window keeps between runs: saved from one window, restored into a
// new one; the start values wherever a value or the whole file is no good.
// Every settings file here is a temporary one, and QStandardPaths runs in its
// test mode, so the user's own settings are never read or written.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "tests/WindowFixture.h"
#include "window/WindowSettings.h"

namespace tarvik {

namespace {

using TSnapshot = std::map<QString, QString>;

const char* const kBoxNames[] = {"CacheTypes/Traditional",
                                 "CacheTypes/Multi",
                                 "CacheTypes/Webcam",
                                 "CacheTypes/Event",
                                 "CacheTypes/Virtual",
                                 "CacheTypes/Unknown",
                                 "Comment/WaypointId",
                                 "Comment/CacheType",
                                 "Comment/CacheSize",
                                 "Comment/Text",
                                 "CacheTypes/OtherTypes",
                                 "PocketQuery/LeaveOutFound",
                                 "PocketQuery/LeaveOutDisabled",
                                 "PocketQuery/LeaveOutArchived",
                                 "PocketQuery/KeepWaypoints"};

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// What a window holds of what it keeps, under the keys it keeps it by.
TSnapshot Snapshot(TForm1& w) {
  TSnapshot s;
  s["Location/LonMin"] = w.Edit1->text();
  s["Location/LonMax"] = w.Edit2->text();
  s["Location/LatMin"] = w.Edit3->text();
  s["Location/LatMax"] = w.Edit4->text();
  s["Comment/TextLength"] = w.Edit5->text();
  for (int i = 1; i <= 15; ++i)
    s[QString::fromLatin1(kBoxNames[i - 1])] =
        w.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i))->isChecked() ? "true" : "false";
  s["Folders/Read"] = FromPath(w.OpenDialog1->InitialDir);
  s["Folders/Write"] = FromPath(w.SaveDialog1->InitialDir);
  s["Window/Left"] = QString::number(w.pos().x());
  s["Window/Top"] = QString::number(w.pos().y());
  s["Window/Width"] = QString::number(w.width());
  s["Window/Height"] = QString::number(w.height());
  s["Window/Maximized"] = w.windowState() & Qt::WindowMaximized ? "true" : "false";
  s["Window/InputHeight"] = QString::number(w.Panel1->GivenTopHeight());
  const TExportSettings& e = w.ExportChoices;
  s["Export/Format"] = QString::fromLatin1(std::string(PoiFormatExtension(e.Format)).c_str());
  s["Export/SplitByType"] = e.SplitByType ? "true" : "false";
  s["Export/Folder"] = FromPath(e.Folder);
  for (std::size_t i = 0; i < TProximities::kWords; ++i)
    s[QStringLiteral("Export/Proximity") + QString::fromLatin1(std::string(TProximities::Word(i)).c_str())] =
        QString::number(e.Proximity.Get(TProximities::Word(i)));
  return s;
}

TSnapshot RestoredFrom(const QString& file) {
  TWindowFixture f;
  QSettings settings(file, QSettings::IniFormat);
  RestoreWindowSettings(f.form, settings);
  return Snapshot(f.form);
}

TSnapshot Fresh() {
  TWindowFixture f;
  return Snapshot(f.form);
}

QString Differences(const TSnapshot& actual, const TSnapshot& expected) {
  QStringList d;
  for (const auto& [key, value] : expected)
    if (actual.at(key) != value) d << key + ": " + actual.at(key) + " instead of " + value;
  return d.join("; ");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

class WindowSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void TheFileIsInTheConfigFolder();
  void SavedAndRestored();
  void NothingElseIsKept();
  void FirstStartGivesTheStartValues();
  void ABadValueGivesItsStartValue_data();
  void ABadValueGivesItsStartValue();
  void ABrokenFileGivesTheStartValues_data();
  void ABrokenFileGivesTheStartValues();
  void AMaximizedWindowKeepsItsNormalSize();

 private:
  // A window with every kept value changed from its start value, saved.
  void SaveChanged(const QString& file);

  QTemporaryDir dir_;
  QString readFolder_;
  QString writeFolder_;
  TSnapshot changed_;
};

void WindowSettingsTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  readFolder_ = dir_.filePath(QString::fromUtf8("Lists °"));
  writeFolder_ = dir_.filePath(QStringLiteral("POI"));
  QVERIFY(QDir().mkpath(readFolder_) && QDir().mkpath(writeFolder_));
}

// The folder of XDG_CONFIG_HOME (here one of the test's own; test mode is
// left for the look and taken up again).
void WindowSettingsTest::TheFileIsInTheConfigFolder() {
  const QByteArray before = qgetenv("XDG_CONFIG_HOME");
  QStandardPaths::setTestModeEnabled(false);
  qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  const QString path = SettingsFilePath();
  qputenv("XDG_CONFIG_HOME", before);
  QStandardPaths::setTestModeEnabled(true);
  QCOMPARE(path, dir_.filePath(QStringLiteral("tarvik/tarvik.conf")));
  QVERIFY(!QFile::exists(path));
}

void WindowSettingsTest::SaveChanged(const QString& file) {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Edit1->setText(QStringLiteral("5.9"));
  w.Edit2->setText(QStringLiteral("10.5"));
  w.Edit3->setText(QStringLiteral("45.8"));
  w.Edit4->setText(QStringLiteral(" 4.78e1"));  // a pasted text that the check accepts
  w.Edit5->setText(QStringLiteral("0020"));
  for (QCheckBox* box : w.findChildren<QCheckBox*>()) box->setChecked(!box->isChecked());
  // As after a Read and a Write: the dialogs hold the full paths chosen.
  w.OpenDialog1->FileName = QFile::encodeName(readFolder_ + QStringLiteral("/list.db")).toStdString();
  w.SaveDialog1->FileName = QFile::encodeName(writeFolder_ + QStringLiteral("/poi.asc")).toStdString();
  // The export dialog's choices, its file name never kept.
  w.ExportChoices.Format = TPoiFormat::Ov2;
  w.ExportChoices.SplitByType = false;
  w.ExportChoices.Folder = QFile::encodeName(writeFolder_).toStdString();
  w.ExportChoices.File = QFile::encodeName(writeFolder_ + QStringLiteral("/caches.ov2")).toStdString();
  for (std::size_t i = 0; i < TProximities::kWords; ++i)
    w.ExportChoices.Proximity.Set(TProximities::Word(i), static_cast<std::uint32_t>(100 + i));
  w.move(300, 200);
  w.resize(900, 700);
  w.Panel1->SetTopHeight(200);
  QSettings settings(file, QSettings::IniFormat);
  SaveWindowSettings(w, settings);
  settings.sync();
  QCOMPARE(settings.status(), QSettings::NoError);
  changed_ = Snapshot(w);
  changed_["Folders/Read"] = readFolder_;
  changed_["Folders/Write"] = writeFolder_;
}

void WindowSettingsTest::SavedAndRestored() {
  const QString file = dir_.filePath(QStringLiteral("saved.conf"));
  SaveChanged(file);
  const TSnapshot fresh = Fresh();
  for (const auto& [key, value] : changed_)  // all but the maximised state, which has a test of its own
    QVERIFY2(value != fresh.at(key) || key == QLatin1String("Window/Maximized"), qPrintable(key));
  const TSnapshot restored = RestoredFrom(file);
  QVERIFY2(restored == changed_, qPrintable(Differences(restored, changed_)));
  // Read's dialog opens in the folder; the name it starts from stays.
  TWindowFixture f;
  QSettings settings(file, QSettings::IniFormat);
  RestoreWindowSettings(f.form, settings);
  QCOMPARE(f.form.OpenDialog1->FileName, std::string("GC*.db"));
  QCOMPARE(f.form.OpenDialog1->InitialDir, QFile::encodeName(readFolder_).toStdString());
}

// The file holds these keys and no others: no pane's text, no file's name.
void WindowSettingsTest::NothingElseIsKept() {
  const QString file = dir_.filePath(QStringLiteral("keys.conf"));
  SaveChanged(file);
  QSettings settings(file, QSettings::IniFormat);
  QStringList expected;
  for (const auto& entry : changed_) expected << entry.first;
  QStringList keys = settings.allKeys();
  keys.sort();
  expected.sort();
  QCOMPARE(keys, expected);
  QFile raw(file);
  QVERIFY(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  QVERIFY(!bytes.contains("list.db"));
  QVERIFY(!bytes.contains("caches.ov2"));
}

void WindowSettingsTest::FirstStartGivesTheStartValues() {
  const TSnapshot restored = RestoredFrom(dir_.filePath(QStringLiteral("never-written.conf")));
  const TSnapshot fresh = Fresh();
  QVERIFY2(restored == fresh, qPrintable(Differences(restored, fresh)));
  QCOMPARE(fresh.at("Window/Left") + "," + fresh.at("Window/Top"), QStringLiteral("210,105"));
  QCOMPARE(fresh.at("Window/Width") + "x" + fresh.at("Window/Height"), QStringLiteral("720x535"));
  QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("never-written.conf"))));
}

// One value the window could not have saved among good ones: that one
// comes back at its start value (the place and size as one), the rest as
// saved.
void WindowSettingsTest::ABadValueGivesItsStartValue_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  const QString file = dir_.filePath(QStringLiteral("a-file.txt"));
  QVERIFY(WriteFile(file, "x"));
  const std::pair<const char*, QString> rows[] = {
      {"Location/LonMin", "abc"},
      {"Location/LonMin", "1,5"},
      {"Location/LonMax", "1e400"},
      {"Location/LatMin", ""},
      {"Location/LatMax", "--5"},
      {"Comment/TextLength", "2147483648"},
      {"Comment/TextLength", "4.0"},
      {"Comment/TextLength", "40 "},
      {"CacheTypes/Traditional", "maybe"},
      {"CacheTypes/Multi", "1"},
      {"PocketQuery/KeepWaypoints", ""},
      {"Folders/Read", "relative/folder"},
      {"Folders/Read", "/no/such/folder"},
      {"Folders/Write", file},
      {"Window/Width", "-900"},
      {"Window/Height", "0"},
      {"Window/Left", "x"},
      {"Window/Top", "99999999999"},
      {"Window/InputHeight", "15"},
      {"Window/InputHeight", "-1"},
  };
  for (const auto& [key, value] : rows)
    QTest::addRow("%s = '%s'", key, qPrintable(value)) << QString::fromLatin1(key) << value;
}

void WindowSettingsTest::ABadValueGivesItsStartValue() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  const QString file = dir_.filePath(QStringLiteral("bad.conf"));
  QFile::remove(file);
  SaveChanged(file);
  {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
  }
  TSnapshot expected = changed_;
  const TSnapshot fresh = Fresh();
  const bool place = key.startsWith(QLatin1String("Window/")) && key != QLatin1String("Window/InputHeight");
  for (const char* k : {"Window/Left", "Window/Top", "Window/Width", "Window/Height"})
    if (place) expected[k] = fresh.at(k);
  expected[key] = fresh.at(key);
  const TSnapshot restored = RestoredFrom(file);
  QVERIFY2(restored == expected, qPrintable(Differences(restored, expected)));
}

// A file that is no settings file, or a folder where it should be: every
// start value, and no error box.
void WindowSettingsTest::ABrokenFileGivesTheStartValues_data() {
  QTest::addColumn<QByteArray>("content");  // empty: a folder in its place
  QTest::newRow("binary") << QByteArray("\x00\xFF\xFE\x01[\x02\n\xFF=\xFE\n[[[\n", 15);
  QTest::newRow("values of another kind") << QByteArray(
      "[Location]\nLonMin=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x0eQStringList)\nLonMax=a, b\n"
      "[Window]\nLeft=@Point(1 2)\nTop=@Rect(1 2 3 4)\nWidth=@ByteArray(900)\nHeight=700\n");
  QTest::newRow("a folder") << QByteArray();
}

void WindowSettingsTest::ABrokenFileGivesTheStartValues() {
  QFETCH(QByteArray, content);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tarvik.conf"));
  if (content.isEmpty())
    QVERIFY(QDir().mkpath(file));
  else
    QVERIFY(WriteFile(file, content));
  TWindowFixture f;
  QSettings settings(file, QSettings::IniFormat);
  RestoreWindowSettings(f.form, settings);
  const TSnapshot restored = Snapshot(f.form);
  const TSnapshot fresh = Fresh();
  QVERIFY2(restored == fresh, qPrintable(Differences(restored, fresh)));
  QVERIFY(f.boxes.empty());
  // Saving over it gives a good file again, where a file can be written.
  SaveWindowSettings(f.form, settings);
  settings.sync();
  if (content.isEmpty()) return;
  QSettings again(file, QSettings::IniFormat);
  QCOMPARE(again.status(), QSettings::NoError);
  QCOMPARE(again.value(QStringLiteral("Location/LonMin")).toString(), QStringLiteral("-180.0"));
  // No folder was used: not Read's, Write's or the export's.
  QCOMPARE(again.allKeys().size(), static_cast<qsizetype>(fresh.size() - 3));
}

void WindowSettingsTest::AMaximizedWindowKeepsItsNormalSize() {
  const QString file = dir_.filePath(QStringLiteral("maximized.conf"));
  {
    TWindowFixture f;
    QVERIFY(f.Show());
    f.form.resize(800, 600);
    f.form.showMaximized();
    QTRY_VERIFY(f.form.isMaximized());
    QSettings settings(file, QSettings::IniFormat);
    SaveWindowSettings(f.form, settings);
  }
  QSettings settings(file, QSettings::IniFormat);
  QCOMPARE(settings.value("Window/Maximized").toString(), QStringLiteral("true"));
  QCOMPARE(settings.value("Window/Width").toString() + "x" + settings.value("Window/Height").toString(),
           QStringLiteral("800x600"));
  const TSnapshot restored = RestoredFrom(file);
  QCOMPARE(restored.at("Window/Maximized"), QStringLiteral("true"));
  QCOMPARE(restored.at("Window/Width") + "x" + restored.at("Window/Height"), QStringLiteral("800x600"));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowSettingsTest)
#include "WindowSettingsTest.moc"
