#pragma once
// Export: the window's dialog that writes POI files for navigation devices
// from a conversion run of its own over the input pane, with the window's
// settings as Convert would use them (the box, the cache types, the comment
// parts, the pocket query's choices). It changes neither pane nor a counter.
//
// The dialog offers the formats of PoiExport.h (the POI list, OV2, GPX, GPI;
// GPI only where GPSBabel is found, else the choice is disabled and says
// what to install), one file per type (each with its icon) into a folder or
// all in one file, and an alert distance per kind of POI for the formats
// that carry one (GPX and GPI in each POI; with one file per type, a POI
// list's or OV2 file's name ends in it). Export writes the files; a folder
// that holds files of the names it writes, or the one file when it exists,
// is asked about once before anything is replaced. The dialog stays open
// and shows what was written (each file with its POIs) and the POIs left
// out for coordinates their format cannot hold, by line; a failure goes to
// the error box (after a failure part way it names the files written).
//
// Its choices are kept in a TExportSettings that the window holds: Export
// takes the controls' choices into it, and the next opening starts from
// them; Cancel leaves it as it was.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/FilterSettings.h"
#include "panes/TextPane.h"
#include "poi/PoiExport.h"
#include "poi/PoiFormats.h"
#include "poi/PoiProximity.h"
#include "window/FileDialog.h"

namespace tarvik {

// The dialog's choices, from one opening to the next. Paths are file-system
// bytes.
struct TExportSettings {
  TPoiFormat Format = TPoiFormat::Asc;
  bool SplitByType = true;
  std::string Folder;  // the target of the files by type
  std::string File;    // the target of the one file
  TProximities Proximity;
};

// What the core is asked to write for settings: the folder or the file as
// the target, by SplitByType.
TPoiExportChoices ExportChoicesOf(const TExportSettings& settings);

// What Browse chooses.
enum class TExportTarget { Folder, File };

// Makes Browse's two dialogs (when the export dialog is made); tests put
// scripted ones in place of the system's. The file dialog gets the chosen
// format's filter pair and extension before each run; the folder dialog
// FileName alone.
using TExportBrowserFactory = std::function<std::unique_ptr<TFileDialog>(TExportTarget, QWidget* owner)>;
std::unique_ptr<TFileDialog> SystemExportBrowser(TExportTarget target, QWidget* owner);

// The question before files are replaced: the folder and the names in it
// (file-system bytes); true replaces them all.
using TReplaceQuestion =
    std::function<bool(QWidget* owner, const std::string& folder, const std::vector<std::string>& names)>;
// The system's: a message box with the caption "Export", Yes and No, No the
// default.
bool AskToReplaceFiles(QWidget* owner, const std::string& folder, const std::vector<std::string>& names);

// The dialog's ways out to the user beside its own controls; an empty one
// is the system's.
struct TExportServices {
  TExportBrowserFactory MakeBrowser;
  TReplaceQuestion AskToReplace;
};

class TExportDialog final : public QDialog {
  Q_OBJECT

 public:
  // The captions of the alert distances, by TProximities::Word's order.
  static constexpr const char* kDistanceCaptions[TProximities::kWords] = {
      "Traditional", "Multi", "Webcam", "Event", "Virtual", "Unknown", "Other types", "Waypoints"};
  // Beside the disabled GPI choice when GPSBabel is not found.
  static constexpr char kGpiHint[] = "Needs GPSBabel: sudo apt-get install gpsbabel";

  // input and settings: what the run converts, as Convert would (the input
  // pane is only read); kept: the choices the dialog starts from and that
  // Export stores. All three outlive the dialog.
  TExportDialog(const TTextPane& input, const TFilterSettings& settings, TExportSettings& kept,
                const TExportServices& services = {}, QWidget* parent = nullptr);
  ~TExportDialog() override;

  // The choices as the controls hold them.
  TExportSettings Choices() const;

  // The Export button: stores the choices in kept, converts and writes, and
  // shows what was written in Summary; a failure goes to the error box.
  void Export();
  // The Browse button: the folder or the file dialog, by the split choice.
  void Browse();

  QGroupBox* FormatGroup;
  QRadioButton* AscButton;
  QRadioButton* Ov2Button;
  QRadioButton* GpxButton;
  QRadioButton* GpiButton;
  QLabel* GpiHint;  // empty and hidden while GPSBabel is found
  QCheckBox* SplitBox;
  QLabel* TargetLabel;  // "Folder:" or "File:"
  QLineEdit* TargetEdit;
  QPushButton* BrowseButton;
  QGroupBox* DistanceGroup;  // enabled where the choices carry a distance
  std::array<QSpinBox*, TProximities::kWords> Distances;
  QLabel* DistanceNote;  // where the distance goes
  QPlainTextEdit* Summary;
  QPushButton* ExportButton;
  QPushButton* CancelButton;  // "Close" once an export has run
  std::unique_ptr<TFileDialog> FolderDialog;
  std::unique_ptr<TFileDialog> FileDialog;

 private:
  void CreateControls();
  void ShowChoices(const TExportSettings& settings);
  TPoiFormat FormatChosen() const;
  void FormatChanged(TPoiFormat format);
  void SplitChanged();
  void UpdateControls();
  void ExportNow();

  const TTextPane& input_;
  const TFilterSettings settings_;
  TExportSettings& kept_;
  TReplaceQuestion askToReplace_;
  bool gpiAvailable_;
  TPoiFormat shownFormat_ = TPoiFormat::Asc;
  // The targets of both kinds, the one shown in TargetEdit kept up to date.
  QString folder_;
  QString file_;
};

// What the window's Export command does: the dialog over parent, modal,
// until it is closed.
void RunExport(QWidget* parent, const TTextPane& input, const TFilterSettings& settings, TExportSettings& kept,
               const TExportServices& services = {});

}  // namespace tarvik
