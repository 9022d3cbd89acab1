/*
 * Runs the Read and Write commands against a scripted dialog, memory panes and temporary folders,
 * so no window or user is needed. A test sets the dialog up, scripts its answer, runs the command,
 * then compares the pane's text or the bytes on disk with what is expected. Errors leave a command
 * as exceptions, checked by type and by the text their error box would show. After a cancelled or
 * failed Read the pane must still hold its old text.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"
#include "tests/support/ScriptedDialog.h"
#include "window/FileCommands.h"

namespace tarvik {
namespace {

using namespace testing_support;

// A copy of a dialog's settings, taken before a cancelled run and compared after it. A further
// setting is covered only once it stands here, in operator== and in SettingsOf.
struct DialogSettings {
  std::string Filter, FileName, DefaultExt;
  int FilterIndex;
  unsigned Options;
  bool operator==(const DialogSettings& o) const {
    return Filter == o.Filter && FileName == o.FileName && DefaultExt == o.DefaultExt && FilterIndex == o.FilterIndex &&
           Options == o.Options;
  }
};

// Filled by position: Filter, FileName and DefaultExt are all strings, so a changed order would
// still compile.
DialogSettings SettingsOf(const TFileDialog& d) {
  return {d.Filter, d.FileName, d.DefaultExt, d.FilterIndex, d.Options};
}

// Read's dialog as the window sets it up, confirming path.
TScriptedDialog OpenDialogChoosing(const std::string& path) {
  TScriptedDialog dialog;
  SetUpOpenDialog1(dialog);
  dialog.Choose(path);
  return dialog;
}

// Runs command, which must raise E; the error box of E reads message.
template <class E, class Command>
void ExpectRaises(const Command& command, const std::string& message) {
  // An exception of another type passes the catch and fails the test through GoogleTest.
  try {
    command();
    ADD_FAILURE() << "nothing raised; expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(ErrorBoxText(e.DisplayMessage()), message);
  }
}

TEST(ReadCommand, LoadsTheChosenFileIntoMemo1Only) {
  TTempDir dir;
  // No line end after b: the pane turns the \n into \r\n and adds none at the end.
  WriteBytes(dir.File("GC list.db"), "a\nb");
  TScriptedDialog OpenDialog1 = OpenDialogChoosing(dir.File("GC list.db"));
  TMemoryPane Memo1;
  Memo1.SetPaneText("old");
  RunReadCommand(OpenDialog1, Memo1);
  EXPECT_EQ(OpenDialog1.Runs, 1);
  EXPECT_EQ(Memo1.PaneText(), "a\r\nb");
  EXPECT_EQ(OpenDialog1.FileName, dir.File("GC list.db"));  // the next Read starts there
}

TEST(ReadCommand, CancelledChangesNothing) {
  TTempDir dir;
  // Even a file named as the dialog's initial name is not read.
  WriteBytes(dir.File("GC*.db"), "must not load");
  TScriptedDialog OpenDialog1;
  SetUpOpenDialog1(OpenDialog1);
  // Set after SetUpOpenDialog1, which puts its own GC*.db here.
  OpenDialog1.FileName = dir.File("GC*.db");
  OpenDialog1.Answer = false;
  // Taken once the script is complete, so that a difference can only come from the run.
  const DialogSettings before = SettingsOf(OpenDialog1);
  TMemoryPane Memo1;
  Memo1.SetPaneText("kept");
  RunReadCommand(OpenDialog1, Memo1);
  EXPECT_EQ(OpenDialog1.Runs, 1);
  EXPECT_EQ(Memo1.PaneText(), "kept");
  EXPECT_TRUE(SettingsOf(OpenDialog1) == before);
}

TEST(ReadCommand, AMissingFileLeavesTheCommandAsEFOpenError) {
  TTempDir dir;
  TScriptedDialog OpenDialog1 = OpenDialogChoosing(dir.File("missing.db"));
  TMemoryPane Memo1;
  Memo1.SetPaneText("kept");
  // The literal is split after \xB6 because a hex escape takes in every hex digit that follows,
  // and the f of "ffnet" is one.
  const std::string message = "Datei " + dir.File("missing.db") +
                              " kann nicht ge\xC3\xB6"
                              "ffnet werden.";
  ExpectRaises<EFOpenError>([&] { RunReadCommand(OpenDialog1, Memo1); }, message);
  EXPECT_EQ(Memo1.PaneText(), "kept");
}

// Read tells a GPX file by its bytes, never by its name.
TEST(ReadCommand, TakesGpxByContentAndAnyOtherFileAsItIs) {
  const std::string wpt =
      "<wpt lat=\"47.5\" lon=\"8.25\"><name>W1</name>"
      "<cache><name>Mill, old</name><type>Traditional Cache</type><container>Small</container></cache></wpt>";
  // A byte order mark stands before the XML declaration and must not hide it.
  const std::string gpx = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<gpx>" + wpt + "</gpx>";
  const std::string gpxLine =
      "\"W1\",\"Mill, old\",\"\",\"\",\"N\",\"47.5\",\"8.25\",\"Traditional "
      "Cache\",\"Small\",\"W1\",\"Cache\",\"Available\",\"\",\"\",\"\",\"\"\r\n";
  // Holds both GPX marks, but not at its start, so it stays a list.
  const std::string list = "GC1,<gpx>,x\n<?xml version=\"1.0\"?>";
  // In turn: a list under a GPX name, GPX under a list's name and under none, GPX with only white
  // space before its root and no declaration, and a long list with the tag far inside.
  struct {
    const char* name;
    std::string bytes;
    std::string pane;
  } cases[] = {
      {"list.gpx", list, "GC1,<gpx>,x\r\n<?xml version=\"1.0\"?>"},
      {"pocket.db", gpx, gpxLine},
      {"pocket", gpx, gpxLine},
      {"root.txt", "\r\n \t<gpx version=\"1.1\">" + wpt + "</gpx>", gpxLine},
      // Larger than the first read: the rest of a list is read as it is.
      {"long.gpx", std::string(10000, 'x') + "\n<gpx>", std::string(10000, 'x') + "\r\n<gpx>"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteBytes(dir.File(c.name), c.bytes);
    TScriptedDialog OpenDialog1 = OpenDialogChoosing(dir.File(c.name));
    TMemoryPane Memo1;
    RunReadCommand(OpenDialog1, Memo1);
    EXPECT_EQ(Memo1.PaneText(), c.pane) << c.name;
  }
}

TEST(ReadCommand, AFaultyGpxFileLeavesMemo1AsItWas) {
  TTempDir dir;
  WriteBytes(dir.File("cut.gpx"), "<?xml version=\"1.0\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>W1</name><cache>\n");
  TScriptedDialog OpenDialog1 = OpenDialogChoosing(dir.File("cut.gpx"));
  TMemoryPane Memo1;
  Memo1.SetPaneText("kept");
  ExpectRaises<EGpxError>(
      [&] { RunReadCommand(OpenDialog1, Memo1); },
      "GPX-Datei " + dir.File("cut.gpx") + " ist fehlerhaft in Zeile 3: die Datei endet vorzeitig.");
  EXPECT_EQ(Memo1.PaneText(), "kept");
}

TEST(WriteCommand, SavesMemo2WithTheUsersEdits) {
  TTempDir dir;
  TMemoryPane Memo1;
  Memo1.SetPaneText(kMill + "\r\n" + "y,Tower,x,x,x,-33.8688,151.2093,Multi-cache,Regular,W2\r\n");
  TMemoryPane Memo2;
  ConvertCacheList(Memo1, TFilterSettings{}, Memo2);
  Memo2.AppendLine("typed by hand");  // an edit after Convert
  TScriptedDialog SaveDialog1;
  SetUpSaveDialog1(SaveDialog1);
  SaveDialog1.Choose(
      dir.File("D\xC2\xB0"
               "Freizeit\xC2\xB0"
               "Geocaching.asc"));
  // Bytes of the old file left behind by the write would show in the comparison below.
  WriteBytes(SaveDialog1.ChosenPath, std::string(500, 'o'));  // a longer old file
  RunWriteCommand(SaveDialog1, Memo2);
  // Longitude comes first, both numbers with seven decimals, and type and size are cut to four
  // letters: Multi-cache gives Mult, Regular gives Regu.
  EXPECT_EQ(ReadBytes(SaveDialog1.ChosenPath), kMillPoi + "\r\n" +
                                                   "151.2093000,-33.8688000,\"W2;Mult;Regu;Tower\"\r\n"
                                                   "typed by hand\r\n");
  EXPECT_EQ(Memo1.LineCount(), 2);
}

TEST(WriteCommand, CancelledWritesNothing) {
  TTempDir dir;
  TScriptedDialog SaveDialog1;
  SetUpSaveDialog1(SaveDialog1);
  SaveDialog1.FileName = dir.File("poi.asc");
  WriteBytes(SaveDialog1.FileName, "kept");
  SaveDialog1.Answer = false;
  const DialogSettings before = SettingsOf(SaveDialog1);
  TMemoryPane Memo2;
  Memo2.SetPaneText("new");
  RunWriteCommand(SaveDialog1, Memo2);
  EXPECT_EQ(SaveDialog1.Runs, 1);
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "kept");
  EXPECT_TRUE(SettingsOf(SaveDialog1) == before);
  // Rules out a file written under another name too.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
}

TEST(WriteCommand, AFolderLeavesTheCommandAsEFCreateError) {
  TTempDir dir;
  TScriptedDialog SaveDialog1;
  SetUpSaveDialog1(SaveDialog1);
  // The temporary folder itself is the target, a path that exists but cannot be opened as a file
  // to write.
  SaveDialog1.Choose(dir.Path());
  TMemoryPane Memo2;
  Memo2.SetPaneText("x");
  ExpectRaises<EFCreateError>([&] { RunWriteCommand(SaveDialog1, Memo2); },
                              "Datei " + dir.Path() + " kann nicht erstellt werden.");
}

}  // namespace
}  // namespace tarvik
