// Saving among other users and within the system's limits, through the
// window's save (SavePaneToFile) and through tarvik-convert: links, pipes and
// devices at the output name, standard output named as the file, the file
// size limit, a folder the user may not write, names the system refuses, and
// a save ended by a signal where the file system has no unnamed temporary
// files.
//
// Another local user is a real one (uid 65534 and its neighbours), taken on
// in a child process where the tests run as root (as CI does); without root
// those tests skip.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "panes/FileText.h"
#include "panes/MemoryPane.h"
#include "panes/PaneFile.h"
#include "platform/Exceptions.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {
namespace {

using namespace testing_support;

const std::string kCommand = TARVIK_CONVERT_COMMAND;
const std::string kShim = TARVIK_NO_TMPFILE_SHIM;

constexpr uid_t kAttacker = 65534;     // plants links, pipes and files
constexpr uid_t kFolderOwner = 65533;  // owns the shared sticky folder
constexpr uid_t kVictim = 65532;       // saves as a user without root

const std::string kCreateTail = " kann nicht erstellt werden";
const std::string kLine = kMill + "\r\n";
const std::string kPoi = kMillPoi + "\r\n";

// Runs body in a child process as user uid (no groups but its own); the
// child's exit status is body's result.
bool RunAs(uid_t uid, const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
      ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every object under root, by its path: type, mode, owner and, for files and
// links, the bytes or the target. What a save must not change.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::string& skip = "") {
  static std::map<std::string, std::string>* out;
  static std::string skipped;
  std::map<std::string, std::string> result;
  out = &result;
  skipped = skip;
  ::nftw(
      root.c_str(),
      [](const char* path, const struct stat* st, int, struct FTW*) -> int {
        const std::string p = path;
        if (!skipped.empty() && p.rfind(skipped, 0) == 0) return 0;
        std::string what = std::to_string(st->st_mode) + ":" + std::to_string(st->st_uid) + ":";
        if (S_ISREG(st->st_mode)) {
          what += ReadBytes(p);
        } else if (S_ISLNK(st->st_mode)) {
          char target[4096];
          const ssize_t n = ::readlink(path, target, sizeof target);
          what.append(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        (*out)[p] = what;
        return 0;
      },
      16, FTW_PHYS);
  return result;
}

TMemoryPane PaneWith(const std::string& text) {
  TMemoryPane pane;
  pane.SetPaneText(text);
  return pane;
}

// The message of the EFCreateError that saving to path raises, or what
// happened instead.
std::string CreateFailureOf(const std::string& path, const std::string& text = "new\r\n") {
  try {
    SavePaneToFile(PaneWith(text), path);
    return "saved";
  } catch (const EFCreateError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return std::string("other failure: ") + e.what();
  }
}

// --- Links, pipes and files planted in a sticky folder ---------------------

enum class TOwner { Attacker, FolderOwner, User };

struct PlantedCase {
  const char* name;
  TOwner owner;
  std::string link;    // the link's text, relative to the shared folder
  std::string save;    // the name saved, relative to the shared folder
  bool followed;       // else refused
};
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

// base/        0755 root
//   shared/    1777 kFolderOwner   (a folder like /tmp)
//   victim/    0700 root           secret: "secret\n"
//   mine/      0755 root           the user's own folder
class StickyFolder : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another local user needs root to be taken on";
    ::chmod(base_.Path().c_str(), 0755);
    shared_ = base_.File("shared");
    ::mkdir(shared_.c_str(), 0755);
    ASSERT_EQ(::chown(shared_.c_str(), kFolderOwner, kFolderOwner), 0);
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    ::mkdir(base_.File("victim").c_str(), 0700);
    WriteBytes(base_.File("victim/secret"), "secret\n");
    ::mkdir(base_.File("mine").c_str(), 0755);
  }

  // Makes a symbolic link at shared/name as owner.
  void PlantLink(TOwner owner, const std::string& text, const std::string& name) {
    const std::string at = shared_ + "/" + name;
    auto plant = [&] { return ::symlink(text.c_str(), at.c_str()) == 0; };
    ASSERT_TRUE(owner == TOwner::User ? plant() : RunAs(Uid(owner), plant)) << name;
  }

  static uid_t Uid(TOwner owner) {
    return owner == TOwner::Attacker ? kAttacker : owner == TOwner::FolderOwner ? kFolderOwner : 0;
  }

  TTempDir base_;
  std::string shared_;
};

class PlantedLinkTable : public StickyFolder, public testing::WithParamInterface<PlantedCase> {};

// The user here is root, whom permission bits never stop: only the rule
// stands between a planted link and the victim's files.
TEST_P(PlantedLinkTable, IsFollowedOnlyWhenTheUserOrTheFolderOwnerMadeIt) {
  const PlantedCase& c = GetParam();
  PlantLink(c.owner, c.link, c.save.substr(0, c.save.find('/')));
  const std::string path = shared_ + "/" + c.save;
  const auto outside = Snapshot(base_.Path(), shared_);
  const auto inside = Snapshot(shared_);
  const std::string result = CreateFailureOf(path);
  if (c.followed) {
    EXPECT_EQ(result, "saved");
    EXPECT_EQ(ReadBytes(base_.File("mine/poi.asc")), "new\r\n");
  } else {
    EXPECT_EQ(result, "Datei " + path + kCreateTail);
    EXPECT_EQ(Snapshot(base_.Path(), shared_), outside) << "a byte outside the shared folder changed";
    EXPECT_EQ(Snapshot(shared_), inside);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTable,
    testing::Values(
        PlantedCase{"AnotherUsersLinkToAFileInAPrivateFolder", TOwner::Attacker, "../victim/secret", "out.asc", false},
        PlantedCase{"AnotherUsersDanglingLink", TOwner::Attacker, "../victim/new.asc", "out.asc", false},
        PlantedCase{"AnotherUsersLinkToADevice", TOwner::Attacker, "/dev/zero", "out.asc", false},
        PlantedCase{"AnotherUsersLinkToAFolder", TOwner::Attacker, "../victim", "dir/secret", false},
        PlantedCase{"TheFolderOwnersLink", TOwner::FolderOwner, "../mine/poi.asc", "out.asc", true},
        PlantedCase{"TheUsersOwnLink", TOwner::User, "../mine/poi.asc", "out.asc", true},
        PlantedCase{"TheUsersOwnLinkToAFolder", TOwner::User, "../mine", "dir/poi.asc", true}),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Outside a sticky folder that everyone may write, whoever made a link, it
// leads where it points.
TEST_F(StickyFolder, AnotherUsersLinkElsewhereIsFollowed) {
  const std::string link = base_.File("mine/link.asc");
  ASSERT_EQ(::symlink("poi.asc", link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), kAttacker, kAttacker), 0);
  EXPECT_EQ(CreateFailureOf(link), "saved");
  EXPECT_EQ(ReadBytes(base_.File("mine/poi.asc")), "new\r\n");
}

// A file or a pipe that another user left at the name is not written: the
// file could hand the text to its owner, the pipe could hold the save.
TEST_F(StickyFolder, AnotherUsersFileOrPipeIsRefused) {
  const std::string file = shared_ + "/planted.asc";
  const std::string pipe = shared_ + "/pipe.asc";
  ASSERT_TRUE(RunAs(kAttacker, [&] {
    ::umask(0);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && ::write(fd, "planted", 7) == 7 && ::close(fd) == 0 && ::mkfifo(pipe.c_str(), 0666) == 0;
  }));
  // A reader waits on the pipe, so only the rule can refuse it.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(CreateFailureOf(file), "Datei " + file + kCreateTail);
  EXPECT_EQ(CreateFailureOf(pipe), "Datei " + pipe + kCreateTail);
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "a byte reached the planted pipe";
  ::close(reader);
  EXPECT_EQ(ReadBytes(file), "planted");
}

// The victim, a user without root, saves with tarvik-convert into the shared
// folder where the attacker left a link to the victim's own file.
TEST_F(StickyFolder, TheCommandAsAnotherUserNeverWritesThroughAPlantedLink) {
  ::mkdir(base_.File("home").c_str(), 0700);
  ASSERT_EQ(::chown(base_.File("home").c_str(), kVictim, kVictim), 0);
  WriteBytes(base_.File("home/list"), kLine);
  WriteBytes(base_.File("home/own.asc"), "own\r\n");
  ASSERT_EQ(::chown(base_.File("home/own.asc").c_str(), kVictim, kVictim), 0);
  PlantLink(TOwner::Attacker, "../home/own.asc", "out.asc");
  const auto outside = Snapshot(base_.Path(), shared_);
  const std::string out = shared_ + "/out.asc";
  const TCommandResult r = RunCommand("/usr/bin/setpriv",
                                      {"--reuid=" + std::to_string(kVictim), "--regid=" + std::to_string(kVictim),
                                       "--clear-groups", kCommand, "-o", out, base_.File("home/list")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Datei " + out + " kann nicht erstellt werden.\n");
  EXPECT_EQ(Snapshot(base_.Path(), shared_), outside);
  // Without the link the same command saves there.
  ASSERT_EQ(::unlink(out.c_str()), 0);
  const TCommandResult again = RunCommand("/usr/bin/setpriv",
                                          {"--reuid=" + std::to_string(kVictim), "--regid=" + std::to_string(kVictim),
                                           "--clear-groups", kCommand, "-o", out, base_.File("home/list")});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadBytes(out), kPoi);
}

// --- Devices, pipes and sockets at the name ---------------------------------

TEST(SaveSafety, WritesNoDeviceButTheNullDevice) {
  TTempDir dir;
  const std::string socketPath = dir.File("socket");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::vector<std::string> refused = {"/dev/zero", "/dev/full", "/dev/tty", socketPath};
  // A block device node, where the user may make one: root writes any.
  const std::string block = dir.File("disk");
  if (::mknod(block.c_str(), S_IFBLK | 0666, makedev(7, 250)) == 0) refused.push_back(block);
  for (const std::string& path : refused) EXPECT_EQ(CreateFailureOf(path), "Datei " + path + kCreateTail) << path;
  ::close(listener);
  EXPECT_EQ(CreateFailureOf("/dev/null"), "saved");
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
}

TEST(SaveSafety, APipeWithoutReaderIsRefusedAtOnceAndOneWithAReaderGetsTheText) {
  TTempDir dir;
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(CreateFailureOf(pipe), "Datei " + pipe + kCreateTail);

  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A writer of the test's own keeps the reader from seeing the end before
  // the save has opened the pipe.
  const int keeper = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(keeper, 0);
  ::fcntl(reader, F_SETFL, 0);
  const std::string text(200000, 'p');  // more than a pipe holds
  std::thread save([&] { SavePaneToFile(PaneWith(text), pipe); });
  std::string got;
  char buffer[65536];
  ssize_t n;
  while (got.size() < text.size() && (n = ::read(reader, buffer, sizeof buffer)) > 0)
    got.append(buffer, static_cast<std::size_t>(n));
  save.join();
  ::close(keeper);
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "more bytes than the text";
  ::close(reader);
  EXPECT_EQ(got, text);
}

// --- Names the system refuses -----------------------------------------------

struct NameCase {
  const char* name;
  std::string (*path)(const TTempDir& dir);
  bool created;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameTable : public testing::TestWithParam<NameCase> {};

// The writer finds out at construction, before anything is converted.
TEST_P(NameTable, IsRefusedWhenTheWriterIsMade) {
  TTempDir dir;
  const std::string path = GetParam().path(dir);
  if (GetParam().created) {
    TFileWriter writer(path);
    writer.Write("x");
    writer.Commit();
    EXPECT_EQ(ReadBytes(path), "x");
    return;
  }
  try {
    TFileWriter writer(path);
    FAIL() << "made a writer for " << path.size() << " bytes";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Datei " + path + kCreateTail);
  }
  EXPECT_TRUE(dir.Names().empty());
}

std::string Repeat(const std::string& part, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += part;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTable,
    testing::Values(
        NameCase{"LongestComponent", [](const TTempDir& d) { return d.File(std::string(255, 'n')); }, true},
        NameCase{"ComponentOf256Bytes", [](const TTempDir& d) { return d.File(std::string(256, 'n')); }, false},
        NameCase{"ComponentOf300Bytes", [](const TTempDir& d) { return d.File(std::string(300, 'n')); }, false},
        NameCase{"PathOf5000Bytes", [](const TTempDir& d) { return d.Path() + Repeat("/.", 2500) + "/poi.asc"; },
                 false},
        NameCase{"PathJustBelowTheLimit",
                 [](const TTempDir& d) {
                   const std::string name = "/poi.asc";
                   return d.Path() + Repeat("/.", (4095 - d.Path().size() - name.size()) / 2) + name;
                 },
                 true},
        NameCase{"DotDotAsLastName", [](const TTempDir& d) { return d.File(".."); }, false}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// --- The file size limit ------------------------------------------------------

// SIGXFSZ at its default action, as a shell's "ulimit -f" leaves it: the
// write past the limit fails, the process goes on.
TEST(SaveSafety, TheFileSizeLimitIsAWriteErrorNotTheEnd) {
  TTempDir dir;
  WriteBytes(dir.File("poi.asc"), "old\r\n");
  const std::string result = RunInChild([&]() -> std::string {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{8192, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
    for (const char* name : {"poi.asc", "new.asc"}) {
      try {
        SavePaneToFile(PaneWith(std::string(100000, 'x')), dir.File(name));
        return std::string("saved ") + name + " beyond the limit";
      } catch (const EWriteError&) {
      }
    }
    return "";
  });
  EXPECT_EQ(result, "");
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "old\r\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
}

// --- A folder the user may not write --------------------------------------------

// base/ 0755 root, poi.asc 0666 root: the user may write the file, not the
// folder; root passes every permission check, so the user is another one.
TEST(SaveSafety, AFileInAFolderTheUserMayNotWriteIsSavedInPlace) {
  TTempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  const std::string file = dir.File("poi.asc");
  WriteBytes(file, std::string(3000, 'o'));
  ::chmod(file.c_str(), 0666);
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  auto save = [&](const std::string& text) {
    try {
      SavePaneToFile(PaneWith(text), file);
      return std::string("saved");
    } catch (const Exception& e) {
      return e.Message();
    }
  };
  if (::geteuid() == 0) {
    ASSERT_TRUE(RunAs(kAttacker, [&] { return save("new\r\n") == "saved"; }));
    EXPECT_EQ(ReadBytes(file), "new\r\n");
    // In place the file size limit leaves the file cut short: what in-place
    // saving gives up.
    ASSERT_TRUE(RunAs(kAttacker, [&] {
      ::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{1000, RLIM_INFINITY};
      return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && save(std::string(5000, 'n')) == "Stream-Write-Fehler";
    }));
  } else {
    ::chmod(dir.Path().c_str(), 0555);
    ASSERT_EQ(save("new\r\n"), "saved");
    ASSERT_EQ(ReadBytes(file), "new\r\n");
    GTEST_SKIP() << "the size limit part needs another user";
  }
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadBytes(file), std::string(1000, 'n'));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
}

// --- tarvik-convert through a shell ---------------------------------------------

struct TShellResult {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;
  std::string err;
};

// Runs script with /bin/sh in folder, $TARVIK standing for tarvik-convert,
// with extra variables in its environment.
TShellResult RunShell(const std::string& folder, const std::string& script,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const std::string errPath = folder + "/.err";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(125);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errFd < 0) ::_exit(125);
    ::dup2(errFd, 2);
    ::setenv("TARVIK", kCommand.c_str(), 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::signal(SIGXFSZ, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(126);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  TShellResult result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.err = ReadBytes(errPath);
  ::unlink(errPath.c_str());
  return result;
}

struct StandardCase {
  const char* name;
  std::string script;  // writes log
  std::string log;     // what log holds after it
};
void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.name; }

class StandardOutputNamed : public testing::TestWithParam<StandardCase> {};

TEST_P(StandardOutputNamed, IsWrittenThroughNotReplaced) {
  TTempDir dir;
  WriteBytes(dir.File("list"), kLine);
  const TShellResult r = RunShell(dir.Path(), "printf 'keep\\n' > log; " + GetParam().script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir.File("log")), GetParam().log);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"list", "log"}));
}

const std::string kCounters = "Records: 1  Size: 47  Errors: 0\n";

INSTANTIATE_TEST_SUITE_P(
    Names, StandardOutputNamed,
    testing::Values(
        StandardCase{"DevStdoutAppended", "\"$TARVIK\" -o /dev/stdout list >> log", "keep\n" + kPoi},
        StandardCase{"DevFd1Appended", "\"$TARVIK\" -o /dev/fd/1 list >> log", "keep\n" + kPoi},
        StandardCase{"ProcSelfFd1Appended", "\"$TARVIK\" -o /proc/self/fd/1 list >> log", "keep\n" + kPoi},
        StandardCase{"DevStderrAppended", "\"$TARVIK\" -o /dev/stderr list 2>> log",
                     "keep\n" + kPoi + kCounters},
        StandardCase{"TheFileItselfAppended", "\"$TARVIK\" -o log list >> log", "keep\n" + kPoi},
        StandardCase{"AnotherNameOfTheFile", "ln log other; \"$TARVIK\" -o other list >> log; rm other",
                     "keep\n" + kPoi},
        StandardCase{"DevStdoutTruncatedByTheShell", "\"$TARVIK\" -o /dev/stdout list > log", kPoi},
        StandardCase{"DevStdoutIntoAPipe", "\"$TARVIK\" -o /dev/stdout list | cat >> log", "keep\n" + kPoi},
        StandardCase{"DashAppended", "\"$TARVIK\" -o - list >> log", "keep\n" + kPoi}),
    [](const testing::TestParamInfo<StandardCase>& info) { return std::string(info.param.name); });

// A list whose output is 600 KB: 12766 lines of 47 bytes.
std::string LargeList() { return Repeat(kLine, 12766); }

TEST(ConvertCommandLimits, AFileSizeLimitGivesAWriteErrorAndLeavesNothing) {
  TTempDir dir;
  WriteBytes(dir.File("list"), LargeList());
  WriteBytes(dir.File("old.asc"), "old\r\n");
  for (const std::string out : {"new.asc", "old.asc"}) {
    const TShellResult r = RunShell(dir.Path(), "ulimit -f 100; exec \"$TARVIK\" -o " + out + " list");
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1) << out;
    EXPECT_EQ(r.err, "Stream-Write-Fehler.\n");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"list", "old.asc"}));
    EXPECT_EQ(ReadBytes(dir.File("old.asc")), "old\r\n");
  }
  // Standard output into a file under the same limit.
  const TShellResult r = RunShell(dir.Path(), "ulimit -f 100; exec \"$TARVIK\" list > out");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Stream-Write-Fehler.\n");
}

// An output that cannot be written is refused when the command opens it,
// before anything is written: a pipe without a reader (at once, without
// waiting for one) and names the system refuses.
TEST(ConvertCommandLimits, AnOutputThatCannotBeWrittenIsACreateError) {
  TTempDir dir;
  WriteBytes(dir.File("list"), kLine);
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  for (const std::string& out : {std::string("pipe"), std::string(300, 'n'), Repeat("./", 2500) + "poi.asc"}) {
    const TShellResult r = RunShell(dir.Path(), "exec \"$TARVIK\" -o " + out + " list");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Datei " + out + " kann nicht erstellt werden.\n");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"list", "pipe"}));
  }
}

// --- Without unnamed temporary files ------------------------------------------

// tarvik-convert on a file system that offers no unnamed temporary file (the
// LD_PRELOAD seam), so each save goes through a named one.
class WithoutUnnamedTempFiles : public testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_.File("list"), LargeList());
    WriteBytes(dir_.File("poi.asc"), "old\r\n");
  }
  TShellResult Run(const std::string& script, const std::string& signal = "") {
    std::vector<std::pair<std::string, std::string>> environment = {{"LD_PRELOAD", kShim},
                                                                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    if (!signal.empty()) environment.emplace_back("TARVIK_SHIM_SIGNAL", signal);
    return RunShell(dir_.Path(), script, environment);
  }
  TTempDir dir_;
};

TEST_F(WithoutUnnamedTempFiles, SavesThroughANamedTemporaryFile) {
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), Repeat(kPoi, 12766));
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

TEST_F(WithoutUnnamedTempFiles, AFailedWriteLeavesNoTemporaryFile) {
  const TShellResult r = Run("ulimit -f 100; exec \"$TARVIK\" -o poi.asc list");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Stream-Write-Fehler.\n");
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), "old\r\n");
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

class EndingSignal : public WithoutUnnamedTempFiles, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, InTheMiddleOfASaveLeavesNoTemporaryFile) {
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list", std::to_string(GetParam()));
  EXPECT_EQ(r.signal, GetParam()) << "exit " << r.exitCode << ": " << r.err;
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), "old\r\n");
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(::sigabbrev_np(info.param)); });

// SIGKILL cannot be caught: its leftover shows that the seam really made the
// save use a named temporary file, which the cases above then removed.
TEST_F(WithoutUnnamedTempFiles, OnlySigkillLeavesTheNamedTemporaryFile) {
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list", std::to_string(SIGKILL));
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), "old\r\n");
  std::set<std::string> names = dir_.Names();
  names.erase("list");
  names.erase("poi.asc");
  ASSERT_EQ(names.size(), 1u);
  const std::string temp = *names.begin();
  EXPECT_EQ(temp.substr(0, 8), "poi.asc.") << temp;
  EXPECT_EQ(temp.size(), 14u);
}

}  // namespace
}  // namespace tarvik
