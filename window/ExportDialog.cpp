/*
 * Builds the export dialog, keeps its controls consistent with one another and turns them into an
 * export run whose result it shows as text. The constructor creates the controls first and then
 * fills them from the kept settings. From then on the slots for format, split, typing and browsing
 * write to folder_ and file_ and finish in UpdateControls. Export copies the controls into kept_
 * and runs ExportNow behind RunHandler, and ExportNow asks about replacing, calls the core and
 * formats its summary. Paths are QString in the controls and file-system bytes everywhere else,
 * with FromPath and ToPath between them.
 */
#include "window/ExportDialog.h"

#include <sys/stat.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "poi/GpsBabel.h"
#include "window/CommandFeedback.h"
#include "window/ErrorBox.h"
#include "window/FolderDialog.h"
#include "window/QtFileDialog.h"

namespace tarvik {

namespace {

// The order matters: CreateControls pairs this list by index with its button array, and
// ShowChoices indexes the same button order by the enum's value. A new format needs its place in
// both arrays and in the enum.
constexpr TPoiFormat kFormats[] = {TPoiFormat::Asc, TPoiFormat::Ov2, TPoiFormat::Gpx, TPoiFormat::Gpi};

// The most POIs left out that the summary names one by one.
constexpr std::size_t kLeftOutNamed = 100;
// The most names the question before replacing lists.
constexpr std::size_t kNamesListed = 20;

// Decodes with Qt's file name rules rather than as Latin-1 or plain text, so that ToPath gives
// back the bytes of a decodable name.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString Extension(TPoiFormat format) {
  const std::string_view ext = PoiFormatExtension(format);
  return QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
}

// The file dialog's filter pair of a format, and every file.
std::string FilterOf(TPoiFormat format) {
  // With the extension gpx the result is "GPX file|*.gpx|All files|*": caption and pattern
  // alternate, and the format's pair comes first, which Browse relies on when it sets FilterIndex
  // to 1.
  const std::string ext(PoiFormatExtension(format));
  const char* name = "POI list";
  switch (format) {
    case TPoiFormat::Asc:
      break;
    case TPoiFormat::Ov2:
      name = "OV2 file";
      break;
    case TPoiFormat::Gpx:
      name = "GPX file";
      break;
    case TPoiFormat::Gpi:
      name = "GPI file";
      break;
  }
  return std::string(name) + "|*." + ext + "|All files|*";
}

// A path that names something other than a folder (a file, a link, ...).
bool NamesNoFolder(const std::string& path) {
  // lstat looks at the name itself, so a link whose target is gone still counts as something an
  // export would replace. When lstat fails, as for a name that does not exist, there is nothing to
  // ask about.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  struct stat target {};
  // stat follows links: a link to a folder counts as a folder and gives false, while a broken link
  // makes stat fail and gives true.
  return ::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode);
}

QString Counted(std::size_t n, const char* one, const char* many) {
  return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole.
QString NameIn(const std::string& path) { return FromPath(path.substr(path.rfind('/') + 1)); }

// "line 3: latitude 120.5000000 outside -90..90", the line counted from 1.
QString LeftOutLine(const TLeftOutPoi& poi) {
  // One coordinate is named per POI. The latitude is tested first, so a POI with both out of range
  // is reported for its latitude, and a latitude in range means the longitude is the one shown.
  const bool latitude = !LatitudeOnTheWorld(poi.Lat);
  // The three strings go in through one arg call, which fills %2 to %4 in a single pass; a percent
  // sign inside a coordinate's text is therefore not taken for a placeholder.
  return QStringLiteral("line %1: %2 %3 outside %4")
      .arg(poi.Line + 1)
      .arg(QString::fromLatin1(latitude ? "latitude" : "longitude"),
           QString::fromLatin1((latitude ? poi.Lat : poi.Lon).c_str()),
           QString::fromLatin1(latitude ? "-90..90" : "-180..180"));
}

// Builds the text from up to three parts: the files written, the POIs left out and the count of
// input lines that failed. The last two appear only when there is something to report.
QString SummaryText(const TPoiExportSummary& summary, const TPoiExportChoices& choices) {
  QStringList lines;
  if (choices.SplitByType) {
    if (summary.Written.empty()) {
      lines << QStringLiteral("No file written: no POI to write.");
    } else {
      lines << QStringLiteral("Written in ") + FromPath(choices.Target) + u':';
      // An icon is expected directly after the POI file it belongs to. For a list of POI file,
      // icon, POI file this gives two lines, the first ending in its icon's name; the icon's own
      // entry is skipped.
      for (std::size_t i = 0; i < summary.Written.size(); ++i) {
        const TWrittenFile& file = summary.Written[i];
        if (file.Icon) continue;
        QString line =
            QStringLiteral("  ") + NameIn(file.Path) + QStringLiteral(" (") + Counted(file.Pois, "POI", "POIs") + u')';
        if (i + 1 < summary.Written.size() && summary.Written[i + 1].Icon)
          line += QStringLiteral(" with its icon ") + NameIn(summary.Written[i + 1].Path);
        lines << line;
      }
    }
  } else {
    for (const TWrittenFile& file : summary.Written)
      lines << QStringLiteral("Written: ") + FromPath(file.Path) + QStringLiteral(" (") +
                   Counted(file.Pois, "POI", "POIs") + u')';
  }
  if (!summary.LeftOut.empty()) {
    lines << Counted(summary.LeftOut.size(), "POI", "POIs") +
                 QStringLiteral(" left out for coordinates the format cannot hold:");
    for (std::size_t i = 0; i < summary.LeftOut.size() && i < kLeftOutNamed; ++i)
      lines << QStringLiteral("  ") + LeftOutLine(summary.LeftOut[i]);
    // With 130 POIs left out, 100 are named and this line says "and 30 more"; with exactly 100 it
    // is absent.
    if (summary.LeftOut.size() > kLeftOutNamed)
      lines << QStringLiteral("  and %1 more").arg(summary.LeftOut.size() - kLeftOutNamed);
  }
  // The test for more than zero also keeps a negative count from reaching the cast to an unsigned
  // type.
  if (summary.Counters.Errors > 0)
    lines << Counted(static_cast<std::size_t>(summary.Counters.Errors), "input line", "input lines") +
                 QStringLiteral(" could not be converted and went into no file.");
  return lines.join(u'\n');
}

// Asks on the dialog's behalf; the busy cursor gives way meanwhile.
class TReplaceListener final : public TPoiExportListener {
 public:
  // Keeps a reference to the question, not a copy, so the function passed in must outlive the
  // listener. ExportNow passes the dialog's own member.
  TReplaceListener(QWidget* owner, const TReplaceQuestion& ask) : owner_(owner), ask_(ask) {}
  bool ReplaceFiles(const std::string& folder, const std::vector<std::string>& names) override {
    // Takes one cursor off Qt's override stack before asking and puts one back after the answer,
    // so the stack is as deep as before when the export goes on.
    QApplication::restoreOverrideCursor();
    const bool replace = ask_(owner_, folder, names);
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return replace;
  }

 private:
  QWidget* owner_;
  const TReplaceQuestion& ask_;
};

}  // namespace

// Target takes one of the two paths; the other stays behind in the settings for the next time the
// split choice changes.
TPoiExportChoices ExportChoicesOf(const TExportSettings& settings) {
  TPoiExportChoices choices;
  choices.Format = settings.Format;
  choices.SplitByType = settings.SplitByType;
  choices.Target = settings.SplitByType ? settings.Folder : settings.File;
  choices.Proximity = settings.Proximity;
  return choices;
}

std::unique_ptr<TFileDialog> SystemExportBrowser(TExportTarget target, QWidget* owner) {
  if (target == TExportTarget::Folder) return std::make_unique<TQtFolderDialog>(owner);
  return std::make_unique<TQtFileDialog>(TFileDialogKind::Save, owner);
}

bool AskToReplaceFiles(QWidget* owner, const std::string& folder, const std::vector<std::string>& names) {
  QStringList listed;
  // Caps the list so that the box stays a usable height: 25 names give 20 lines and then "and 5
  // more".
  for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) listed << FromPath(names[i]);
  if (names.size() > kNamesListed) listed << QStringLiteral("and %1 more").arg(names.size() - kNamesListed);
  const QString text = FromPath(folder) + QStringLiteral(" already holds ") +
                       (names.size() == 1 ? QStringLiteral("a file") : QStringLiteral("files")) +
                       QStringLiteral(" that this export would replace:\n\n") + listed.join(u'\n') +
                       QStringLiteral("\n\nReplace ") +
                       (names.size() == 1 ? QStringLiteral("it?") : QStringLiteral("them?"));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Export"), text, QMessageBox::Yes | QMessageBox::No, owner);
  // Qt would otherwise guess the format, and a file name that looks like markup would be rendered
  // instead of shown as it is.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  // Anything but a press on Yes counts as a refusal, and Enter lands on No unless the user moves
  // to Yes.
  return box.exec() == QMessageBox::Yes;
}

// The filter settings are copied, while input and kept are held by reference. Empty services are
// replaced by the system's here, so the rest of the class calls askToReplace_ without testing it.
// GPSBabel is looked up once, so installing it while the dialog is open does not enable GPI.
TExportDialog::TExportDialog(const TTextPane& input, const TFilterSettings& settings, TExportSettings& kept,
                             const TExportServices& services, QWidget* parent)
    : QDialog(parent),
      input_(input),
      settings_(settings),
      kept_(kept),
      askToReplace_(services.AskToReplace ? services.AskToReplace : TReplaceQuestion(AskToReplaceFiles)),
      gpiAvailable_(!FindProgram(kGpsBabelName).empty()) {
  const TExportBrowserFactory& makeBrowser =
      services.MakeBrowser ? services.MakeBrowser : TExportBrowserFactory(SystemExportBrowser);
  FolderDialog = makeBrowser(TExportTarget::Folder, this);
  FileDialog = makeBrowser(TExportTarget::File, this);
  // ShowChoices sets values on the controls, so they must exist first.
  CreateControls();
  ShowChoices(kept);
}

TExportDialog::~TExportDialog() = default;

void TExportDialog::CreateControls() {
  setWindowTitle(QStringLiteral("Export"));
  setModal(true);

  FormatGroup = new QGroupBox(QStringLiteral("Format"), this);
  AscButton = new QRadioButton(QStringLiteral("POI list (.asc)"), FormatGroup);
  Ov2Button = new QRadioButton(QStringLiteral("OV2, TomTom (.ov2)"), FormatGroup);
  GpxButton = new QRadioButton(QStringLiteral("GPX with alert distances (.gpx)"), FormatGroup);
  GpiButton = new QRadioButton(QStringLiteral("GPI, Garmin (.gpi)"), FormatGroup);
  GpiHint = new QLabel(FormatGroup);
  auto* formats = new QButtonGroup(this);
  QRadioButton* const buttons[] = {AscButton, Ov2Button, GpxButton, GpiButton};
  auto* formatLayout = new QGridLayout(FormatGroup);
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    // The button's id is the enum's value, which lets the idToggled handler cast the id straight
    // back to a format.
    formats->addButton(buttons[i], static_cast<int>(kFormats[i]));
    formatLayout->addWidget(buttons[i], static_cast<int>(i), 0);
  }
  // Row 3 is the row of the GPI button, the fourth in the loop above.
  formatLayout->addWidget(GpiHint, 3, 1);
  formatLayout->setColumnStretch(1, 1);
  if (!gpiAvailable_) {
    GpiButton->setEnabled(false);
    GpiHint->setText(QString::fromLatin1(kGpiHint));
    GpiButton->setToolTip(GpiHint->text());
  }
  GpiHint->setVisible(!gpiAvailable_);
  // A change of format raises this signal twice, for the button going off and for the one going
  // on; acting on the second alone runs FormatChanged once with the new format.
  connect(formats, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) FormatChanged(static_cast<TPoiFormat>(id));
  });

  SplitBox = new QCheckBox(QStringLiteral("One file per type, each with its icon"), this);
  connect(SplitBox, &QCheckBox::toggled, this, [this] { SplitChanged(); });
  TargetLabel = new QLabel(this);
  TargetEdit = new QLineEdit(this);
  TargetLabel->setBuddy(TargetEdit);
  BrowseButton = new QPushButton(QStringLiteral("Browse..."), this);
  // Push buttons in a dialog become the default when they get the focus. Turning that off here and
  // on Cancel leaves Enter to the Export button.
  BrowseButton->setAutoDefault(false);
  // textEdited comes from the user's typing and not from setText, so the slots that rewrite the
  // field do not come back through here. The text goes to the target that the split box currently
  // selects.
  connect(TargetEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    (SplitBox->isChecked() ? folder_ : file_) = text;
    UpdateControls();
  });
  connect(BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });
  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(TargetLabel);
  targetRow->addWidget(TargetEdit, 1);
  targetRow->addWidget(BrowseButton);

  DistanceGroup = new QGroupBox(QStringLiteral("Alert distance"), this);
  auto* distanceLayout = new QGridLayout(DistanceGroup);
  // Rounds up, so an odd number of distances still fits in two columns of pairs; eight give four
  // rows.
  constexpr int kRows = static_cast<int>(TProximities::kWords + 1) / 2;
  for (std::size_t i = 0; i < TProximities::kWords; ++i) {
    auto* spin = new QSpinBox(DistanceGroup);
    spin->setRange(0, static_cast<int>(TProximities::kMost));
    spin->setSuffix(QStringLiteral(" m"));
    // Qt shows this text in place of the minimum, so a distance of 0 reads "none".
    spin->setSpecialValueText(QStringLiteral("none"));
    const std::string_view word = TProximities::Word(i);
    spin->setObjectName(QStringLiteral("Distance") +
                        QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
    auto* label = new QLabel(QString::fromLatin1(kDistanceCaptions[i]) + u':', DistanceGroup);
    label->setBuddy(spin);
    // Fills downwards, then to the right: with four rows, index 5 lands in row 1 with its label in
    // column 2 and its spin box in column 3.
    const int row = static_cast<int>(i) % kRows;
    const int column = static_cast<int>(i) / kRows * 2;
    distanceLayout->addWidget(label, row, column);
    distanceLayout->addWidget(spin, row, column + 1);
    Distances[i] = spin;
  }
  DistanceNote = new QLabel(DistanceGroup);
  DistanceNote->setWordWrap(true);
  distanceLayout->addWidget(DistanceNote, kRows, 0, 1, 4);

  Summary = new QPlainTextEdit(this);
  Summary->setReadOnly(true);
  Summary->setAccessibleName(QStringLiteral("Summary"));
  Summary->setLineWrapMode(QPlainTextEdit::NoWrap);

  ExportButton = new QPushButton(QStringLiteral("Export"), this);
  ExportButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setAutoDefault(false);
  connect(ExportButton, &QPushButton::clicked, this, [this] { Export(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(ExportButton);
  buttonRow->addWidget(CancelButton);

  // Names for whoever looks the controls up (the tests' probe, a screen reader's tools).
  setObjectName(QStringLiteral("ExportDialog"));
  for (const auto& [widget, name] :
       std::initializer_list<std::pair<QWidget*, const char*>>{{AscButton, "AscButton"},
                                                               {Ov2Button, "Ov2Button"},
                                                               {GpxButton, "GpxButton"},
                                                               {GpiButton, "GpiButton"},
                                                               {SplitBox, "SplitBox"},
                                                               {TargetEdit, "TargetEdit"},
                                                               {BrowseButton, "BrowseButton"},
                                                               {Summary, "Summary"},
                                                               {ExportButton, "ExportButton"},
                                                               {CancelButton, "CancelButton"}})
    widget->setObjectName(QLatin1String(name));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FormatGroup);
  layout->addWidget(SplitBox);
  layout->addLayout(targetRow);
  layout->addWidget(DistanceGroup);
  layout->addWidget(Summary, 1);
  layout->addLayout(buttonRow);
  resize(520, 560);
}

void TExportDialog::ShowChoices(const TExportSettings& settings) {
  folder_ = FromPath(settings.Folder);
  file_ = FromPath(settings.File);
  // GPI, where GPSBabel is gone, gives way to the POI list.
  const TPoiFormat format = settings.Format == TPoiFormat::Gpi && !gpiAvailable_ ? TPoiFormat::Asc : settings.Format;
  // Must be set before the button is checked, because checking it runs FormatChanged. With kept
  // format GPX and file "tour.asc", a shownFormat_ still at Asc would rename the kept file to
  // "tour.gpx"; set first, the name stays.
  shownFormat_ = format;
  QRadioButton* const buttons[] = {AscButton, Ov2Button, GpxButton, GpiButton};
  buttons[static_cast<int>(format)]->setChecked(true);
  for (std::size_t i = 0; i < TProximities::kWords; ++i)
    Distances[i]->setValue(static_cast<int>(settings.Proximity.Get(TProximities::Word(i))));
  // Blocks the toggled signal, which would come only if the state changes, and calls SplitChanged
  // directly instead, so the label and field are filled exactly once in either case.
  const QSignalBlocker quiet(SplitBox);
  SplitBox->setChecked(settings.SplitByType);
  SplitChanged();
}

// The POI list is the fallback, so there is a valid format even before a button is checked.
TPoiFormat TExportDialog::FormatChosen() const {
  if (Ov2Button->isChecked()) return TPoiFormat::Ov2;
  if (GpxButton->isChecked()) return TPoiFormat::Gpx;
  if (GpiButton->isChecked()) return TPoiFormat::Gpi;
  return TPoiFormat::Asc;
}

// The one file's name follows the format where it ends in the last one's
// extension.
void TExportDialog::FormatChanged(TPoiFormat format) {
  // Going from the POI list to OV2 turns "tour.asc" into "tour.ov2", but leaves "tour.txt" alone.
  // The comparison ignores case, so "TOUR.ASC" becomes "TOUR.ov2".
  const QString old = u'.' + Extension(shownFormat_);
  shownFormat_ = format;
  if (file_.endsWith(old, Qt::CaseInsensitive)) {
    file_ = file_.left(file_.size() - old.size()) + u'.' + Extension(format);
    // While the folder is shown, file_ changes unseen and appears when the split box is cleared.
    if (!SplitBox->isChecked()) TargetEdit->setText(file_);
  }
  UpdateControls();
}

void TExportDialog::SplitChanged() {
  const bool split = SplitBox->isChecked();
  TargetLabel->setText(split ? QStringLiteral("Folder:") : QStringLiteral("File:"));
  TargetEdit->setText(split ? folder_ : file_);
  UpdateControls();
}

// Derives the enabled states and the note from the controls alone, so it can be called after any
// change and repeated without harm. Callers must have put the new text into TargetEdit first,
// since an empty field disables Export.
void TExportDialog::UpdateControls() {
  const TPoiFormat format = FormatChosen();
  const bool inEachPoi = format == TPoiFormat::Gpx || format == TPoiFormat::Gpi;
  const bool split = SplitBox->isChecked();
  DistanceGroup->setEnabled(inEachPoi || split);
  if (inEachPoi)
    DistanceNote->setText(QStringLiteral("Each POI carries the distance of its kind; none gives no alert."));
  else if (split)
    DistanceNote->setText(
        QStringLiteral("A POI list or OV2 file carries none: the distance ends the name of its "
                       "type's file (\"Traditional Cache 250m.ov2\"), to set that file's alert "
                       "on the device."));
  else
    DistanceNote->setText(
        QStringLiteral("A POI list or OV2 file carries no distance; one file per type gives each "
                       "type's file its distance in its name."));
  ExportButton->setEnabled(!TargetEdit->text().isEmpty());
}

// Reads folder_ and file_ rather than TargetEdit, so the target not on show is kept as well.
TExportSettings TExportDialog::Choices() const {
  TExportSettings settings;
  settings.Format = FormatChosen();
  settings.SplitByType = SplitBox->isChecked();
  settings.Folder = ToPath(folder_);
  settings.File = ToPath(file_);
  for (std::size_t i = 0; i < TProximities::kWords; ++i)
    settings.Proximity.Set(TProximities::Word(i), static_cast<std::uint32_t>(Distances[i]->value()));
  return settings;
}

void TExportDialog::Browse() {
  const bool split = SplitBox->isChecked();
  TFileDialog& dialog = split ? *FolderDialog : *FileDialog;
  // The dialog object is reused between runs, so its fields are set afresh from the current text
  // and format.
  dialog.FileName = ToPath(TargetEdit->text());
  if (!split) {
    dialog.Filter = FilterOf(FormatChosen());
    dialog.FilterIndex = 1;
    dialog.DefaultExt = std::string(PoiFormatExtension(FormatChosen()));
  }
  // A cancelled dialog leaves the target and the field untouched.
  if (!dialog.Execute()) return;
  (split ? folder_ : file_) = FromPath(dialog.FileName);
  TargetEdit->setText(split ? folder_ : file_);
  UpdateControls();
}

void TExportDialog::Export() {
  Summary->clear();
  // Stored before the run, so the choices survive a refusal to replace and an exception, which
  // RunHandler sends to the error box. The summary was cleared first and so shows no result of an
  // earlier run after a failure.
  kept_ = Choices();
  RunHandler([this] { ExportNow(); });
}

// As a command of the window: a busy cursor while it works, and the clicks
// and keys given meanwhile dropped (CommandFeedback.h); the error box after.
void TExportDialog::ExportNow() {
  const TPoiExportChoices choices = ExportChoicesOf(kept_);
  // The single file is asked about here, before the busy state starts; files by type are asked
  // about through the listener during the run.
  if (!choices.SplitByType && NamesNoFolder(choices.Target)) {
    const std::size_t slash = choices.Target.rfind('/');
    // "/data/x.gpx" gives the folder "/data", "/x.gpx" gives "/" and "x.gpx" gives "."; the name
    // passed is "x.gpx" in all three.
    const std::string folder = slash == std::string::npos ? "." : choices.Target.substr(0, slash == 0 ? 1 : slash);
    if (!askToReplace_(this, folder, {choices.Target.substr(slash == std::string::npos ? 0 : slash + 1)})) {
      Summary->setPlainText(QStringLiteral("Nothing written: ") + FromPath(choices.Target) +
                            QStringLiteral(" is kept."));
      return;
    }
  }
  TCommandFeedback feedback(*this);
  feedback.Working();
  TReplaceListener listener(this, askToReplace_);
  const TPoiExportSummary summary = ExportPois(input_, settings_, choices, listener);
  if (summary.Cancelled) {
    Summary->setPlainText(QStringLiteral("Nothing written: the files in ") + FromPath(choices.Target) +
                          QStringLiteral(" are kept."));
    return;
  }
  Summary->setPlainText(SummaryText(summary, choices));
  // Reached only when the run finished; a refusal returns earlier and an exception skips it, so
  // the button still says Cancel then.
  CancelButton->setText(QStringLiteral("Close"));
}

// The result of exec is not needed, because Export has already written the choices into kept by
// the time the dialog closes.
void RunExport(QWidget* parent, const TTextPane& input, const TFilterSettings& settings, TExportSettings& kept,
               const TExportServices& services) {
  TExportDialog dialog(input, settings, kept, services, parent);
  dialog.exec();
}

}  // namespace tarvik
