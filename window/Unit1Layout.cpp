// The stored layout of Form1: every control with its name, parent, caption,
// place and size (pixels at 96 dots per inch, Left/Top from the parent's
// top-left corner, a group box's caption line included), its initial state
// and its place in the focus order.
#include <QFont>

#include "window/ApplicationTitle.h"
#include "window/GroupBox.h"
#include "window/KeyboardRules.h"
#include "window/TextFit.h"
#include "window/Unit1.h"

namespace tarvik {

namespace {

// The window font: an 11-pixel sans-serif; Label1 and Label2 use 15 pixels.
// Arial's metrics (or Liberation Sans, which shares them) come closest to the
// legacy bitmap font, so the stated label widths hold; any sans-serif will do.
QFont WindowFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  return font;
}

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top) {
  return Place(new QPushButton(QString::fromUtf8(caption), parent), name, left, top, 75, 25);
}

// A group box is named by its caption (a screen reader would otherwise take
// the caption of the group around it).
template <typename Group = TGroupBox>
Group* GroupBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  Group* group = Place(new Group(QString::fromUtf8(caption), parent), name, left, top, width, height);
  group->setAccessibleName(group->title());
  return group;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption, int top, int width = 97) {
  QCheckBox* box = Place(new QCheckBox(QString::fromUtf8(caption), parent), name, 16, top, width, 17);
  box->setChecked(true);
  return box;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height,
              int fontPixels = 11) {
  QLabel* label = Place(new QLabel(QString::fromUtf8(caption), parent), name, left, top, width, height);
  if (fontPixels != 11) label->setFont(WindowFont(fontPixels));
  FitCaption(label);
  return label;
}

// A check box beyond the legacy ones: unticked (FitCheckBoxCaptions fits
// the captions of a group's boxes to their widths).
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
  return Place(new QCheckBox(QString::fromUtf8(caption), parent), name, left, top, width, 17);
}

// The numeric fields have no caption of their own; their accessible name says
// what they hold.
QLineEdit* Edit(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                const char* accessibleName) {
  QLineEdit* edit = Place(new QLineEdit(QString::fromUtf8(text), parent), name, left, top, width, 21);
  edit->setAccessibleName(QString::fromUtf8(accessibleName));
  return edit;
}

// A pane and its editor, which the group holds and which carries the pane's name.
std::unique_ptr<TScreenPane> Memo(TClientGroupBox* group, const char* name, const char* accessibleName) {
  auto memo = std::make_unique<TScreenPane>(group);
  TScreenPaneEditor* editor = memo->Editor();
  editor->setObjectName(QString::fromLatin1(name));
  editor->setAccessibleName(QString::fromUtf8(accessibleName));
  group->SetClient(editor);
  return memo;
}

}  // namespace

void TForm1::CreateControls() {
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setFont(WindowFont(11));
  move(210, 105);
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kClientWidth, kClientHeight);

  Button1 = Button(this, "Button1", "Read", 16, 506);
  Button2 = Button(this, "Button2", "Convert", 112, 506);
  Button3 = Button(this, "Button3", "Write", 208, 506);
  Button4 = Button(this, "Button4", "Export...", 304, 506);

  Panel1 = Place(new TSplitPanel(this), "Panel1", 8, 16, 705, 313);
  Splitter1 = Panel1->Splitter();
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  GroupBox2 = GroupBox<TClientGroupBox>(Panel1, "GroupBox2", "Output", 1, 163, 703, 149);
  Memo2 = Memo(GroupBox2, "Memo2", "Output");
  GroupBox3 = GroupBox<TClientGroupBox>(Panel1, "GroupBox3", "Input", 1, 1, 703, 152);
  Memo1 = Memo(GroupBox3, "Memo1", "Input");
  Panel1->SetGroups(GroupBox3, GroupBox2);

  GroupBox1 = GroupBox(this, "GroupBox1", "Filter", 8, 336, 573, 163);
  GroupBox4 = GroupBox(GroupBox1, "GroupBox4", "Cache types", 200, 24, 145, 121);
  CheckBox1 = CheckBox(GroupBox4, "CheckBox1", "Traditional", 16);
  CheckBox2 = CheckBox(GroupBox4, "CheckBox2", "Multi", 32);
  CheckBox3 = CheckBox(GroupBox4, "CheckBox3", "Webcam", 48);
  CheckBox4 = CheckBox(GroupBox4, "CheckBox4", "Event", 64);
  CheckBox5 = CheckBox(GroupBox4, "CheckBox5", "Virtual", 80);
  CheckBox6 = CheckBox(GroupBox4, "CheckBox6", "Unknown", 96);

  GroupBox5 = GroupBox(GroupBox1, "GroupBox5", "Comment", 368, 24, 185, 121);
  Label3 = Label(GroupBox5, "Label3", "max.", 80, 75, 22, 13);
  Label4 = Label(GroupBox5, "Label4", "Char.", 140, 75, 25, 13);
  CheckBox7 = CheckBox(GroupBox5, "CheckBox7", "Waypoint ID", 16);
  CheckBox8 = CheckBox(GroupBox5, "CheckBox8", "Cachetype", 32);
  CheckBox9 = CheckBox(GroupBox5, "CheckBox9", "Cachesize", 48);
  CheckBox10 = CheckBox(GroupBox5, "CheckBox10", "Text", 72, 57);
  Edit5 = Edit(GroupBox5, "Edit5", "40", 104, 72, 33, "Greatest number of text characters");

  GroupBox6 = GroupBox(GroupBox1, "GroupBox6", "Location", 16, 24, 161, 97);
  Label1 = Label(GroupBox6, "Label1", "< LON <", 56, 24, 47, 16, 15);
  Label2 = Label(GroupBox6, "Label2", "< LAT <", 56, 56, 45, 16, 15);
  Edit1 = Edit(GroupBox6, "Edit1", "-180.0", 8, 24, 41, "Longitude lower bound");
  Edit2 = Edit(GroupBox6, "Edit2", "180.0", 112, 24, 41, "Longitude upper bound");
  Edit3 = Edit(GroupBox6, "Edit3", "-180.0", 8, 56, 41, "Latitude lower bound");
  Edit4 = Edit(GroupBox6, "Edit4", "180.0", 112, 56, 41, "Latitude upper bound");

  GroupBox7 = GroupBox(this, "GroupBox7", "Status", 600, 336, 113, 89);
  Label5 = Label(GroupBox7, "Label5", "Records:", 8, 24, 43, 13);
  Label6 = Label(GroupBox7, "Label6", "Size:", 26, 40, 23, 13);
  Label7 = Label(GroupBox7, "Label7", "Errors:", 20, 56, 30, 13);
  Label8 = Label(GroupBox7, "Label8", "0", 56, 24, 6, 13);
  Label9 = Label(GroupBox7, "Label9", "0", 56, 40, 6, 13);
  Label10 = Label(GroupBox7, "Label10", "0", 56, 56, 6, 13);

  // Beyond the legacy controls, in the room they leave: the choice for the
  // other cache types under the Location group, next to the cache types; the
  // pocket query's choices under Status; the line that tells what they left
  // out beside the buttons.
  CheckBox11 = NewCheckBox(GroupBox1, "CheckBox11", "Other types", 24, 132, 97);
  GroupBox8 = GroupBox(this, "GroupBox8", "Pocket query", 600, 432, 113, 97);
  CheckBox12 = NewCheckBox(GroupBox8, "CheckBox12", "Leave out found", 8, 16, 103);
  CheckBox13 = NewCheckBox(GroupBox8, "CheckBox13", "Leave out disabled", 8, 32, 103);
  CheckBox14 = NewCheckBox(GroupBox8, "CheckBox14", "Leave out archived", 8, 48, 103);
  CheckBox15 = NewCheckBox(GroupBox8, "CheckBox15", "Keep waypoints", 8, 72, 103);
  FitCheckBoxCaptions({CheckBox11});
  FitCheckBoxCaptions({CheckBox12, CheckBox13, CheckBox14, CheckBox15});
  Label11 = Place(new QLabel(this), "Label11", 392, 505, 201, 28);
  Label11->setWordWrap(true);
  Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                     static_cast<QWidget*>(Button4), static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox7),
                     static_cast<QWidget*>(GroupBox8), static_cast<QWidget*>(Label11)})
    anchors_.Add(w, TAnchor::LeftBottom);
  anchors_.Add(Panel1, TAnchor::Stretch);

  // The focus order; the output pane comes before the input pane, the
  // controls beyond the legacy ones after all of those.
  QWidget* const order[] = {Button1,    Button2,    Button3,    Memo2->Editor(), Memo1->Editor(), CheckBox1, CheckBox2,
                            CheckBox3,  CheckBox4,  CheckBox5,  CheckBox6,       CheckBox7,       CheckBox8, CheckBox9,
                            CheckBox10, Edit5,      Edit1,      Edit2,           Edit3,           Edit4,     CheckBox11,
                            CheckBox12, CheckBox13, CheckBox14, CheckBox15,      Button4};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  Button1->setFocus();
  // Alt types nothing, Enter clicks the focused button, the focus shows.
  new TKeyboardRules(this);
}

}  // namespace tarvik
