#include "window/Unit1.h"

#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QShowEvent>

#include "convert/FieldChecks.h"
#include "convert/IntegerText.h"
#include "inputs/CacheListFile.h"
#include "platform/DecimalSeparator.h"
#include "stream/StreamConvert.h"
#include "window/ApplicationTitle.h"
#include "window/CommandFeedback.h"
#include "window/ErrorBox.h"
#include "window/FileCommands.h"
#include "window/FileDrops.h"
#include "window/QtText.h"
#include "window/TextFit.h"

namespace tarvik {

namespace {

std::unique_ptr<TFileDialog> SystemDialog(TFileDialogKind kind, QWidget* owner) {
  return std::make_unique<TQtFileDialog>(kind, owner);
}

std::string ToolText(const QLineEdit* edit) { return ToolTextFromQString(edit->text()); }

// A failed exit check: the focus stays in (goes back to) the field, its whole
// text selected.
void KeepFocus(QLineEdit* field) {
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

void SetCounter(QLabel* label, std::int32_t value) {
  label->setText(QString::fromStdString(IntegerToText(value)));
  label->adjustSize();
}

}  // namespace

TForm1::TForm1(const TFileDialogFactory& makeDialog, QWidget* parent)
    : QWidget(parent), guards_(new TEntryGuards(this)) {
  CreateControls();
  layout_ =
      new TScrolledLayout(*this, anchors_, QSize(kClientWidth, kClientHeight - (kPanelHeight - kSmallestPanelHeight)));
  marks_ = new TLineMarks(*Memo1->Editor(), ChoiceNames());
  CreateDialogs(makeDialog ? makeDialog : TFileDialogFactory(SystemDialog));
  BindHandlers();
  new TFileDrops(*this, [this](const std::vector<std::string>& paths) { ReadFiles(paths); });
}

TForm1::~TForm1() = default;

void TForm1::CreateDialogs(const TFileDialogFactory& makeDialog) {
  OpenDialog1 = makeDialog(TFileDialogKind::Open, this);
  SaveDialog1 = makeDialog(TFileDialogKind::Save, this);
  SetUpOpenDialog1(*OpenDialog1);
  SetUpSaveDialog1(*SaveDialog1);
}

// Each command runs with its feedback: a busy cursor while it works, and the
// clicks and keys given meanwhile dropped when it ends (CommandFeedback.h),
// before an error box shows.
void TForm1::BindClick(QPushButton* button, void (TForm1::*handler)()) {
  connect(button, &QPushButton::clicked, this,
          [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TForm1::RunCommand(const std::function<void()>& command) {
  RunHandler([&] {
    TCommandFeedback feedback(*this);
    command_ = &feedback;
    try {
      command();
    } catch (...) {
      command_ = nullptr;
      throw;
    }
    command_ = nullptr;
  });
}

void TForm1::Working() {
  if (command_) command_->Working();
}

void TForm1::BindHandlers() {
  BindClick(Button1, &TForm1::Button1Click);
  BindClick(Button2, &TForm1::Button2Click);
  BindClick(Button3, &TForm1::Button3Click);
  BindClick(Button4, &TForm1::Button4Click);
  auto keyPress = [this](void (TForm1::*handler)(QObject*, char&)) {
    return [this, handler](QObject* sender, char& key) { (this->*handler)(sender, key); };
  };
  auto exit = [this](void (TForm1::*handler)(QObject*)) {
    return [this, handler](QObject* sender) { (this->*handler)(sender); };
  };
  for (QLineEdit* bound : {Edit1, Edit2, Edit3, Edit4})
    guards_->Guard(bound, keyPress(&TForm1::Edit1KeyPress), exit(&TForm1::Edit1Exit));
  guards_->Guard(Edit5, keyPress(&TForm1::Edit5KeyPress), exit(&TForm1::Edit5Exit));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) RunHandler([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_->Arrange();
}

bool TForm1::focusNextPrevChild(bool next) {
  if (!guards_->MayMoveFocus()) return true;  // the move is abandoned
  return QWidget::focusNextPrevChild(next);
}

void TForm1::FormShow() { SetDecimalSeparator('.'); }

// A confirmed Read forgets the marks of the last Convert; a good one names
// its file in the title.
void TForm1::Button1Click() {
  bool confirmed = false;
  RunReadCommand(*OpenDialog1, *Memo1, [this, &confirmed] {
    confirmed = true;
    marks_->Clear();
    Working();
  });
  if (confirmed) ShowFileRead(OpenDialog1->Files.empty() ? OpenDialog1->FileName : OpenDialog1->Files.back());
}

void TForm1::ReadFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  RunCommand([this, &paths] { ReadFilesNow(paths); });
}

// As a confirmed dialog would have stored them, before the files are read.
void TForm1::ReadFilesNow(const std::vector<std::string>& paths) {
  OpenDialog1->FileName = paths.front();
  OpenDialog1->Files = paths;
  marks_->Clear();
  Working();
  LoadCacheListFromFiles(*Memo1, paths);
  ShowFileRead(paths.back());
}

void TForm1::ShowFileRead(const std::string& path) {
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
  setWindowTitle(name + QStringLiteral(" - ") + QString::fromUtf8(kApplicationTitle));
}

void TForm1::Button2Click() {
  const TFilterSettings settings = SettingsFromControls();
  Label11->clear();  // the last run's, gone even when this one fails
  Working();
  // Each line's outcome marks it in the input pane. The run is tarvik-convert's,
  // on the cores there are; its POI lines reach Memo2 in one append. A run
  // that fails leaves Memo2 and the counters as they were, and no marks.
  TLineOutcomes& outcomes = marks_->Start(Memo1->LineCount());
  TLeftOutCounts leftOut;
  const TConvertCounters counters = ConvertPanes(*Memo1, settings, *Memo2, &outcomes, ConvertOptions, &leftOut);
  marks_->Show();
  SetCounter(Label8, counters.Records);
  SetCounter(Label9, counters.Size);
  SetCounter(Label10, counters.Errors);
  ShowLeftOut(leftOut);
}

std::array<QCheckBox*, std::size(kCacheTypes)> TForm1::CacheTypeBoxes() const {
  return {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6};
}

std::array<QCheckBox*, std::size(kLeaveOutChoices)> TForm1::LeaveOutBoxes() const {
  return {CheckBox12, CheckBox13, CheckBox14};
}

std::array<QCheckBox*, std::size(kCommentParts)> TForm1::CommentPartBoxes() const {
  return {CheckBox7, CheckBox8, CheckBox9, CheckBox10};
}

TFilterSettings TForm1::SettingsFromControls() const {
  TFilterSettings settings;
  settings.LonMinText = ToolText(Edit1);
  settings.LonMaxText = ToolText(Edit2);
  settings.LatMinText = ToolText(Edit3);
  settings.LatMaxText = ToolText(Edit4);
  const auto typeBoxes = CacheTypeBoxes();
  for (std::size_t i = 0; i < typeBoxes.size(); ++i) settings.*kCacheTypes[i].Included = typeBoxes[i]->isChecked();
  settings.IncludeOther = CheckBox11->isChecked();
  const auto leaveOutBoxes = LeaveOutBoxes();
  for (std::size_t i = 0; i < leaveOutBoxes.size(); ++i)
    settings.*kLeaveOutChoices[i].LeftOut = leaveOutBoxes[i]->isChecked();
  settings.KeepWaypoints = CheckBox15->isChecked();
  const auto partBoxes = CommentPartBoxes();
  for (std::size_t i = 0; i < partBoxes.size(); ++i) settings.*kCommentParts[i].Added = partBoxes[i]->isChecked();
  settings.TextLengthText = ToolText(Edit5);
  return settings;
}

TChoiceNames TForm1::ChoiceNames() const {
  TChoiceNames names;
  const auto typeBoxes = CacheTypeBoxes();
  for (std::size_t i = 0; i < typeBoxes.size(); ++i) names.Types[i] = typeBoxes[i]->text().toStdString();
  names.OtherTypes = CheckBox11->text().toStdString();
  const auto leaveOutBoxes = LeaveOutBoxes();
  for (std::size_t i = 0; i < leaveOutBoxes.size(); ++i) names.LeaveOut[i] = leaveOutBoxes[i]->text().toStdString();
  names.KeepWaypoints = CheckBox15->text().toStdString();
  return names;
}

void TForm1::ShowLeftOut(const TLeftOutCounts& leftOut) {
  Label11->setText(QString::fromStdString(LeftOutText(leftOut, ChoiceNames())));
  FitWrappedText(Label11);
}

void TForm1::Button3Click() {
  RunWriteCommand(*SaveDialog1, *Memo2, [this] { Working(); });
}

// A run of its own over the input pane into device files; the panes and the
// counters stay as they are. The dialog shows its own busy cursor.
void TForm1::Button4Click() { RunExport(this, *Memo1, SettingsFromControls(), ExportChoices, ExportServices); }

// Backspace, "-", "." and the digits; "," is taken as "." (the keypad's
// decimal key gives "," on German keyboards).
void TForm1::Edit1KeyPress(QObject*, char& Key) {
  if (Key == ',') Key = '.';
  if (Key != 8 && Key != '-' && Key != '.' && (Key < '0' || Key > '9')) Key = '\0';
}

// Backspace and the digits.
void TForm1::Edit5KeyPress(QObject*, char& Key) {
  if (Key != 8 && (Key < '0' || Key > '9')) Key = '\0';
}

// The whole text as a decimal number that fits a double.
void TForm1::Edit1Exit(QObject* Sender) {
  auto* field = qobject_cast<QLineEdit*>(Sender);
  try {
    CheckBoundText(ToolText(field));
  } catch (...) {
    KeepFocus(field);
    throw;
  }
}

// The whole text as a signed 32-bit integer.
void TForm1::Edit5Exit(QObject* Sender) {
  auto* field = qobject_cast<QLineEdit*>(Sender);
  try {
    CheckLengthText(ToolText(field));
  } catch (...) {
    KeepFocus(field);
    throw;
  }
}

}  // namespace tarvik
