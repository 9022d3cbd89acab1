#include "window/Unit1.h"

#include <QResizeEvent>
#include <QShowEvent>

#include "convert/ConvertCacheList.h"
#include "convert/IntegerText.h"
#include "panes/FileCommands.h"
#include "platform/DecimalSeparator.h"
#include "window/ErrorBox.h"
#include "window/QtText.h"

namespace tarvik {

namespace {

std::unique_ptr<TFileDialog> SystemDialog(TFileDialogKind kind, QWidget* owner) {
  return std::make_unique<TQtFileDialog>(kind, owner);
}

std::string ToolText(const QLineEdit* edit) { return ToolTextFromQString(edit->text()); }

void SetCounter(QLabel* label, std::int32_t value) {
  label->setText(QString::fromStdString(IntegerToText(value)));
  label->adjustSize();
}

}  // namespace

TForm1::TForm1(const TFileDialogFactory& makeDialog, QWidget* parent) : QWidget(parent) {
  CreateControls();
  CreateDialogs(makeDialog ? makeDialog : TFileDialogFactory(SystemDialog));
  BindHandlers();
}

TForm1::~TForm1() = default;

void TForm1::CreateDialogs(const TFileDialogFactory& makeDialog) {
  OpenDialog1 = makeDialog(TFileDialogKind::Open, this);
  SaveDialog1 = makeDialog(TFileDialogKind::Save, this);
  SetUpOpenDialog1(*OpenDialog1);
  SetUpSaveDialog1(*SaveDialog1);
}

void TForm1::BindClick(QPushButton* button, void (TForm1::*handler)()) {
  connect(button, &QPushButton::clicked, this, [this, handler] { RunHandler([&] { (this->*handler)(); }); });
}

void TForm1::BindHandlers() {
  BindClick(Button1, &TForm1::Button1Click);
  BindClick(Button2, &TForm1::Button2Click);
  BindClick(Button3, &TForm1::Button3Click);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) RunHandler([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  anchors_.Apply(event->size());
}

void TForm1::FormShow() { SetDecimalSeparator('.'); }

void TForm1::Button1Click() { RunReadCommand(*OpenDialog1, *Memo1); }

void TForm1::Button2Click() {
  TFilterSettings settings;
  settings.LonMinText = ToolText(Edit1);
  settings.LonMaxText = ToolText(Edit2);
  settings.LatMinText = ToolText(Edit3);
  settings.LatMaxText = ToolText(Edit4);
  settings.IncludeTraditional = CheckBox1->isChecked();
  settings.IncludeMulti = CheckBox2->isChecked();
  settings.IncludeWebcam = CheckBox3->isChecked();
  settings.IncludeEvent = CheckBox4->isChecked();
  settings.IncludeVirtual = CheckBox5->isChecked();
  settings.IncludeUnknown = CheckBox6->isChecked();
  settings.AddWaypointId = CheckBox7->isChecked();
  settings.AddCacheType = CheckBox8->isChecked();
  settings.AddCacheSize = CheckBox9->isChecked();
  settings.AddText = CheckBox10->isChecked();
  settings.TextLengthText = ToolText(Edit5);
  const TConvertCounters counters = ConvertCacheList(*Memo1, settings, *Memo2);
  SetCounter(Label8, counters.Records);
  SetCounter(Label9, counters.Size);
  SetCounter(Label10, counters.Errors);
}

void TForm1::Button3Click() { RunWriteCommand(*SaveDialog1, *Memo2); }

}  // namespace tarvik
