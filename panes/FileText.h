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

  // The whole file, from its start to its end: one read of the length the file
  // has when opened, then on until the system reports the end, so that a file
  // that grows meanwhile, or one without a length (a pipe), loses no byte. A
  // read that fails raises EFOpenError with the path; more than FileTextLimit
  // bytes raise EInvalidOperation.
  std::string ReadAll();

 private:
  std::string path_;
  int fd_;
};

// ReadAll for a descriptor that is already open (standard input); name is the
// path its messages quote. The descriptor stays open.
std::string ReadAllFrom(int fd, std::string_view name);

// A file being written: all or nothing.
//
// The constructor creates path: a new file, or the replacement of an existing
// one. It raises EFCreateError "Datei %s kann nicht erstellt werden" with path
// when the file cannot be created or written: a missing or read-only folder, a
// folder's name, an existing file the user may not write, a name the system
// refuses (the empty name included). Nothing on disk changes then.
//
// Write and Commit raise EWriteError "Stream-Write-Fehler" when the system
// takes fewer bytes than given (a full disk, a file size limit, an I/O error).
//
// For a regular file (and a path that does not exist yet) the text goes to a
// temporary file in the same folder, which takes the file's place in one step
// (a rename) only at Commit, once every byte is written and synced to disk; it
// takes over the old file's permissions. So a failed write leaves an existing
// file with its old contents, and never leaves a half-written one; a writer
// destroyed without Commit discards the temporary file. A symbolic link keeps
// pointing where it did: its target is replaced.
//
// An existing path that is neither a regular file nor a folder (a device such
// as /dev/null, a pipe) cannot be replaced; it is opened and written directly.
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
