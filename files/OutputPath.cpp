#include "files/OutputPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"

namespace tarvik {

namespace {

// As many links as the system follows in one name.
constexpr int kMaxLinks = 40;

int OpenFolder(int at, const char* name) {
  int fd;
  do fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The components of text in order, empty ones and "." left out.
void PushComponents(std::string_view text, std::vector<std::string>& pending) {
  // pending is a stack: the next component is at the back.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) slash = text.size();
    const std::string_view part = text.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = slash + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(std::move(*it));
}

// A text that names a folder, whatever the last component is: "x/", "x/.",
// "x/..", ".", "..".
bool NamesAFolder(std::string_view text) {
  if (text.empty()) return false;
  if (text.back() == '/') return true;
  const std::size_t slash = text.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
  return last == "." || last == "..";
}

// The descriptor N of "N", or -1.
int DescriptorNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Descriptor n, when it may stand for a named output: open for writing, and
// for descriptors above 2 a regular file or a pipe.
bool UsableDescriptor(int n) {
  const int flags = ::fcntl(n, F_GETFL);
  if (flags < 0) return false;
  const int mode = flags & O_ACCMODE;
  if (mode != O_WRONLY && mode != O_RDWR) return false;
  if (n <= 2) return true;
  struct stat st;
  return ::fstat(n, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

// True when folder is this process's descriptor folder in /proc.
bool IsOwnDescriptorFolder(const struct stat& folder) {
  struct stat own;
  for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"})
    if (::stat(path, &own) == 0 && SameFile(own, folder)) return true;
  return false;
}

// The lexical forms of a named descriptor, before any link is read.
int NamedDescriptor(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
    if (path.substr(0, prefix.size()) == prefix) return DescriptorNumber(path.substr(prefix.size()));
  return -1;
}

}  // namespace

bool IsProtectedFromUser(const struct stat& folder, uid_t ownerUid) {
  const bool sticky = (folder.st_mode & S_ISVTX) != 0;
  const bool everyoneWrites = (folder.st_mode & S_IWOTH) != 0;
  return sticky && everyoneWrites && ownerUid != ::geteuid() && ownerUid != folder.st_uid;
}

TOutputTarget::TOutputTarget(TOutputTarget&& other) noexcept
    : Descriptor(other.Descriptor),
      FolderFd(std::exchange(other.FolderFd, -1)),
      Name(std::move(other.Name)),
      Exists(other.Exists),
      Status(other.Status),
      FolderStatus(other.FolderStatus) {}

TOutputTarget::~TOutputTarget() {
  if (FolderFd >= 0) ::close(FolderFd);
}

TOutputTarget ResolveOutputPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos || path.size() >= PATH_MAX || NamesAFolder(path))
    throw EFCreateError(path);

  TOutputTarget target;
  if (const int n = NamedDescriptor(path); n >= 0) {
    if (!UsableDescriptor(n)) throw EFCreateError(path);
    target.Descriptor = n;
    return target;
  }

  // The folder reached so far, replaced as the walk goes down.
  int folder = OpenFolder(AT_FDCWD, path[0] == '/' ? "/" : ".");
  if (folder < 0) throw EFCreateError(path);
  auto moveTo = [&](int next) {
    ::close(folder);
    folder = next;
    if (folder < 0) throw EFCreateError(path);
  };
  try {
    std::vector<std::string> pending;
    PushComponents(path, pending);
    int links = 0;
    while (!pending.empty()) {
      const std::string name = std::move(pending.back());
      pending.pop_back();
      const bool last = pending.empty();
      if (name == "..") {
        if (last) throw EFCreateError(path);
        moveTo(OpenFolder(folder, ".."));
        continue;
      }
      if (name.size() > NAME_MAX) throw EFCreateError(path);

      struct stat st;
      if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing last name is a new file; anything else cannot be walked.
        if (errno != ENOENT || !last) throw EFCreateError(path);
        target.Exists = false;
        target.Name = name;
        break;
      }

      if (S_ISLNK(st.st_mode)) {
        struct stat folderStatus;
        if (::fstat(folder, &folderStatus) != 0) throw EFCreateError(path);
        if (last && IsOwnDescriptorFolder(folderStatus)) {
          const int n = DescriptorNumber(name);
          if (n < 0 || !UsableDescriptor(n)) throw EFCreateError(path);
          target.Descriptor = n;
          ::close(std::exchange(folder, -1));
          return target;
        }
        if (++links > kMaxLinks || IsProtectedFromUser(folderStatus, st.st_uid)) throw EFCreateError(path);
        char linkText[PATH_MAX];
        const ssize_t length = ::readlinkat(folder, name.c_str(), linkText, sizeof linkText);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof linkText) throw EFCreateError(path);
        const std::string_view text(linkText, static_cast<std::size_t>(length));
        if (last && NamesAFolder(text)) throw EFCreateError(path);
        if (text[0] == '/') moveTo(OpenFolder(AT_FDCWD, "/"));
        PushComponents(text, pending);
        if (pending.empty()) throw EFCreateError(path);  // a link to "/"
        continue;
      }

      if (S_ISDIR(st.st_mode)) {
        if (last) throw EFCreateError(path);
        moveTo(OpenFolder(folder, name.c_str()));
        struct stat opened;
        // Swapped for a link since it was looked at: give up rather than follow.
        if (::fstat(folder, &opened) != 0 || !SameFile(opened, st)) throw EFCreateError(path);
        continue;
      }

      if (!last) throw EFCreateError(path);  // a file in the middle of the name
      target.Exists = true;
      target.Status = st;
      target.Name = name;
    }
    if (target.Name.empty() || ::fstat(folder, &target.FolderStatus) != 0) throw EFCreateError(path);
  } catch (...) {
    if (folder >= 0) ::close(folder);
    throw;
  }
  target.FolderFd = folder;
  return target;
}

}  // namespace tarvik
