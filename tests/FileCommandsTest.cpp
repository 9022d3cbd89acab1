#include <gtest/gtest.h>

#include <string>

#include "convert/ConvertCacheList.h"
#include "panes/FileCommands.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"
#include "tests/support/ScriptedDialog.h"

namespace tarvik {
namespace {

using namespace testing_support;

struct DialogSettings {
  std::string Filter, FileName, DefaultExt;
  int FilterIndex;
  unsigned Options;
  bool operator==(const DialogSettings& o) const {
    return Filter == o.Filter && FileName == o.FileName && DefaultExt == o.DefaultExt &&
           FilterIndex == o.FilterIndex && Options == o.Options;
  }
};

DialogSettings SettingsOf(const TFileDialog& d) {
  return {d.Filter, d.FileName, d.DefaultExt, d.FilterIndex, d.Options};
}

TEST(ReadCommand, LoadsTheChosenFileIntoMemo1Only) {
  TTempDir dir;
  WriteBytes(dir.File("GC list.db"), "a\nb");
  TScriptedDialog OpenDialog1;
  SetUpOpenDialog1(OpenDialog1);
  OpenDialog1.Choose(dir.File("GC list.db"));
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
  OpenDialog1.FileName = dir.File("GC*.db");
  OpenDialog1.Answer = false;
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
  TScriptedDialog OpenDialog1;
  SetUpOpenDialog1(OpenDialog1);
  OpenDialog1.Choose(dir.File("missing.db"));
  TMemoryPane Memo1;
  Memo1.SetPaneText("kept");
  try {
    RunReadCommand(OpenDialog1, Memo1);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(ErrorBoxText(e.DisplayMessage()),
              "Datei " + dir.File("missing.db") + " kann nicht ge\xC3\xB6" "ffnet werden.");
  }
  EXPECT_EQ(Memo1.PaneText(), "kept");
}

TEST(WriteCommand, SavesMemo2WithTheUsersEdits) {
  TTempDir dir;
  TMemoryPane Memo1;
  Memo1.SetPaneText(
      kMill + "\r\n" +
      "y,Tower,x,x,x,-33.8688,151.2093,Multi-cache,Regular,W2\r\n");
  TMemoryPane Memo2;
  ConvertCacheList(Memo1, TFilterSettings{}, Memo2);
  Memo2.AppendLine("typed by hand");  // an edit after Convert
  TScriptedDialog SaveDialog1;
  SetUpSaveDialog1(SaveDialog1);
  SaveDialog1.Choose(dir.File("D\xC2\xB0" "Freizeit\xC2\xB0" "Geocaching.asc"));
  WriteBytes(SaveDialog1.ChosenPath, std::string(500, 'o'));  // a longer old file
  RunWriteCommand(SaveDialog1, Memo2);
  EXPECT_EQ(ReadBytes(SaveDialog1.ChosenPath),
            kMillPoi + "\r\n" +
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
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
}

TEST(WriteCommand, AFolderLeavesTheCommandAsEFCreateError) {
  TTempDir dir;
  TScriptedDialog SaveDialog1;
  SetUpSaveDialog1(SaveDialog1);
  SaveDialog1.Choose(dir.Path());
  TMemoryPane Memo2;
  Memo2.SetPaneText("x");
  try {
    RunWriteCommand(SaveDialog1, Memo2);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(ErrorBoxText(e.DisplayMessage()), "Datei " + dir.Path() + " kann nicht erstellt werden.");
  }
}

}  // namespace
}  // namespace tarvik
