// Saving among other users and within the system's limits, through the
// window's save (SavePaneToFile) and through tarvik-convert: links, pipes and
// devices at the output name, standard output named as the file, the file
// size limit, a folder the user may not write, names the system refuses, the
// owner, group and permissions of a replaced file, and a save ended by a
// signal where the file system has no unnamed temporary files (a vfat disk
// where the machine can mount one, else the LD_PRELOAD seam that refuses
// them).
//
// Another local user is a real one (uid 65534 and its neighbours), taken on
// in a child process where the tests run as root (as CI does); without root
// those tests skip.

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/FileText.h"
#include "files/PaneFile.h"
#include "files/TempFileCleanup.h"
#include "panes/MemoryPane.h"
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

// Runs body in a child process as user uid (with group uid and, besides it,
// only the groups given); the child's exit status is body's result.
bool RunAs(uid_t uid, const std::function<bool()>& body, const std::vector<gid_t>& groups = {}) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(uid, uid, uid) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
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
  std::string link;  // the link's text, relative to the shared folder
  std::string save;  // the name saved, relative to the shared folder
  bool followed;     // else refused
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
    testing::Values(PlantedCase{"AnotherUsersLinkToAFileInAPrivateFolder", TOwner::Attacker, "../victim/secret",
                                "out.asc", false},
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
  const TCommandResult r =
      RunCommand("/usr/bin/setpriv", {"--reuid=" + std::to_string(kVictim), "--regid=" + std::to_string(kVictim),
                                      "--clear-groups", kCommand, "-o", out, base_.File("home/list")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Datei " + out + " kann nicht erstellt werden.\n");
  EXPECT_EQ(Snapshot(base_.Path(), shared_), outside);
  // Without the link the same command saves there.
  ASSERT_EQ(::unlink(out.c_str()), 0);
  const TCommandResult again =
      RunCommand("/usr/bin/setpriv", {"--reuid=" + std::to_string(kVictim), "--regid=" + std::to_string(kVictim),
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

// The window leaves SIGPIPE at its default action: a reader that leaves in
// the middle of the text makes a write error, and the process goes on.
TEST(SaveSafety, APipeWhoseReaderLeavesIsAWriteErrorNotTheEnd) {
  TTempDir dir;
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(RunInChild([&]() -> std::string {
              ::signal(SIGPIPE, SIG_DFL);
              const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
              if (reader < 0) return "no reader";
              std::string result = "not a write error";
              std::thread save([&] {
                try {
                  SavePaneToFile(PaneWith(std::string(1 << 20, 'p')), pipe);
                  result = "saved";
                } catch (const EWriteError&) {
                  result = "";
                }
              });
              // The pipe is full: the save is in the middle of a write.
              int held = 0;
              while (::ioctl(reader, FIONREAD, &held) == 0 && held < 65536) ::usleep(1000);
              ::close(reader);
              save.join();
              return result;
            }),
            "");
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
    testing::Values(StandardCase{"DevStdoutAppended", "\"$TARVIK\" -o /dev/stdout list >> log", "keep\n" + kPoi},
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

// --- What a replaced file keeps -------------------------------------------------

constexpr gid_t kSharedGroup = 65531;  // a group the saving user is in
constexpr gid_t kOtherGroup = 65530;   // a group the saving user is not in

struct KeepCase {
  const char* name;
  uid_t owner;  // the file before
  gid_t group;
  mode_t mode;
  uid_t saver;  // 0: root
  std::vector<gid_t> saverGroups;
  uid_t keptOwner;  // after; the mode is always kept
  gid_t keptGroup;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepTable : public testing::TestWithParam<KeepCase> {};

// The window's save; the folder is one everybody may write, not sticky.
TEST_P(KeepTable, TheNewFileHasTheOldPermissionsAndWhatOwnerAndGroupTheUserMayGive) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other owners and groups need root to be made";
  const KeepCase& c = GetParam();
  TTempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string file = dir.File("poi.asc");
  WriteBytes(file, "old\r\n");
  ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  const auto save = [&] {
    try {
      SavePaneToFile(PaneWith(kPoi), file);
      return true;
    } catch (const Exception&) {
      return false;
    }
  };
  ASSERT_TRUE(c.saver == 0 ? save() : RunAs(c.saver, save, c.saverGroups));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(ReadBytes(file), kPoi);
  EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777) << " for " << c.mode;
  EXPECT_EQ(st.st_uid, c.keptOwner);
  EXPECT_EQ(st.st_gid, c.keptGroup);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeepTable,
    testing::Values(
        KeepCase{"RootKeepsTheUsersOwnerAndGroup", kVictim, kVictim, 0640, 0, {}, kVictim, kVictim},
        KeepCase{"RootKeepsAnotherGroup", 0, kSharedGroup, 0444, 0, {}, 0, kSharedGroup},
        KeepCase{
            "AUserKeepsAGroupTheUserIsIn", kVictim, kSharedGroup, 0660, kVictim, {kSharedGroup}, kVictim, kSharedGroup},
        // The owner cannot be given away: the user's, in the old group.
        KeepCase{"AUserKeepsTheGroupOfAnotherUsersFile",
                 kAttacker,
                 kSharedGroup,
                 0666,
                 kVictim,
                 {kSharedGroup},
                 kVictim,
                 kSharedGroup},
        // Neither can a group the user is not in; the save goes on.
        KeepCase{
            "AUserOutsideTheGroupSavesWithItsOwnGroup", kVictim, kOtherGroup, 0604, kVictim, {}, kVictim, kVictim}),
    [](const testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

// A new file takes the name: another name of the old file (a hard link)
// keeps the old text.
TEST(SaveSafety, AHardLinkToTheReplacedFileKeepsTheOldText) {
  TTempDir dir;
  WriteBytes(dir.File("poi.asc"), "old\r\n");
  ASSERT_EQ(::link(dir.File("poi.asc").c_str(), dir.File("other.asc").c_str()), 0);
  SavePaneToFile(PaneWith(kPoi), dir.File("poi.asc"));
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), kPoi);
  EXPECT_EQ(ReadBytes(dir.File("other.asc")), "old\r\n");
}

// --- Without unnamed temporary files ------------------------------------------

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// The LD_PRELOAD seam that refuses unnamed temporary files, so that each
// save goes through a named one. Under AddressSanitizer or ThreadSanitizer
// the sanitizer leaves the fault signals to the program, as they are
// without it.
TEnvironment NoUnnamedFiles() {
  const auto options = [](const char* name, const char* more) {
    const char* inherited = std::getenv(name);
    return (inherited && *inherited ? std::string(inherited) + ":" : std::string()) + more;
  };
  const char* faults = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
  return {{"LD_PRELOAD", kShim},
          {"ASAN_OPTIONS", options("ASAN_OPTIONS", "verify_asan_link_order=0:") + faults},
          {"TSAN_OPTIONS", options("TSAN_OPTIONS", faults)}};
}

// A temporary file of the save of name: hidden, ".name.tarvik-" and six
// letters or digits.
bool IsTemporaryNameOf(const std::string& temp, const std::string& name) {
  const std::string head = "." + name + ".tarvik-";
  if (temp.size() != head.size() + 6 || temp.compare(0, head.size(), head) != 0) return false;
  for (std::size_t i = head.size(); i < temp.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(temp[i]))) return false;
  return true;
}

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// tarvik-convert on a file system without unnamed temporary files (the seam),
// with a list that gives 600 KB of POI lines.
class WithoutUnnamedTempFiles : public testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_.File("list"), LargeList());
    WriteBytes(dir_.File("poi.asc"), "old\r\n");
  }
  // signal: a signal number that the seam sends to the command right after
  // its first write to the file.
  TShellResult Run(const std::string& script, const std::string& signal = "") {
    TEnvironment environment = NoUnnamedFiles();
    if (!signal.empty()) environment.emplace_back("TARVIK_SHIM_SIGNAL", signal);
    return RunShell(dir_.Path(), "ulimit -c 0; " + script, environment);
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

// Root saves over the file of a user: through the named temporary file too,
// the file stays the user's, in its group, with its permissions.
TEST_F(WithoutUnnamedTempFiles, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to be made";
  ASSERT_EQ(::chown(dir_.File("poi.asc").c_str(), kVictim, kSharedGroup), 0);
  ASSERT_EQ(::chmod(dir_.File("poi.asc").c_str(), 0640), 0);
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::stat(dir_.File("poi.asc").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kVictim);
  EXPECT_EQ(st.st_gid, kSharedGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), Repeat(kPoi, 12766));
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

std::string SignalName(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX)
    return signal == SIGRTMAX ? "RTMAX" : "RTMIN" + (signal == SIGRTMIN ? "" : std::to_string(signal - SIGRTMIN));
  const char* name = ::sigabbrev_np(signal);
  return name ? name : std::to_string(signal);
}

class EndingSignal : public WithoutUnnamedTempFiles, public testing::WithParamInterface<int> {};

// The process ends by the signal itself (a status of 128 + N in the shell),
// with the core dump of those that make one; the core size limit here is 0.
TEST_P(EndingSignal, InTheMiddleOfASaveLeavesNoTemporaryFile) {
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list", std::to_string(GetParam()));
  EXPECT_EQ(r.signal, GetParam()) << "exit " << r.exitCode << ": " << r.err;
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), "old\r\n");
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

// Every signal whose default action ends the process and that a handler
// may catch; those from SIGQUIT on dump core too.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         testing::Values(SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                                         SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX, SIGQUIT, SIGXCPU, SIGXFSZ,
                                         SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS),
                         [](const testing::TestParamInfo<int>& info) { return SignalName(info.param); });

struct IgnoredCase {
  const char* name;
  int signal;
  std::string script;
};
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class IgnoredSignal : public WithoutUnnamedTempFiles, public testing::WithParamInterface<IgnoredCase> {};

// A signal ignored when the save starts stays ignored: the save goes on to
// its end. tarvik-convert ignores SIGPIPE itself.
TEST_P(IgnoredSignal, LetsTheSaveFinish) {
  const TShellResult r = Run(GetParam().script, std::to_string(GetParam().signal));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), Repeat(kPoi, 12766));
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"list", "poi.asc"}));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, IgnoredSignal,
    testing::Values(IgnoredCase{"PipeByTheCommand", SIGPIPE, "exec \"$TARVIK\" -o poi.asc list"},
                    IgnoredCase{"Usr1ByTheShell", SIGUSR1, "trap '' USR1; exec \"$TARVIK\" -o poi.asc list"},
                    IgnoredCase{"QuitByTheShell", SIGQUIT, "trap '' QUIT; exec \"$TARVIK\" -o poi.asc list"}),
    [](const testing::TestParamInfo<IgnoredCase>& info) { return std::string(info.param.name); });

// SIGKILL cannot be caught: its leftover shows that the seam really made the
// save use a named temporary file, which the cases above then removed, and
// what that file looks like.
TEST_F(WithoutUnnamedTempFiles, OnlySigkillLeavesTheNamedTemporaryFile) {
  const TShellResult r = Run("exec \"$TARVIK\" -o poi.asc list", std::to_string(SIGKILL));
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(ReadBytes(dir_.File("poi.asc")), "old\r\n");
  std::set<std::string> names = dir_.Names();
  names.erase("list");
  names.erase("poi.asc");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsTemporaryNameOf(*names.begin(), "poi.asc")) << *names.begin();
}

// A child forked while a save is under way, ended by a signal, removes
// nothing of its parent's; the process that registered a file removes it.
TEST(TempFileCleanup, OnlyTheRegisteringProcessRemovesItsFile) {
  TTempDir dir;
  WriteBytes(dir.File("parent"), "partial");
  WriteBytes(dir.File("own"), "partial");
  const int folder = ::open(dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const auto endedBy = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  };
  {
    const TTempFileCleanup cleanup(folder, "parent");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const TTempFileCleanup own(folder, "own");
      ::raise(SIGTERM);
      ::_exit(0);
    }
    EXPECT_EQ(endedBy(child), SIGTERM);
  }
  ::close(folder);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"parent"}));
}

// --- A signal from outside, on a vfat disk ---------------------------------------

// tarvik-convert saving its standard input to poi.asc in folder, the test
// holding the other end of the pipe: the save lasts until the test ends it.
// No core is dumped.
class TRunningSave {
 public:
  TRunningSave(const std::string& folder, const std::vector<std::string>& args, const TEnvironment& environment,
               rlim_t cpuSeconds = RLIM_INFINITY) {
    oldPipeAction_ = ::signal(SIGPIPE, SIG_IGN);  // a write to a command that ended fails instead
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> words = {kCommand};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string errPath = errors_.File("err");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(fds[0], 0) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (cpuSeconds != RLIM_INFINITY) {
        rlimit cpu;
        ::getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = cpuSeconds;  // the soft limit: SIGXCPU, not SIGKILL
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(125);
      }
      ::execv(argv[0], argv.data());
      ::_exit(126);
    }
    ::close(fds[0]);
    in_ = fds[1];
  }
  ~TRunningSave() {
    if (in_ >= 0) ::close(in_);
    if (status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::signal(SIGPIPE, oldPipeAction_);
  }
  TRunningSave(const TRunningSave&) = delete;
  TRunningSave& operator=(const TRunningSave&) = delete;

  // Writes bytes to the command; false once it reads no more.
  bool Feed(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(in_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }

  // The name of a temporary file of poi.asc in folder once it holds at
  // least size bytes; "" when none does within 30 seconds or the command
  // ended first.
  std::string WaitForTemporaryFile(const std::string& folder, off_t size) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until && !Ended()) {
      for (const std::string& name : NamesIn(folder)) {
        struct stat st;
        if (name != "poi.asc" && ::lstat((folder + "/" + name).c_str(), &st) == 0 && st.st_size >= size) return name;
      }
      ::usleep(1000);
    }
    return "";
  }

  void Signal(int signal) { ::kill(pid_, signal); }

  // How the command ended: "signal N" or "exit N"; "still running" when it
  // has not within 30 seconds (it is then killed).
  std::string Ending() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Ended() && std::chrono::steady_clock::now() < until) ::usleep(1000);
    if (!Ended()) return "still running";
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "exit " + std::to_string(WEXITSTATUS(status_));
  }

  std::string Errors() const { return ReadBytes(errors_.File("err")); }

 private:
  bool Ended() {
    if (status_ >= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
  }

  TTempDir errors_;
  pid_t pid_ = -1;
  int in_ = -1;
  int status_ = -1;  // the wait status once the command ended
  sighandler_t oldPipeAction_;
};

// What is wrong after a save into folder that ending should have ended,
// where poi.asc held "old\r\n": "" when it did and the folder holds the old
// file alone.
std::string AfterAnEndedSave(TRunningSave& save, const std::string& folder, const std::string& ending) {
  std::string faults;
  if (const std::string how = save.Ending(); how != ending) faults += "ended by " + how + ": " + save.Errors();
  if (ReadBytes(folder + "/poi.asc") != "old\r\n") faults += "; the old file changed";
  if (const auto names = NamesIn(folder); names != std::set<std::string>{"poi.asc"}) faults += "; left " + Join(names);
  return faults;
}

// A save into folder that signal, sent by another process, ends once the
// hidden temporary file holds bytes.
std::string EndASaveFromOutside(const std::string& folder, int signal, const TEnvironment& environment) {
  WriteBytes(folder + "/poi.asc", "old\r\n");
  TRunningSave save(folder, {"-o", "poi.asc", "-"}, environment);
  if (!save.Feed(LargeList())) return "the command stopped reading: " + save.Errors();
  const std::string temp = save.WaitForTemporaryFile(folder, 1);
  if (!IsTemporaryNameOf(temp, "poi.asc")) return "no hidden temporary file with bytes: " + Join(NamesIn(folder));
  save.Signal(signal);
  return AfterAnEndedSave(save, folder, "signal " + std::to_string(signal));
}

// A save under a CPU time limit of one second (the soft limit, as "ulimit
// -S -t 1" sets it): the command takes lines (and leaves every one out)
// until the system ends it with SIGXCPU.
std::string RunOutOfCpuTime(const std::string& folder, const TEnvironment& environment) {
  WriteBytes(folder + "/poi.asc", "old\r\n");
  TRunningSave save(folder, {"--types=", "-o", "poi.asc", "-"}, environment, 1);
  if (!IsTemporaryNameOf(save.WaitForTemporaryFile(folder, 0), "poi.asc"))
    return "no hidden temporary file: " + Join(NamesIn(folder));
  const std::string list = LargeList();
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (save.Feed(list) && std::chrono::steady_clock::now() < until) {
  }
  return AfterAnEndedSave(save, folder, "signal " + std::to_string(SIGXCPU));
}

void ExpectChildResult(const std::string& result) {
  if (result.rfind("SKIP:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

// Runs body in a child process, in a mount namespace of its own, with a
// fresh 16 MiB vfat file system (on a loop device) mounted at the folder it
// gets: what body returns, or "SKIP: why" where the machine cannot mount
// one (no mkfs.vfat, not root, no vfat in the kernel, no loop device).
std::string OnVfat(const std::function<std::string(const std::string& disk)>& body) {
  std::string mkfs;
  for (const char* path : {"/usr/sbin/mkfs.vfat", "/sbin/mkfs.vfat"})
    if (mkfs.empty() && ::access(path, X_OK) == 0) mkfs = path;
  if (mkfs.empty()) return "SKIP: no mkfs.vfat (Debian's dosfstools)";
  if (::geteuid() != 0) return "SKIP: a loop mount needs root";
  TTempDir dir;
  const std::string image = dir.File("vfat.img");
  const std::string disk = dir.File("disk");
  ::mkdir(disk.c_str(), 0755);
  const TCommandResult made = RunCommand(mkfs, {"-C", image, "16384"});
  if (made.exitCode != 0) return "mkfs.vfat failed: " + made.err;
  return RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("SKIP: no mount namespace: ") + std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("SKIP: cannot make mounts private: ") + std::strerror(errno);
    const std::string mount = ::access("/usr/bin/mount", X_OK) == 0 ? "/usr/bin/mount" : "/bin/mount";
    const TCommandResult mounted = RunCommand(mount, {"-t", "vfat", "-o", "loop,utf8", image, disk});
    if (mounted.exitCode != 0)
      return "SKIP: cannot mount a vfat image here: " + mounted.err.substr(0, mounted.err.find('\n'));
    const std::string result = body(disk);
    ::umount(disk.c_str());
    return result;
  });
}

// The window's save on vfat, which refuses owners and most permissions: the
// file is replaced all the same. A long UTF-8 name, cut for the temporary
// name, is cut where a character ends (vfat takes only valid UTF-8 names).
TEST(OnAVfatDisk, TheWindowsSaveReplacesAFileAlsoUnderALongName) {
  ExpectChildResult(OnVfat([](const std::string& disk) -> std::string {
    const std::string file = disk + "/poi.asc";
    WriteBytes(file, "old\r\n");
    // 245 bytes, of which the temporary name holds 240: the 240th is the
    // first half of a character.
    std::string longName = "p";
    for (int i = 0; i < 120; ++i) longName += "\xC3\x9C";
    longName += ".asc";
    try {
      SavePaneToFile(PaneWith(kPoi), file);
      SavePaneToFile(PaneWith(kPoi), disk + "/" + longName);
    } catch (const Exception& e) {
      return "refused: " + e.Message();
    }
    if (ReadBytes(file) != kPoi || ReadBytes(disk + "/" + longName) != kPoi) return "not the new text";
    if (NamesIn(disk) != std::set<std::string>{"poi.asc", longName}) return "left " + Join(NamesIn(disk));
    return "";
  }));
}

class SignalFromOutside : public testing::TestWithParam<int> {};

TEST_P(SignalFromOutside, OnAVfatDisk) {
  const int signal = GetParam();
  ExpectChildResult(OnVfat([signal](const std::string& disk) { return EndASaveFromOutside(disk, signal, {}); }));
}

TEST_P(SignalFromOutside, WhereUnnamedTemporaryFilesAreRefused) {
  TTempDir dir;
  EXPECT_EQ(EndASaveFromOutside(dir.Path(), GetParam(), NoUnnamedFiles()), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside, testing::Values(SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU),
                         [](const testing::TestParamInfo<int>& info) { return SignalName(info.param); });

TEST(CpuTimeLimit, OnAVfatDisk) {
  ExpectChildResult(OnVfat([](const std::string& disk) { return RunOutOfCpuTime(disk, {}); }));
}

TEST(CpuTimeLimit, WhereUnnamedTemporaryFilesAreRefused) {
  TTempDir dir;
  EXPECT_EQ(RunOutOfCpuTime(dir.Path(), NoUnnamedFiles()), "");
}

}  // namespace
}  // namespace tarvik
