#include "panes/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <utility>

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
bool IsUnusableName(const std::string& path) {
  return path.empty() || path.find('\0') != std::string::npos;
}

// Reads until the buffer is full or the end of the file; the count read.
// Raises EFOpenError with name when a read fails.
std::size_t ReadInto(int fd, char* buffer, std::size_t size, std::string_view name) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFOpenError(name);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Writes an existing path that is not a regular file (a device, a pipe) in
// place: it cannot be replaced, and holds no contents to keep.
class TDirectWriter : public TFileWriter::TImpl {
 public:
  explicit TDirectWriter(const std::string& path) {
    do fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw EFCreateError(path);
  }
  ~TDirectWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(std::string_view text) override { WriteAllTo(fd_, text); }
  void Commit() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) throw EWriteError();
  }

 private:
  int fd_ = -1;
};

// Replaces a regular file through a temporary file in its folder (QSaveFile).
class TReplacingWriter : public TFileWriter::TImpl {
 public:
  explicit TReplacingWriter(const std::string& path)
      : file_(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())))) {
    // A name that does not survive the trip through Qt's file-name encoding
    // would create another file than the one asked for.
    if (QFile::encodeName(file_.fileName()) != QByteArray(path.data(), static_cast<qsizetype>(path.size())))
      throw EFCreateError(path);
    // Unbuffered: every byte goes through the checked write, none waits in a
    // buffer for a flush whose failure could go unseen.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw EFCreateError(path);
  }
  // A QSaveFile destroyed without commit removes its temporary file.
  ~TReplacingWriter() override = default;

  void Write(std::string_view text) override {
    if (text.empty()) return;
    const qint64 size = static_cast<qint64>(text.size());
    if (file_.write(text.data(), size) != size) Fail();
  }

  void Commit() override {
    // Sync here rather than leave it to commit, which ignores a failed sync:
    // a disk that fails the data only now must not see the old file replaced.
    if (::fsync(file_.handle()) != 0 && errno != EINVAL) Fail();
    if (!file_.commit()) throw EWriteError();
  }

 private:
  [[noreturn]] void Fail() {
    file_.cancelWriting();
    throw EWriteError();
  }

  QSaveFile file_;
};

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

std::string TFileReader::ReadAll() { return ReadAllFrom(fd_, path_); }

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

TFileWriter::TFileWriter(const std::string& path) {
  if (IsUnusableName(path)) throw EFCreateError(path);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    impl_ = std::make_unique<TDirectWriter>(path);
  else
    impl_ = std::make_unique<TReplacingWriter>(path);
}

TFileWriter::~TFileWriter() = default;

void TFileWriter::Write(std::string_view text) { impl_->Write(text); }

void TFileWriter::Commit() { impl_->Commit(); }

void WriteAllTo(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EWriteError();
    }
    if (n == 0) throw EWriteError();
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace tarvik
