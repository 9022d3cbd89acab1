/*
 * Gets a GPI file out of a GPX text by running an external program on files in a temporary folder.
 * GpiFromGpx drives it all: it writes the input files, builds the argument list, has Run start the
 * child and gather its output, turns the wait status into an exception or reads the result file
 * back. The folder object lives on the stack, so the files go away on the normal path and on each
 * throw alike. Run only reports the raw status; judging it, and quoting what the child said, is
 * left to GpiFromGpx.
 */
#include "poi/GpsBabel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

extern char** environ;

namespace tarvik {

namespace {

// A folder can carry the execute bit too, hence the test for a regular file. stat follows symbolic
// links, so a link to a program counts.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The most of GPSBabel's output a message quotes.
constexpr std::size_t kOutputQuoted = 4096;

// A private folder and the files put in it, removed when done.
class TScratchFolder {
 public:
  TScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so path_ holds the real name afterwards. An empty
    // TMPDIR counts as unset.
    path_ = std::string(base && *base ? base : "/tmp") + "/tarvik-gpi-XXXXXX";
    if (!::mkdtemp(path_.data())) throw EFCreateError(path_);
  }
  ~TScratchFolder() {
    // rmdir removes only an empty folder, so a file put here under a further name must be added to
    // this list, or the folder stays behind. A name that was not written just makes unlink fail,
    // which is ignored.
    for (const char* name : {"in.gpx", "icon.bmp", "out.gpi"}) ::unlink(File(name).c_str());
    ::rmdir(path_.c_str());
  }
  // A copy would remove the folder while the other object still uses it.
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, std::string_view bytes) const {
    const std::string path = File(name);
    // O_EXCL makes a name that exists already an error, so each name can be written once per
    // folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw EFCreateError(path);
    bool ok = true;
    // write may take fewer bytes than offered; the view is shortened by what was taken until it is
    // empty. A result of 0 counts as a failure, which keeps the loop from spinning.
    while (ok && !bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) ok = false;
    if (!ok) throw EFCreateError(path);
  }

  // The file's bytes; false when it is not there.
  bool Read(const std::string& name, std::string& bytes) const {
    const int fd = ::open(File(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1 << 16];
    ssize_t n;
    // The loop ends with n at 0 at the end of the file and below 0 on a read error, which also
    // gives false; bytes may then hold a part of the file.
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return n == 0;
  }

 private:
  std::string path_;
};

// GPSBabel's output as a message quotes it: controls as blanks, its lines
// joined, the blanks at its ends dropped, cut at kOutputQuoted bytes where a
// character ends; "" when it said nothing.
std::string QuotedOutput(std::string text) {
  // The cut comes before the trimming, so the quoted text can be shorter than the limit even when
  // more output followed.
  text.resize(Utf8CutLength(text, kOutputQuoted));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The environment for the child: this one, with LC_ALL=C.UTF-8, so that
// GPSBabel reads its arguments as UTF-8.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  // An LC_ALL already set is skipped rather than followed by a second entry, as a lookup could
  // find the first one.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged. The
// null at the end is how posix_spawn knows where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs argv in folder; gives the wait status and the output.
int Run(std::vector<std::string> argv, const std::string& folder, std::string& output) {
  int pipeFds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the program; the copies dup2 makes as
  // standard output and error stay open in it.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    throw EGpsBabelFailed(EGpsBabelFailed::THow::NotStarted, 0, std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  // The argument list names in.gpx, icon.bmp and out.gpi without a folder, so the child has to
  // work in this one.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The signals this process ignores (tarvik-convert ignores SIGPIPE) take
  // their default action in the child; none is blocked there.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  // posix_spawn returns the error number instead of setting errno.
  if (spawned != 0) {
    ::close(pipeFds[0]);
    if (spawned == ENOENT) throw EGpsBabelMissing();
    throw EGpsBabelFailed(EGpsBabelFailed::THow::NotStarted, 0, std::strerror(spawned));
  }
  char buffer[4096];
  // Reading goes on until the child's side of the pipe is closed, and only then is the child
  // waited for: a child blocked on a full pipe would never exit. The parent's own write end had to
  // be closed above, or the end would never come.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Further output is read but dropped. The test precedes the append, so from an empty start
    // output holds at most 16383 + 4096 = 20479 bytes.
    if (output.size() < 4 * kOutputQuoted) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw EGpsBabelFailed(EGpsBabelFailed::THow::NotStarted, 0, std::strerror(errno));
  return status;
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  const std::string program(name);
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // With PATH "/a::/b" and the name "x" this tries "/a/x", "./x" and "/b/x". At the last folder
  // colon is npos, and the search ends before remove_prefix could use it.
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

std::string GpiFromGpx(const std::string& program, const TGpiRequest& request) {
  if (program.empty() || !IsExecutableFile(program)) throw EGpsBabelMissing();
  const TScratchFolder folder;
  folder.Write("in.gpx", request.Gpx);
  std::string category(request.Category);
  for (char& c : category)
    if (c == ',') c = ' ';
  std::string options = "garmin_gpi,category=" + category;
  if (!request.Bitmap.empty()) {
    folder.Write("icon.bmp", request.Bitmap);
    options += ",bitmap=icon.bmp";
  }
  if (request.Alerts) options += ",alerts=1";
  options += ",unique=0";
  std::string output;
  const int status =
      Run({program, "-p", "", "-i", "gpx", "-f", "in.gpx", "-o", options, "-F", "out.gpi"}, folder.Path(), output);
  const std::string said = QuotedOutput(std::move(output));
  const std::string reason = said.empty() ? "ohne Meldung" : said;
  // The exit status has a meaning only when WIFEXITED holds, so a signal is sorted out first; -1
  // stands for a child that did neither.
  if (WIFSIGNALED(status)) throw EGpsBabelFailed(EGpsBabelFailed::THow::Signalled, WTERMSIG(status), reason);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw EGpsBabelFailed(EGpsBabelFailed::THow::Exited, WIFEXITED(status) ? WEXITSTATUS(status) : -1, reason);
  std::string gpi;
  // An exit status of 0 is not enough: a missing, unreadable or empty file fails as well, with
  // status 0 and whatever the program said.
  if (!folder.Read("out.gpi", gpi) || gpi.empty())
    throw EGpsBabelFailed(EGpsBabelFailed::THow::Exited, 0,
                          "keine GPI-Datei geschrieben" + (said.empty() ? std::string() : "; " + said));
  return gpi;
}

}  // namespace tarvik
