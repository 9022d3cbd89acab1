/*
 * Checks how a file's bytes become the text of a pane and how that text is written back. A load
 * reads the file, ends the text at the first NUL, turns each kind of line break into CR LF and
 * hands the result to the pane inside one update bracket. A save writes the pane's bytes unchanged
 * and must leave either the complete new file or the old one, with no temporary file beside it.
 * Tables cover ordinary texts and bad paths; size limits, permissions and a small private file
 * system provoke the failures.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/FileText.h"
#include "files/PaneFile.h"
#include "inputs/CacheListFile.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {
namespace {

using namespace testing_support;

// The literal is split because f is a hex digit and would otherwise extend the \xF6 escape.
const std::string kOpenTail =
    " kann nicht ge\xF6"
    "ffnet werden";
const std::string kCreateTail = " kann nicht erstellt werden";

// Counts the update brackets around a load.
class TCountingPane : public TMemoryPane {
 public:
  using TMemoryPane::TMemoryPane;
  // Both counters must match after a load, even one that throws; a missing end would leave the
  // pane's update open.
  int begins = 0;
  int ends = 0;

 protected:
  void UpdateBegun() override { ++begins; }
  void UpdateEnded() override { ++ends; }
};

// --- Loading -----------------------------------------------------------

struct LoadCase {
  const char* name;
  std::string before;  // the pane's text before
  std::string file;    // the file's bytes
  std::string after;   // the pane's text after
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the struct's raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTable : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, FileBytesBecomeThePaneText) {
  TTempDir dir;
  const std::string path = dir.File("GC list.db");
  WriteBytes(path, GetParam().file);
  TCountingPane pane;
  pane.SetPaneText(GetParam().before);
  LoadCacheListFromFile(pane, path);
  EXPECT_EQ(pane.PaneText(), GetParam().after);
  EXPECT_EQ(pane.begins, 1);
  EXPECT_EQ(pane.ends, 1);
}

// The NUL cases pass an explicit length, since a string built from a plain literal would end at
// the NUL. In CrCrLf the first CR stands alone and the second pairs with the LF, giving x, an
// empty line and y; in LfCr the two characters are two breaks. The BOM and high bytes pass through
// undecoded.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTable,
    testing::Values(LoadCase{"Nul", "", std::string("ab\r\ncd\0ef\r\n", 11), "ab\r\ncd"},
                    LoadCase{"NulFirst", "old", std::string("\0abc", 4), ""},
                    LoadCase{"Utf8BomAndLetters", "",
                             "\xEF\xBB\xBF"
                             "Gel\xC3\xA4nde",
                             "\xEF\xBB\xBF"
                             "Gel\xC3\xA4nde"},
                    LoadCase{"LfCrMixes", "", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
                    LoadCase{"LfCr", "", "\n\r", "\r\n\r\n"}, LoadCase{"CrCrLf", "", "x\r\r\ny\r", "x\r\n\r\ny\r\n"},
                    LoadCase{"HighBytesAndQuotes", "", "\x80\x81\xB0\xFF\"q\"\"\r\n", "\x80\x81\xB0\xFF\"q\"\"\r\n"},
                    LoadCase{"EmptyFileEmptiesThePane", "old\r\ntext", "", ""},
                    LoadCase{"ShorterTextReplacesAll", "a long old text\r\n", "new", "new"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(LoadCacheListFromFile, GivesFourLinesForMixedBreaks) {
  TTempDir dir;
  WriteBytes(dir.File("m.db"), "a\nb\rc\r\nd");
  TMemoryPane pane;
  LoadCacheListFromFile(pane, dir.File("m.db"));
  ASSERT_EQ(pane.LineCount(), 4);
  EXPECT_EQ(pane.LineAt(0), "a");
  EXPECT_EQ(pane.LineAt(1), "b");
  EXPECT_EQ(pane.LineAt(2), "c");
  EXPECT_EQ(pane.LineAt(3), "d");
}

TEST(LoadCacheListFromFile, EqualTextLeavesThePaneUntouched) {
  TTempDir dir;
  WriteBytes(dir.File("same.db"), "a\nb\r\n");
  TCountingPane pane;
  pane.SetPaneText("a\r\nb\r\n");
  // The same data address afterwards shows that the stored text was not replaced. The comparison
  // has to use the converted text: the file's a\nb\r\n becomes a\r\nb\r\n, which the pane already
  // holds.
  const char* before = pane.Text().data();
  LoadCacheListFromFile(pane, dir.File("same.db"));
  EXPECT_EQ(pane.Text().data(), before);
  EXPECT_EQ(pane.PaneText(), "a\r\nb\r\n");
}

TEST(LoadCacheListFromFile, ReleasesTheUpdateWhenThePaneRefusesTheText) {
  TTempDir dir;
  WriteBytes(dir.File("big.db"), "12345");
  // The pane's limit is 4: old fits, the file's 5 bytes do not. The refusal comes after the update
  // has begun, so its end has to run during the exception too.
  TCountingPane pane(4);
  pane.SetPaneText("old");
  EXPECT_THROW(LoadCacheListFromFile(pane, dir.File("big.db")), EInvalidOperation);
  EXPECT_EQ(pane.begins, 1);
  EXPECT_EQ(pane.ends, 1);
  EXPECT_EQ(pane.PaneText(), "old");
}

TEST(LoadCacheListFromFile, RefusesAFileBeyondThe32BitCountWithoutReadingIt) {
  TTempDir dir;
  const std::string path = dir.File("huge.db");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Sparse: no disk space, and reading it would take seconds and 2 GiB.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(FileTextLimit) + 1), 0);
  ::close(fd);
  TMemoryPane pane;
  pane.SetPaneText("old");
  EXPECT_THROW(LoadCacheListFromFile(pane, path), EInvalidOperation);
  EXPECT_EQ(pane.PaneText(), "old");
}

// The path is a function because the temporary folder exists only while a test runs, whereas the
// table is built beforehand. A lambda without captures converts to this plain function pointer.
struct OpenFailureCase {
  const char* name;
  std::string (*path)(const TTempDir& dir);
};
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

class OpenFailureTable : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTable, RaisesEFOpenErrorWithThePathAndKeepsThePane) {
  TTempDir dir;
  ::mkdir(dir.File("folder").c_str(), 0755);
  const std::string path = GetParam().path(dir);
  TCountingPane pane;
  pane.SetPaneText("kept");
  try {
    LoadCacheListFromFile(pane, path);
    FAIL() << "loaded " << path;
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Datei " + path + kOpenTail);
  }
  EXPECT_EQ(pane.PaneText(), "kept");
  // The file must be opened before the update begins, so a bad path causes no update at all.
  EXPECT_EQ(pane.begins, 0);  // refused before the pane was touched
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenFailureTable,
    testing::Values(OpenFailureCase{"Missing", [](const TTempDir& d) { return d.File("GC*.db"); }},
                    OpenFailureCase{"MissingFolder", [](const TTempDir& d) { return d.File("no/list.db"); }},
                    OpenFailureCase{"AFolder", [](const TTempDir& d) { return d.File("folder"); }},
                    OpenFailureCase{"AFolderWithSlash", [](const TTempDir& d) { return d.File("folder/"); }},
                    OpenFailureCase{"EmptyName", [](const TTempDir&) { return std::string(); }},
                    OpenFailureCase{"NameWithNul", [](const TTempDir& d) { return d.File(std::string("x\0y", 3)); }}),
    [](const testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

TEST(LoadCacheListFromFile, ANameWithNulNeverOpensTheShorterName) {
  TTempDir dir;
  WriteBytes(dir.File("x"), "must not load");
  TMemoryPane pane;
  // The system's open takes a C string and would stop at the NUL, finding the existing file x; the
  // name must be refused before it gets there.
  EXPECT_THROW(LoadCacheListFromFile(pane, dir.File(std::string("x\0y", 3))), EFOpenError);
  EXPECT_EQ(pane.PaneText(), "");
}

TEST(LoadCacheListFromFile, AnUnreadableFileIsAnOpenError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TTempDir dir;
  WriteBytes(dir.File("secret.db"), "x");
  ::chmod(dir.File("secret.db").c_str(), 0);
  TMemoryPane pane;
  EXPECT_THROW(LoadCacheListFromFile(pane, dir.File("secret.db")), EFOpenError);
}

TEST(FileText, UnicodePathsOpenSaveAndShowAsTyped) {
  TTempDir dir;
  const std::string path = dir.File(
      "Gel\xC3\xA4nde\xC3\xBC"
      "bersicht.db");
  TMemoryPane out;
  // The byte B0 alone is not valid UTF-8, yet it must survive both ways: only the path is UTF-8,
  // the pane's bytes are not converted.
  out.SetPaneText("\xB0\r\n");
  SavePaneToFile(out, path);
  EXPECT_EQ(ReadBytes(path), "\xB0\r\n");
  TMemoryPane in;
  LoadCacheListFromFile(in, path);
  EXPECT_EQ(in.PaneText(), "\xB0\r\n");

  const std::string missing = dir.File(
      "\xC3\x9C"
      "bersicht.db");
  try {
    LoadCacheListFromFile(in, missing);
    FAIL();
  } catch (const EFOpenError& e) {
    // Message holds the o umlaut as the single byte F6, DisplayMessage as the UTF-8 pair C3 B6,
    // which matches the encoding of the path.
    EXPECT_EQ(e.DisplayMessage(), "Datei " + missing +
                                      " kann nicht ge\xC3\xB6"
                                      "ffnet werden");
  }
}

TEST(FileText, ReadsAPipeToItsEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string sent;
  for (int i = 0; i < 300001; ++i) sent += static_cast<char>(i * 7);
  // The writer needs its own thread: a pipe holds far less than 300001 bytes by default, so
  // writing everything before reading would block. The last chunk, at 300000, is a single byte,
  // and closing the write end lets the reader see the end.
  std::thread writer([&] {
    for (std::size_t at = 0; at < sent.size(); at += 100000)
      WriteAllTo(fds[1], std::string_view(sent).substr(at, 100000));
    ::close(fds[1]);
  });
  const std::string got = ReadAllFrom(fds[0], "-");
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(got, sent);
}

// --- Saving ------------------------------------------------------------

struct SaveCase {
  const char* name;
  std::string pane;
  std::string file;  // the bytes written
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveTable : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveTable, WritesThePaneTextByteForByte) {
  TTempDir dir;
  TMemoryPane pane;
  pane.SetPaneText(GetParam().pane);
  // The first round creates the file; the second starts from 1000 bytes of old content, longer
  // than the texts in the table, so leftovers of an overwritten file would show.
  for (const std::string& old : {std::string(), std::string(1000, 'o')}) {
    const std::string path = dir.File(
        "D\xC2\xB0"
        "Freizeit.asc");
    if (!old.empty()) WriteBytes(path, old);
    SavePaneToFile(pane, path);
    EXPECT_EQ(ReadBytes(path), GetParam().file) << "old file of " << old.size() << " bytes";
  }
  EXPECT_EQ(dir.Names().size(), 1u);  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Panes, SaveTable,
                         testing::Values(SaveCase{"Empty", "", ""}, SaveCase{"NoFinalBreak", "x", "x"},
                                         SaveCase{"TwoLines", "a\r\nb\r\n", "a\r\nb\r\n"},
                                         SaveCase{"HighBytesAndQuotes", "8.2,47.5,\"\x80\xB0\xFF\"\"\"\r\n",
                                                  "8.2,47.5,\"\x80\xB0\xFF\"\"\"\r\n"}),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A save of several sync steps (its data are synced every 8 MiB on a thread
// of their own while the save goes on) keeps every byte in its place.
TEST(SavePaneToFile, ALargeSaveKeepsEveryByte) {
  TTempDir dir;
  const std::string target = dir.File("poi.asc");
  WriteBytes(target, "old\r\n");
  // Lines of different lengths, so that a byte out of place shows.
  std::string text;
  // The loop passes 25 MiB and 12345 bytes: three sync steps of 8 MiB and a shorter remainder, so
  // an incomplete last step is covered as well.
  for (std::uint64_t i = 0; text.size() < (std::size_t{25} << 20) + 12345; ++i)
    text += std::to_string(i * 7919) + ",x\r\n";
  TMemoryPane pane;
  pane.SetPaneText(text);
  SavePaneToFile(pane, target);
  // A plain comparison, because EXPECT_EQ would print both texts of 25 MiB on failure.
  EXPECT_TRUE(ReadBytes(target) == text);
  EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"poi.asc"});
}

TEST(SavePaneToFile, KeepsPermissionsAndSymbolicLinks) {
  TTempDir dir;
  const std::string target = dir.File("poi.asc");
  const std::string link = dir.File("link.asc");
  WriteBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(::symlink("poi.asc", link.c_str()), 0);
  TMemoryPane pane;
  pane.SetPaneText("new\r\n");
  // A new file renamed over the given name would replace the link itself and take fresh
  // permissions, so the save has to follow the link and keep the mode 0640. Below, lstat looks at
  // the link and stat at the file behind it.
  SavePaneToFile(pane, link);
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(target), "new\r\n");
}

TEST(PaneFile, EveryByteButNulPassesThroughLoadAndSave) {
  std::string bytes;
  // NUL is left out because a load ends there, CR and LF because single ones would be turned into
  // CR LF. The remaining 253 bytes form each of three lines, joined by two breaks.
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  bytes = bytes + "\r\n" + bytes + "\r\n" + bytes;  // no final break
  TTempDir dir;
  WriteBytes(dir.File("all.db"), bytes);
  TMemoryPane pane;
  LoadCacheListFromFile(pane, dir.File("all.db"));
  EXPECT_EQ(pane.LineCount(), 3);
  SavePaneToFile(pane, dir.File("all.asc"));
  EXPECT_EQ(ReadBytes(dir.File("all.asc")), bytes);
}

struct CreateFailureCase {
  const char* name;
  std::string (*path)(const TTempDir& dir);
};
void PrintTo(const CreateFailureCase& c, std::ostream* os) { *os << c.name; }

class CreateFailureTable : public testing::TestWithParam<CreateFailureCase> {};

TEST_P(CreateFailureTable, RaisesEFCreateErrorWithThePath) {
  TTempDir dir;
  ::mkdir(dir.File("folder").c_str(), 0755);
  WriteBytes(dir.File("folder/inside"), "kept");
  const std::string path = GetParam().path(dir);
  TMemoryPane pane;
  pane.SetPaneText("text");
  try {
    SavePaneToFile(pane, path);
    FAIL() << "saved " << path;
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Datei " + path + kCreateTail);
  }
  // Names lists the top level only, so folder alone means that neither a temporary file nor, for
  // the name with NUL, a shortened x was created.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"folder"}));
  EXPECT_EQ(ReadBytes(dir.File("folder/inside")), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CreateFailureTable,
    testing::Values(CreateFailureCase{"MissingFolder", [](const TTempDir& d) { return d.File("no/poi.asc"); }},
                    CreateFailureCase{"AFolder", [](const TTempDir& d) { return d.File("folder"); }},
                    CreateFailureCase{"AFolderWithSlash", [](const TTempDir& d) { return d.File("folder/"); }},
                    CreateFailureCase{"EmptyName", [](const TTempDir&) { return std::string(); }},
                    CreateFailureCase{"NameWithNul", [](const TTempDir& d) { return d.File(std::string("x\0y", 3)); }}),
    [](const testing::TestParamInfo<CreateFailureCase>& info) { return std::string(info.param.name); });

// The failure of the write itself: the file size limit makes the system take
// only part of the text, as a full disk does.
TEST(SavePaneToFile, AFailedWriteKeepsTheOldFileAndLeavesNoPartialOne) {
  TTempDir dir;
  const std::string old = kMillPoi + "\r\n";
  WriteBytes(dir.File("poi.asc"), old);
  TMemoryPane pane;
  pane.SetPaneText(std::string(100000, 'x'));
  {
    // The limit lasts as long as this object, hence the block. Only 8192 of the 100000 bytes fit,
    // so both saves fail partway, one over an existing file and one for a new name.
    TFileSizeLimit limit(8192);
    EXPECT_THROW(SavePaneToFile(pane, dir.File("poi.asc")), EWriteError);
    EXPECT_THROW(SavePaneToFile(pane, dir.File("new.asc")), EWriteError);
  }
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), old);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
  SavePaneToFile(pane, dir.File("poi.asc"));  // the same save without the limit
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")).size(), 100000u);
}

TEST(SavePaneToFile, ARefusedFileKeepsItsContents) {
  if (::geteuid() != 0) {
    TTempDir dir;
    WriteBytes(dir.File("ro.asc"), "kept");
    ::chmod(dir.File("ro.asc").c_str(), 0444);
    ::mkdir(dir.File("ro").c_str(), 0555);
    TMemoryPane pane;
    pane.SetPaneText("new");
    // Write permission on the folder is enough to rename a new file over ro.asc, so the save has
    // to respect the file's own 0444. The second path fails because the 0555 folder admits no new
    // file.
    EXPECT_THROW(SavePaneToFile(pane, dir.File("ro.asc")), EFCreateError);
    EXPECT_THROW(SavePaneToFile(pane, dir.File("ro/new.asc")), EFCreateError);
    EXPECT_EQ(ReadBytes(dir.File("ro.asc")), "kept");
    return;
  }
  GTEST_SKIP() << "permission bits do not stop root (the read-only mount test covers it)";
}

// A small file system of its own, in a mount namespace of a child process:
// full for the disk-full case, read-only for the refused case.
std::string WithPrivateTmpfs(const std::string& mountPoint, const std::function<std::string()>& body) {
  // The child reports by string, since a failed expectation there would not reach the parent's
  // test: empty means passed, SKIP: means that the system does not allow the setup, other text
  // describes the failure.
  return RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("SKIP: no mount namespace: ") + std::strerror(errno);
    // This has to come before the tmpfs mount: where / is shared, a mount made in the new
    // namespace would otherwise spread to the parent's.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("SKIP: cannot make mounts private: ") + std::strerror(errno);
    if (::mount("tarvik-test", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
      return std::string("SKIP: cannot mount tmpfs: ") + std::strerror(errno);
    return body();
  });
}

void ExpectChildResult(const std::string& result) {
  // rfind with position 0 matches only at the start. GTEST_SKIP returns from this helper, not from
  // the calling test, so callers use it as their last statement.
  if (result.rfind("SKIP:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

TEST(SavePaneToFile, AFullDiskKeepsTheOldFile) {
  TTempDir dir;
  const std::string disk = dir.File("disk");
  ::mkdir(disk.c_str(), 0755);
  ExpectChildResult(WithPrivateTmpfs(disk, [&]() -> std::string {
    const std::string target = disk + "/poi.asc";
    WriteBytes(target, "old\r\n");
    // Fill the rest of the disk.
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    // Ends when a write takes nothing more; a short write only leads to another attempt.
    // Afterwards the 64 KiB text has no room beside the old file.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    TMemoryPane pane;
    pane.SetPaneText(std::string(64 * 1024, 'p'));
    try {
      SavePaneToFile(pane, target);
      return "saved on a full disk";
    } catch (const EWriteError&) {
    }
    if (ReadBytes(target) != "old\r\n") return "the old file was changed";
    if (NamesIn(disk) != std::set<std::string>{"filler", "poi.asc"}) return "a temporary file was left";
    ::unlink((disk + "/filler").c_str());
    // Removing the filler frees its blocks only because its descriptor was closed above; the 256
    // KiB then hold the old file and the new text together.
    SavePaneToFile(pane, target);  // with room again, the same save works
    if (ReadBytes(target).size() != 64 * 1024) return "the save with room failed";
    return "";
  }));
}

TEST(SavePaneToFile, AReadOnlyFileSystemRefusesWithCreateError) {
  TTempDir dir;
  const std::string disk = dir.File("disk");
  ::mkdir(disk.c_str(), 0755);
  ExpectChildResult(WithPrivateTmpfs(disk, [&]() -> std::string {
    // The file has to exist before the remount. Unlike permission bits, a read-only mount stops
    // root too, so this covers what the permission test skips.
    WriteBytes(disk + "/poi.asc", "kept");
    if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string("SKIP: cannot remount read-only: ") + std::strerror(errno);
    TMemoryPane pane;
    pane.SetPaneText("new");
    for (const std::string& path : {disk + "/poi.asc", disk + "/new.asc"}) {
      try {
        SavePaneToFile(pane, path);
        return "saved " + path;
      } catch (const EFCreateError& e) {
        if (e.Message() != "Datei " + path + kCreateTail) return "message: " + e.Message();
      }
    }
    if (ReadBytes(disk + "/poi.asc") != "kept") return "the old file was changed";
    if (Exists(disk + "/new.asc")) return "a new file appeared";
    return "";
  }));
}

}  // namespace
}  // namespace tarvik
