#pragma once
// The main window, Form1: the input and output panes, the filter and comment
// controls, the three commands and the three counters; beside the legacy
// controls, the choices for other cache types and for the lines of a GPX
// pocket query, and the line that tells what those left out of a Convert.
//
// The controls are fields under their own names; the stored layout
// (Unit1Layout.cpp) creates and places them in a client area of 720 x 535,
// which is also the smallest the window can be made where the screen has room
// for it (ScreenFit.h lowers the minimum where it has not). On resize only
// Panel1 stretches; the buttons and the Filter and Status groups keep their
// distance to the bottom and left edges. Below the stored size Panel1 gives
// up height first, down to kSmallestPanelHeight; a window smaller still
// scrolls its layout (ScrolledLayout.h).
//
// Files come in also from outside the Read dialog: named on the command line
// (ReadFiles, at start) or dropped anywhere on the window (FileDrops.h); they
// are read as Read reads the files chosen in its dialog. The title names the
// file read last ("caches.gpx - Tarvik"); the error box keeps the caption
// "Tarvik".
//
// Handlers raise; the window runs each at its event boundary (RunHandler), so
// an exception that leaves one is shown in the error box and the program goes
// on with whatever the handler had done. An exit check that raises also
// abandons the move of the focus that started it (EntryGuards.h), and with it
// a press on a button: a click that would leave a failing field does not run
// the button's command.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/FilterTables.h"
#include "stream/StreamConvert.h"
#include "window/Anchors.h"
#include "window/EntryGuards.h"
#include "window/ExportDialog.h"
#include "window/FileDialog.h"
#include "window/LineMarks.h"
#include "window/LineOutcomes.h"
#include "window/QtFileDialog.h"
#include "window/ScreenPane.h"
#include "window/ScrolledLayout.h"
#include "window/SplitPanel.h"

namespace tarvik {

class TCommandFeedback;

// Makes the file dialogs; tests put scripted ones in place of the system's.
using TFileDialogFactory = std::function<std::unique_ptr<TFileDialog>(TFileDialogKind, QWidget* owner)>;

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // The client size of the stored layout, and the window's minimum.
  static constexpr int kClientWidth = 720;
  static constexpr int kClientHeight = 535;
  // Panel1's stored height, and the least it gives up to a small window.
  static constexpr int kPanelHeight = 313;
  static constexpr int kSmallestPanelHeight = 100;

  explicit TForm1(const TFileDialogFactory& makeDialog = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Event handlers.
  void FormShow();
  void Button1Click();  // Read
  void Button2Click();  // Convert
  void Button3Click();  // Write
  void Button4Click();  // Export...
  // The numeric fields: key filters and exit checks (Edit1 serves Edit1 to Edit4).
  void Edit1KeyPress(QObject* Sender, char& Key);
  void Edit5KeyPress(QObject* Sender, char& Key);
  void Edit1Exit(QObject* Sender);
  void Edit5Exit(QObject* Sender);

  // Reads files into the input pane as Read reads the files chosen in its
  // dialog, as a command of the window (the busy cursor, and a failure in
  // the error box); the next Read's dialog starts at the first of them.
  // Nothing happens for no file.
  void ReadFiles(const std::vector<std::string>& paths);

  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;  // Export...: the POI files of a run (ExportDialog.h)
  TSplitPanel* Panel1;
  TSplitter* Splitter1;
  TClientGroupBox* GroupBox2;
  std::unique_ptr<TScreenPane> Memo2;  // its editor is GroupBox2's client
  TClientGroupBox* GroupBox3;
  std::unique_ptr<TScreenPane> Memo1;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox4;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox6;
  QGroupBox* GroupBox5;
  QLabel* Label3;
  QLabel* Label4;
  QCheckBox* CheckBox7;
  QCheckBox* CheckBox8;
  QCheckBox* CheckBox9;
  QCheckBox* CheckBox10;
  QLineEdit* Edit5;
  QGroupBox* GroupBox6;
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QGroupBox* GroupBox7;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  // Beyond the legacy controls (all unticked at start, each leaving a legacy
  // list's output as it was).
  QCheckBox* CheckBox11;  // Other types: every cache type none of the six matches
  QGroupBox* GroupBox8;   // Pocket query
  QCheckBox* CheckBox12;  // Leave out found
  QCheckBox* CheckBox13;  // Leave out disabled
  QCheckBox* CheckBox14;  // Leave out archived
  QCheckBox* CheckBox15;  // Keep waypoints
  QLabel* Label11;        // what the choices left out of the last Convert, empty when nothing
  std::unique_ptr<TFileDialog> OpenDialog1;
  std::unique_ptr<TFileDialog> SaveDialog1;
  // The export dialog's choices, kept from one opening to the next (and
  // between runs with the window's settings), and its dialogs (empty: the
  // system's; tests script them).
  TExportSettings ExportChoices;
  TExportServices ExportServices;
  // How Convert runs its conversion: on one worker per core, as tarvik-convert
  // does by default, in chunks of the usual size (tests choose others).
  TStreamOptions ConvertOptions{DefaultWorkers()};

  // The marks of the last Convert on the input pane's lines.
  TLineMarks& InputMarks() { return *marks_; }
  TScrolledLayout& Layout() { return *layout_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void CreateControls();  // the stored layout
  void CreateDialogs(const TFileDialogFactory& makeDialog);
  void BindHandlers();
  void BindClick(QPushButton* button, void (TForm1::*handler)());
  // Runs a command at its event boundary, with its feedback.
  void RunCommand(const std::function<void()>& command);
  void Working();  // the running command starts its work
  void ReadFilesNow(const std::vector<std::string>& paths);
  // The title after a Read: the name of the file read last.
  void ShowFileRead(const std::string& path);

  // The boxes of each list of choices, in the order of its table
  // (FilterTables.h), which pairs each with its setting.
  std::array<QCheckBox*, std::size(kCacheTypes)> CacheTypeBoxes() const;
  std::array<QCheckBox*, std::size(kLeaveOutChoices)> LeaveOutBoxes() const;
  std::array<QCheckBox*, std::size(kCommentParts)> CommentPartBoxes() const;
  // Convert's settings, as the controls hold them now.
  TFilterSettings SettingsFromControls() const;
  // What the marks and the left-out line call the choices: the captions.
  TChoiceNames ChoiceNames() const;
  // Label11 after a run: what the run's choices left out.
  void ShowLeftOut(const TLeftOutCounts& leftOut);

  TAnchors anchors_{QSize(kClientWidth, kClientHeight)};
  TScrolledLayout* layout_ = nullptr;
  TEntryGuards* guards_;
  TCommandFeedback* command_ = nullptr;  // of the command that runs
  TLineMarks* marks_;                    // a child of Memo1's editor
};

}  // namespace tarvik
