#include "files/FileText.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "files/BackgroundSync.h"
#include "files/OutputPath.h"
#include "files/TempFileCleanup.h"
#include "platform/Exceptions.h"

namespace tarvik {

class TFileWriter::TImpl {
 public:
  virtual ~TImpl() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void Commit() = 0;
};

namespace {

// A name the system would read differently from what it holds: the empty
// name, or one with a NUL that would cut it short.
bool IsUnusableName(const std::string& path) { return path.empty() || path.find('\0') != std::string::npos; }

}  // namespace

std::size_t ReadInto(int fd, char* buffer, std::size_t size, std::string_view name) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = ReadSomeFrom(fd, buffer + got, size - got, name);
    if (n == 0) break;
    got += n;
  }
  return got;
}

namespace {

// Writes with SIGXFSZ and SIGPIPE held back in this thread: a write beyond
// the file size limit or into a pipe nobody reads fails (EFBIG, EPIPE)
// instead of ending the process, and the signal that the failed write
// raised is taken back. The same signal sent by somebody else (kill) is not
// taken back: it is delivered once the writes are over.
class TQuietWrites {
 public:
  TQuietWrites() {
    sigset_t held;
    ::sigemptyset(&held);
    for (const int signal : kSignals) ::sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &old_);
    ::sigpending(&before_);
  }
  ~TQuietWrites() {
    sigset_t now;
    ::sigpending(&now);
    for (const int signal : kSignals) {
      if (signal != RaisedBy(failure_) || !::sigismember(&now, signal) || ::sigismember(&before_, signal)) continue;
      // The one the write raised is this thread's own, and a thread's own
      // signals are taken before those sent to the whole process.
      sigset_t one;
      ::sigemptyset(&one);
      ::sigaddset(&one, signal);
      const timespec noWait{0, 0};
      while (::sigtimedwait(&one, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  TQuietWrites(const TQuietWrites&) = delete;
  TQuietWrites& operator=(const TQuietWrites&) = delete;

  // The errno of a write that failed.
  void Failed(int error) { failure_ = error; }

 private:
  static constexpr int kSignals[] = {SIGXFSZ, SIGPIPE};
  static int RaisedBy(int error) { return error == EFBIG ? SIGXFSZ : error == EPIPE ? SIGPIPE : 0; }
  sigset_t old_;
  sigset_t before_;
  int failure_ = 0;
};

// The null device: characters 1, 3 on Linux.
bool IsNullDevice(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); }

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Opens the existing last name of target for writing, without following a
// link, without blocking (a pipe without reader fails at once, ENXIO) and
// without truncating; -1 when the system refuses or when the name no longer
// holds the object looked at.
int OpenExisting(const TOutputTarget& target) {
  int fd;
  do fd = ::openat(target.FolderFd, target.Name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !SameFile(st, target.Status)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A random name for a temporary file next to name, hidden (a leading dot)
// and telling whose it is: ".name.tarvik-" and six letters or digits, name
// shortened to fit, where a character ends.
std::string TempName(const std::string& name) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static const char kTag[] = ".tarvik-";
  constexpr std::size_t kRandom = 6;
  unsigned char random[kRandom];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
  std::size_t keep = std::min(name.size(), std::size_t{NAME_MAX} - 1 - (sizeof kTag - 1) - kRandom);
  // Not inside a UTF-8 character: a file system that takes only valid UTF-8
  // names (vfat, for one) would refuse the name.
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::string temp = "." + name.substr(0, keep) + kTag;
  for (const unsigned char r : random) temp += kChars[r % (sizeof kChars - 1)];
  return temp;
}

// Writes through a descriptor this process already holds (standard output
// or error named as the file): nothing is replaced or cut, the text goes
// where the descriptor stands, so an appending shell redirection keeps what
// the file held.
class TDescriptorWriter : public TFileWriter::TImpl {
 public:
  explicit TDescriptorWriter(int fd) : fd_(fd) {}
  void Write(std::string_view text) override { WriteAllTo(fd_, text); }
  void Commit() override {}

 private:
  int fd_;
};

// Writes an object that cannot be replaced and holds nothing to keep: a pipe
// with a reader, the null device.
class TDirectWriter : public TFileWriter::TImpl {
 public:
  explicit TDirectWriter(int fd) : fd_(fd) {}
  ~TDirectWriter() override { CloseQuietly(fd_); }
  void Write(std::string_view text) override { WriteAllTo(fd_, text); }
  void Commit() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) throw EWriteError();
  }

 private:
  int fd_ = -1;
};

// Writes an existing file in place, cut to length 0 at the first write (or at
// Commit when nothing is written), as the legacy save did. Only for a file
// that may be written in a folder that may not: it gives up the all-or-nothing
// save, so a failed write leaves the file cut short.
class TInPlaceWriter : public TFileWriter::TImpl {
 public:
  explicit TInPlaceWriter(int fd) : fd_(fd) {}
  ~TInPlaceWriter() override { CloseQuietly(fd_); }
  void Write(std::string_view text) override {
    if (text.empty()) return;
    Truncate();
    WriteAllTo(fd_, text);
  }
  void Commit() override {
    Truncate();
    if (::fsync(fd_) != 0 && errno != EINVAL) throw EWriteError();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) throw EWriteError();
  }

 private:
  void Truncate() {
    if (std::exchange(truncated_, true)) return;
    if (::ftruncate(fd_, 0) != 0) throw EWriteError();
  }
  int fd_;
  bool truncated_ = false;
};

// Replaces a regular file, or creates a new one, through a temporary file in
// its folder that takes the name only at Commit, once every byte is written
// and synced, with the replaced file's owner, group and permissions where
// the system lets them be kept. The temporary file has no name at all where
// the file system offers that (O_TMPFILE); elsewhere it is
// ".name.tarvik-XXXXXX", removed on every failure and on every signal that
// ends the process and can be caught (TTempFileCleanup).
class TReplacingWriter : public TFileWriter::TImpl {
 public:
  // nullptr when the folder may not be written (EACCES, EPERM, EROFS);
  // raises EFCreateError for every other refusal.
  static std::unique_ptr<TReplacingWriter> Open(const std::string& path, TOutputTarget target) {
    std::unique_ptr<TReplacingWriter> writer(new TReplacingWriter(std::move(target)));
    // A replaced file's text is the user's only until the old permissions
    // are taken over at Commit.
    const mode_t mode = writer->target_.Exists ? 0600 : 0666;
    // An unnamed file gets its name through /proc (without it, only with a
    // privilege): no /proc, no unnamed file.
    int fd = -1;
    errno = EOPNOTSUPP;
    if (::access("/proc/self/fd", X_OK) == 0) {
      do fd = ::openat(writer->target_.FolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      while (fd < 0 && errno == EINTR);
    }
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) fd = writer->CreateNamed(mode);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS) return nullptr;
      throw EFCreateError(path);
    }
    writer->fd_ = fd;
    writer->sync_ = std::make_unique<TBackgroundSync>(fd);
    return writer;
  }

  ~TReplacingWriter() override { Discard(); }

  void Write(std::string_view text) override {
    if (fd_ < 0) throw EWriteError();
    try {
      WriteAllTo(fd_, text);
    } catch (...) {
      Discard();
      throw;
    }
    written_ += text.size();
    sync_->Written(written_);
  }

  void Commit() override {
    if (fd_ < 0) throw EWriteError();
    if (target_.Exists) KeepOwnerAndPermissions();
    // A disk that fails the data only now must not see the old file replaced.
    if (!sync_->Finish()) Fail();
    if (::fsync(fd_) != 0 && errno != EINVAL) Fail();
    if (tempName_.empty() && !target_.Exists && LinkUnnamed(target_.Name)) {
      Done();
      return;
    }
    if (tempName_.empty() && !LinkUnnamedAsTemp()) Fail();
    if (::renameat(target_.FolderFd, tempName_.c_str(), target_.FolderFd, target_.Name.c_str()) != 0) Fail();
    tempName_.clear();
    Done();
  }

 private:
  explicit TReplacingWriter(TOutputTarget target) : target_(std::move(target)) {}

  // Gives the new file the replaced file's owner, group and permissions
  // (set-ID bits aside, which writing a file clears too), as far as the
  // system lets this process: root keeps every owner, another user only
  // groups of its own. What cannot be kept stays as the new file has it
  // (the user's owner and group, 0600), and the save goes on: a file system
  // without owners (vfat) refuses them all.
  void KeepOwnerAndPermissions() {
    const struct stat& old = target_.Status;
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      // Not root: the owner stays the user, the group is kept where the user
      // is in it.
      const bool groupKept = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0;
      static_cast<void>(groupKept);
    }
    ::fchmod(fd_, old.st_mode & 0777);
  }

  // A new named temporary file; -1 with errno when it cannot be made.
  int CreateNamed(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempName(target_.Name);
      // Registered before it exists: a signal in between finds nothing to
      // remove, never a file it missed.
      auto cleanup = std::make_unique<TTempFileCleanup>(target_.FolderFd, name.c_str());
      const int fd =
          ::openat(target_.FolderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        tempName_ = std::move(name);
        cleanup_ = std::move(cleanup);
        return fd;
      }
      if (errno != EEXIST && errno != EINTR) return -1;
    }
    errno = EEXIST;
    return -1;
  }

  // Gives the unnamed temporary file the name name; false when that fails.
  bool LinkUnnamed(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), target_.FolderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    return errno == ENOENT && ::linkat(fd_, "", target_.FolderFd, name.c_str(), AT_EMPTY_PATH) == 0;
  }

  // Gives the unnamed temporary file a temporary name, so that a rename can
  // put it in the place of the existing file in one step.
  bool LinkUnnamedAsTemp() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempName(target_.Name);
      auto cleanup = std::make_unique<TTempFileCleanup>(target_.FolderFd, name.c_str());
      if (LinkUnnamed(name)) {
        tempName_ = std::move(name);
        cleanup_ = std::move(cleanup);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Syncs the folder so that the new name lasts; its failure changes nothing
  // that a reader could see.
  void Done() {
    const int folder = ::openat(target_.FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
    const int fd = std::exchange(fd_, -1);
    cleanup_.reset();
    if (::close(fd) != 0 && errno != EINTR) throw EWriteError();
  }

  void Discard() {
    if (sync_) sync_->Finish();  // the file stays open while a sync may use it
    CloseQuietly(std::exchange(fd_, -1));
    if (!tempName_.empty()) ::unlinkat(target_.FolderFd, tempName_.c_str(), 0);
    tempName_.clear();
    cleanup_.reset();
  }

  [[noreturn]] void Fail() {
    Discard();
    throw EWriteError();
  }

  TOutputTarget target_;
  int fd_ = -1;
  std::uint64_t written_ = 0;              // bytes written to the temporary file
  std::unique_ptr<TBackgroundSync> sync_;  // of fd_, from Open on
  std::string tempName_;                   // the temporary file's name, while it has one
  std::unique_ptr<TTempFileCleanup> cleanup_;
};

// Standard output or standard error when the file at target is the one it
// is open on, else -1.
int StandardDescriptorOn(const struct stat& file) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &st) == 0 && SameFile(st, file)) return fd;
  }
  return -1;
}

std::unique_ptr<TFileWriter::TImpl> OpenInPlace(const std::string& path, const TOutputTarget& target) {
  const int fd = OpenExisting(target);
  if (fd < 0) throw EFCreateError(path);
  return std::make_unique<TInPlaceWriter>(fd);
}

// The writer for path, decided before any byte is written.
std::unique_ptr<TFileWriter::TImpl> OpenWriter(const std::string& path) {
  TOutputTarget target = ResolveOutputPath(path);
  if (target.Descriptor >= 0) return std::make_unique<TDescriptorWriter>(target.Descriptor);
  if (!target.Exists) {
    if (auto writer = TReplacingWriter::Open(path, std::move(target))) return writer;
    throw EFCreateError(path);
  }

  const struct stat st = target.Status;
  const bool file = S_ISREG(st.st_mode);
  // Neither a device (the null device aside), nor a socket or folder.
  if (!file && !S_ISFIFO(st.st_mode) && !IsNullDevice(st)) throw EFCreateError(path);
  // A file or pipe planted by another user in a sticky folder that everyone
  // may write is not written, as the system's protection for such folders
  // refuses to open it for creation.
  if (!IsNullDevice(st) && IsProtectedFromUser(target.FolderStatus, st.st_uid)) throw EFCreateError(path);
  if (file) {
    if (const int fd = StandardDescriptorOn(st); fd >= 0) return std::make_unique<TDescriptorWriter>(fd);
    // A sticky folder lets only the file's owner, the folder's owner and
    // root rename over the file: the others write it in place.
    const struct stat& folder = target.FolderStatus;
    const uid_t user = ::geteuid();
    const bool mayReplace = (folder.st_mode & S_ISVTX) == 0 || user == 0 || user == st.st_uid || user == folder.st_uid;
    if (mayReplace) {
      // Opening it first proves that the user may write the file itself.
      const int probe = OpenExisting(target);
      if (probe < 0) throw EFCreateError(path);
      ::close(probe);
      if (auto writer = TReplacingWriter::Open(path, std::move(target))) return writer;
      // The folder may not be written: go on in place, with the same file.
      const TOutputTarget again = ResolveOutputPath(path);
      if (!again.Exists || !SameFile(again.Status, st)) throw EFCreateError(path);
      return OpenInPlace(path, again);
    }
    return OpenInPlace(path, target);
  }
  // A pipe without a reader fails here at once rather than wait for one.
  const int fd = OpenExisting(target);
  if (fd < 0) throw EFCreateError(path);
  return std::make_unique<TDirectWriter>(fd);
}
}  // namespace

TFileReader::TFileReader(const std::string& path) : path_(path), fd_(-1) {
  if (IsUnusableName(path)) throw EFOpenError(path);
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFOpenError(path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(path);
  }
  fd_ = fd;
}

TFileReader::~TFileReader() { ::close(fd_); }

std::size_t TFileReader::ReadSome(char* buffer, std::size_t size) { return ReadSomeFrom(fd_, buffer, size, path_); }

std::size_t ReadSomeFrom(int fd, char* buffer, std::size_t size, std::string_view name) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EFOpenError(name);
  }
}

std::string ReadAllFrom(int fd, std::string_view name) {
  // The length still to come, where the file has one.
  std::size_t length = 0;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && st.st_size > at) length = static_cast<std::size_t>(st.st_size - at);
  }
  if (length > FileTextLimit) throw EInvalidOperation();

  std::string text(length, '\0');
  text.resize(ReadInto(fd, text.data(), length, name));  // shorter when the file shrank

  // On to the end: a small buffer first, so that the usual case (nothing
  // more) leaves the text at its size, without a copy.
  char chunk[1 << 16];
  for (;;) {
    const std::size_t n = ReadInto(fd, chunk, sizeof chunk, name);
    if (n == 0) break;
    if (text.size() + n > FileTextLimit) throw EInvalidOperation();
    text.append(chunk, n);
  }
  return text;
}

TFileWriter::TFileWriter(const std::string& path) : impl_(OpenWriter(path)) {}

TFileWriter::~TFileWriter() = default;

void TFileWriter::Write(std::string_view text) { impl_->Write(text); }

void TFileWriter::Commit() { impl_->Commit(); }

void WriteAllTo(int fd, std::string_view text) {
  if (text.empty()) return;
  TQuietWrites quiet;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // a descriptor left non-blocking by whoever opened it
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      quiet.Failed(errno);
      throw EWriteError();
    }
    if (n == 0) throw EWriteError();
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace tarvik
