#pragma once
// Whole files as 8-bit text, with the legacy failures: read in one piece into
// one text, written in one piece from one text, every byte as it is (no
// decoding, no byte-order mark, no line-break change).
//
// Paths are file-system names, not tool text: their bytes go to the system
// unchanged (a UTF-8 name such as "Gel\xC3\xA4nde\xC3\xBC" "bersicht.db" opens
// as typed), and the messages quote them unchanged.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace tarvik {

// The longest text a file may give: a length that fits a signed 32-bit count,
// as every pane figure does. A longer file is refused as a pane refuses a text
// it has no room for (EInvalidOperation), before it is read.
inline constexpr std::size_t FileTextLimit = std::numeric_limits<std::int32_t>::max();

// A file opened for reading. The constructor opens path for reading only; it
// raises EFOpenError "Datei %s kann nicht geöffnet werden" with path when the
// system refuses (missing, no access, an invalid name) and when path names a
// folder. The destructor closes the file.
class TFileReader {
 public:
  explicit TFileReader(const std::string& path);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // The next bytes of the file, at most size of them, as one read of the
  // system gives them (fewer than size when no more are there yet, as from a
  // pipe); 0 only at the end. A read that fails raises EFOpenError with the
  // path.
  std::size_t ReadSome(char* buffer, std::size_t size);

  // The open file, for reading it in pieces.
  int Handle() const { return fd_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_;
};

// Reads from fd until the buffer is full or the file ends; the count read.
// Raises EFOpenError with name when a read fails.
std::size_t ReadInto(int fd, char* buffer, std::size_t size, std::string_view name);

// The rest of the file open on fd, from where it stands to its end: one read
// of the length still to come where the file has one, then on until the
// system reports the end, so that a file that grows meanwhile, or one without
// a length (a pipe), loses no byte. name is the path its messages quote: a
// read that fails raises EFOpenError with it; more than FileTextLimit bytes
// raise EInvalidOperation. The descriptor stays open.
std::string ReadAllFrom(int fd, std::string_view name);
// ReadSome for a descriptor that is already open.
std::size_t ReadSomeFrom(int fd, char* buffer, std::size_t size, std::string_view name);

// A file being written: all or nothing where the system allows it.
//
// The constructor decides where the text goes and makes sure it can go
// there, before any byte is written, so that a caller may construct the
// writer before it does any work. It raises EFCreateError "Datei %s kann
// nicht erstellt werden" with path when the file cannot be created or
// written: a missing or read-only folder, a folder's name, an existing file
// the user may not write, a name the system refuses (the empty name, a NUL, a
// component longer than NAME_MAX, PATH_MAX bytes or more), a link, pipe or
// file that another user planted in a sticky folder that everyone may write
// (OutputPath.h), a device other than the null device, a socket, a pipe
// nobody reads. Nothing on disk changes then.
//
// Write, any number of times, and Commit raise EWriteError
// "Stream-Write-Fehler" when the system takes fewer bytes than given (a full
// disk, a file size limit, an I/O error, a pipe whose reader left). Neither
// the file size limit (SIGXFSZ) nor a closed pipe (SIGPIPE) ends the process
// (the same signals sent by another process do, as they would without it).
//
// Where the text goes:
//   - a regular file (and a name that does not exist yet): a temporary file
//     in the same folder, which takes the file's place in one step (a
//     rename) only at Commit, once every byte is written and synced to disk;
//     it takes over the old file's permissions (set-ID bits aside), and its
//     owner and group where the system lets this process give them (root:
//     any; another user: a group the user is in); what cannot be kept is
//     not a failure. Another name of the old file (a hard link) keeps the
//     old text. A failed write leaves an existing file with its old
//     contents and never a half-written one; a writer destroyed without
//     Commit discards the temporary file. The temporary file has no name
//     where the file system allows (O_TMPFILE); elsewhere it is
//     ".name.tarvik-XXXXXX", whose name is removed on every failure and on
//     every signal that ends the process and can be caught
//     (TempFileCleanup.h); SIGKILL or a power loss leaves it behind.
//   - a regular file the user may write in a folder the user may not (or a
//     sticky folder where only the file's owner may replace it): the file
//     itself, cut to length 0 at the first write, as the legacy save did.
//     That gives up the all-or-nothing save: a failed write leaves the file
//     cut short, with part of the new text.
//   - standard output or standard error named as the file ("/dev/stdout",
//     "/dev/fd/1", or the path of the file it is open on): that descriptor,
//     where it stands, so "-o /dev/stdout >> log" appends to log; the file is
//     neither replaced nor cut.
//   - a pipe that has a reader, the null device: written directly.
// A symbolic link keeps pointing where it did: its target is written, within
// the protected-links rule of OutputPath.h.
class TFileWriter {
 public:
  explicit TFileWriter(const std::string& path);
  ~TFileWriter();
  TFileWriter(const TFileWriter&) = delete;
  TFileWriter& operator=(const TFileWriter&) = delete;

  // Writes all of text; an empty text writes nothing.
  void Write(std::string_view text);
  // Puts the written file in place and closes it.
  void Commit();

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// All of text to a descriptor that is already open (standard output); raises
// EWriteError when the system takes fewer bytes. An empty text writes nothing.
void WriteAllTo(int fd, std::string_view text);

}  // namespace tarvik
