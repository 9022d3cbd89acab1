#include "window/WindowSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdint>
#include <optional>

#include "convert/DecimalFromText.h"
#include "convert/IntegerText.h"
#include "window/QtText.h"
#include "window/Unit1.h"

namespace tarvik {

namespace {

// The largest coordinate or size kept: Qt's own bound for a widget.
constexpr int kLargest = QWIDGETSIZE_MAX;

struct TBoxKey {
  const char* key;
  QCheckBox* TForm1::*box;
};

constexpr TBoxKey kBoxes[] = {
    {"CacheTypes/Traditional", &TForm1::CheckBox1},
    {"CacheTypes/Multi", &TForm1::CheckBox2},
    {"CacheTypes/Webcam", &TForm1::CheckBox3},
    {"CacheTypes/Event", &TForm1::CheckBox4},
    {"CacheTypes/Virtual", &TForm1::CheckBox5},
    {"CacheTypes/Unknown", &TForm1::CheckBox6},
    {"CacheTypes/OtherTypes", &TForm1::CheckBox11},
    {"Comment/WaypointId", &TForm1::CheckBox7},
    {"Comment/CacheType", &TForm1::CheckBox8},
    {"Comment/CacheSize", &TForm1::CheckBox9},
    {"Comment/Text", &TForm1::CheckBox10},
    {"PocketQuery/LeaveOutFound", &TForm1::CheckBox12},
    {"PocketQuery/LeaveOutDisabled", &TForm1::CheckBox13},
    {"PocketQuery/LeaveOutArchived", &TForm1::CheckBox14},
    {"PocketQuery/KeepWaypoints", &TForm1::CheckBox15},
};

struct TFieldKey {
  const char* key;
  QLineEdit* TForm1::*field;
  bool decimal;  // a bound field; else the length field
};

constexpr TFieldKey kFields[] = {
    {"Location/LonMin", &TForm1::Edit1, true},     {"Location/LonMax", &TForm1::Edit2, true},
    {"Location/LatMin", &TForm1::Edit3, true},     {"Location/LatMax", &TForm1::Edit4, true},
    {"Comment/TextLength", &TForm1::Edit5, false},
};

// The field's exit check, with "." as the window reads once it is shown.
bool PassesCheck(const QString& text, bool decimal) {
  const std::string tool = ToolTextFromQString(text);
  if (decimal) {
    Extended value;
    double stored;
    return TryDecimalFromText(tool, '.', value) && TryStoreAsDouble(value, stored);
  }
  std::int32_t value;
  return TryIntegerFromText(tool, value);
}

std::optional<QString> Text(const QSettings& settings, const char* key) {
  const QVariant value = settings.value(QLatin1String(key));
  if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

QString FlagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

std::optional<bool> Flag(const QSettings& settings, const char* key) {
  const std::optional<QString> text = Text(settings, key);
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<int> Whole(const QSettings& settings, const char* key, int least, int most) {
  const std::optional<QString> text = Text(settings, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = text->toInt(&ok);
  if (!ok || value < least || value > most) return std::nullopt;
  return value;
}

// A folder as the dialogs take it: a full path to one that exists.
std::optional<std::string> Folder(const QSettings& settings, const char* key) {
  const std::optional<QString> text = Text(settings, key);
  if (!text || !QDir::isAbsolutePath(*text) || !QFileInfo(*text).isDir()) return std::nullopt;
  return QFile::encodeName(*text).toStdString();
}

// The folder a dialog used last: that of its chosen file, or the one it was
// given.
QString LastFolder(const TFileDialog& dialog) {
  const QString chosen = QFile::decodeName(QByteArray::fromStdString(dialog.FileName));
  if (QDir::isAbsolutePath(chosen)) return QFileInfo(chosen).absolutePath();
  return QFile::decodeName(QByteArray::fromStdString(dialog.InitialDir));
}

}  // namespace

QString SettingsFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/tarvik/tarvik.conf");
}

namespace {

// The export dialog's choices: the format by its extension word, one file
// per type, the folder of the files by type (no file name), and the alert
// distance of each word.
constexpr TPoiFormat kFormats[] = {TPoiFormat::Asc, TPoiFormat::Ov2, TPoiFormat::Gpx, TPoiFormat::Gpi};

QString ProximityKey(std::size_t word) {
  return QStringLiteral("Export/Proximity") + QString::fromLatin1(std::string(TProximities::Word(word)).c_str());
}

void RestoreExportChoices(TExportSettings& choices, const QSettings& settings) {
  if (const std::optional<QString> format = Text(settings, "Export/Format"))
    for (const TPoiFormat f : kFormats)
      if (*format == QLatin1String(std::string(PoiFormatExtension(f)).c_str())) choices.Format = f;
  if (const std::optional<bool> split = Flag(settings, "Export/SplitByType")) choices.SplitByType = *split;
  if (const std::optional<std::string> folder = Folder(settings, "Export/Folder")) choices.Folder = *folder;
  for (std::size_t w = 0; w < TProximities::kWords; ++w)
    if (const std::optional<int> metres =
            Whole(settings, ProximityKey(w).toLatin1().constData(), 0, static_cast<int>(TProximities::kMost)))
      choices.Proximity.Set(TProximities::Word(w), static_cast<std::uint32_t>(*metres));
}

void SaveExportChoices(const TExportSettings& choices, QSettings& settings) {
  settings.setValue(QStringLiteral("Export/Format"),
                    QString::fromLatin1(std::string(PoiFormatExtension(choices.Format)).c_str()));
  settings.setValue(QStringLiteral("Export/SplitByType"), FlagText(choices.SplitByType));
  const QString folder = QFile::decodeName(QByteArray::fromStdString(choices.Folder));
  if (QDir::isAbsolutePath(folder)) settings.setValue(QStringLiteral("Export/Folder"), folder);
  for (std::size_t w = 0; w < TProximities::kWords; ++w)
    settings.setValue(ProximityKey(w), QString::number(choices.Proximity.Get(TProximities::Word(w))));
}

}  // namespace

void RestoreWindowSettings(TForm1& form, QSettings& settings) {
  if (settings.status() != QSettings::NoError) return;
  for (const TFieldKey& f : kFields)
    if (const std::optional<QString> text = Text(settings, f.key); text && PassesCheck(*text, f.decimal))
      (form.*f.field)->setText(*text);
  for (const TBoxKey& b : kBoxes)
    if (const std::optional<bool> ticked = Flag(settings, b.key)) (form.*b.box)->setChecked(*ticked);
  if (const std::optional<std::string> folder = Folder(settings, "Folders/Read"))
    form.OpenDialog1->InitialDir = *folder;
  if (const std::optional<std::string> folder = Folder(settings, "Folders/Write"))
    form.SaveDialog1->InitialDir = *folder;
  RestoreExportChoices(form.ExportChoices, settings);

  const std::optional<int> left = Whole(settings, "Window/Left", -kLargest, kLargest);
  const std::optional<int> top = Whole(settings, "Window/Top", -kLargest, kLargest);
  const std::optional<int> width = Whole(settings, "Window/Width", 1, kLargest);
  const std::optional<int> height = Whole(settings, "Window/Height", 1, kLargest);
  if (left && top && width && height) {
    form.move(*left, *top);
    form.resize(*width, *height);
  }
  if (Flag(settings, "Window/Maximized") == true) form.setWindowState(form.windowState() | Qt::WindowMaximized);
  // A height the splitter can give: none, or more than its collapse height.
  if (const std::optional<int> input = Whole(settings, "Window/InputHeight", 0, kLargest);
      input && (*input == 0 || *input > TSplitPanel::kCollapseAt))
    form.Panel1->SetTopHeight(*input);
}

void SaveWindowSettings(const TForm1& form, QSettings& settings) {
  settings.clear();
  for (const TFieldKey& f : kFields) {
    const QString text = (form.*f.field)->text();
    if (PassesCheck(text, f.decimal)) settings.setValue(QLatin1String(f.key), text);
  }
  for (const TBoxKey& b : kBoxes) settings.setValue(QLatin1String(b.key), FlagText((form.*b.box)->isChecked()));
  for (const auto& [key, dialog] :
       {std::pair{"Folders/Read", form.OpenDialog1.get()}, std::pair{"Folders/Write", form.SaveDialog1.get()}}) {
    const QString folder = LastFolder(*dialog);
    if (!folder.isEmpty()) settings.setValue(QLatin1String(key), folder);
  }
  SaveExportChoices(form.ExportChoices, settings);

  // The place and size of the window as it is when not maximised: its
  // frame's corner and its client size.
  const bool maximized = form.isMaximized();
  QRect normal(form.pos(), form.size());
  if (maximized) {
    const QPoint frameOffset = form.geometry().topLeft() - form.frameGeometry().topLeft();
    normal = QRect(form.normalGeometry().topLeft() - frameOffset, form.normalGeometry().size());
  }
  if (normal.isValid()) {
    settings.setValue(QStringLiteral("Window/Left"), QString::number(normal.left()));
    settings.setValue(QStringLiteral("Window/Top"), QString::number(normal.top()));
    settings.setValue(QStringLiteral("Window/Width"), QString::number(normal.width()));
    settings.setValue(QStringLiteral("Window/Height"), QString::number(normal.height()));
  }
  settings.setValue(QStringLiteral("Window/Maximized"), FlagText(maximized));
  settings.setValue(QStringLiteral("Window/InputHeight"), QString::number(form.Panel1->GivenTopHeight()));
}

}  // namespace tarvik
