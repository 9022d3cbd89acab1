#pragma once
// The exception classes of the legacy component library, one per failure,
// each with its fixed German message. Every message text of the tool is
// written once, in Exceptions.cpp.
//
// A message is kept twice: Message() gives it as Windows-1252 bytes (tool
// text, what the legacy error box showed), DisplayMessage() as UTF-8 for
// display in a window or on a terminal. The two differ only in encoding, except
// for file paths, which are file-system names rather than tool text: they
// enter both forms as the user gave them.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class Exception : public std::exception {
 public:
  // The message in Windows-1252, one byte a character: the tool's own text.
  const std::string& Message() const noexcept { return message_; }
  // The message in UTF-8, for a window or a terminal.
  const std::string& DisplayMessage() const noexcept { return display_; }
  // The Windows-1252 message.
  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  // Both texts of a message that is pure tool text.
  explicit Exception(std::string message);
  Exception(std::string message, std::string display);

 private:
  std::string message_;
  std::string display_;
};

// A text that is not a number: "'%s' ist kein gültiger Gleitkommawert" or
// "'%s' ist kein gültiger Integerwert", %s the whole text as passed in.
class EConvertError : public Exception {
 public:
  static EConvertError NotAFloat(std::string_view text);
  static EConvertError NotAnInteger(std::string_view text);

 private:
  using Exception::Exception;
};

// "Der Index der Liste überschreitet das Maximum (%d)", %d the index asked for.
class EStringListError : public Exception {
 public:
  explicit EStringListError(int index);
};

// "Gleitkommaüberlauf": a value too large for an 8-byte double.
class EOverflow : public Exception {
 public:
  EOverflow();
};

// "Datei %s kann nicht geöffnet werden", %s the path as passed.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view path);
};

// "Datei %s kann nicht erstellt werden", %s the path as passed.
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(std::string_view path);
};

// "Stream-Write-Fehler": fewer bytes written than asked.
class EWriteError : public Exception {
 public:
  EWriteError();
};

// "Text überschreitet Memo-Kapazität": a pane refused a text for want of room.
class EInvalidOperation : public Exception {
 public:
  EInvalidOperation();
};

// "Koordinate '%s' passt nicht in eine OV2-Datei", %s the POI line's
// coordinate text: one that is not a plain decimal number, or whose value in
// 1/100,000 degree does not fit 32 bits.
class ERangeError : public Exception {
 public:
  explicit ERangeError(std::string_view coordinate);
};

// What is wrong with a GPX file, by kind.
enum class TGpxFault {
  EndsEarly,         // the file ends inside the document
  TagMismatch,       // an end tag that closes another element
  InvalidCharacter,  // a character or token that XML does not allow there
  UndefinedEntity,   // a reference to an entity that is not declared
  BadCharacterReference,
  DuplicateAttribute,
  TextAfterRoot,    // anything but comments after the root element
  BadDeclaration,   // a malformed or misplaced XML declaration
  UnknownEncoding,  // an encoding that is not supported, or bytes not in it
  DtdRefused,       // a document type declaration (entities could expand)
  NotGpx,           // the root element is not gpx
  MarkupTooLong,    // one tag, comment or instruction past the reader's bound
  OutOfMemory,
  NotWellFormed,  // any other fault of XML syntax
};

// "GPX-Datei %s ist fehlerhaft in Zeile %d: %s", %s the path as given, %d
// the line (from 1) where the fault lies, the last %s what is wrong.
class EGpxError : public Exception {
 public:
  EGpxError(std::string_view path, long line, TGpxFault fault);
  long Line() const noexcept { return line_; }
  TGpxFault Fault() const noexcept { return fault_; }

 private:
  long line_;
  TGpxFault fault_;
};

// What is wrong with a zip file, by kind.
enum class TZipFault {
  Damaged,        // not a zip archive its library can read, or a member that
                  // does not unpack as its directory says (size, checksum)
  Encrypted,      // a member that needs a password
  UnknownMethod,  // a member packed by a method the library cannot unpack
  TooLarge,       // a member whose unpacked size passes the bound
  Bomb,           // a member packed far more densely than any text file packs
  NoGpx,          // no member is a GPX file
};

// "ZIP-Datei %s ist beschädigt", "ZIP-Datei %s: %m ist verschlüsselt", ...
// (Exceptions.cpp), %s the path as given, %m the member's name in the zip
// (a file-system name too, kept as it is).
class EZipError : public Exception {
 public:
  EZipError(std::string_view path, TZipFault fault, std::string_view member = {});
  TZipFault Fault() const noexcept { return fault_; }

 private:
  TZipFault fault_;
};

// A file in a text encoding of 16 or 32 bits that is no GPX file Tarvik
// reads: "Datei %s ist UTF-16-kodiert und keine GPX-Datei" (a cache list is
// read with 8 bits a character) or "Datei %s ist UTF-32-kodiert; diese
// Kodierung wird nicht gelesen".
class EWideTextError : public Exception {
 public:
  enum class TWidth { Utf16, Utf32 };
  EWideTextError(std::string_view path, TWidth width);
};

// "Datei %s enthält keine Caches und keine Wegpunkte": a GPX file or a zip
// that gives not one line, where an empty result would pass for success.
class ENoCacheLines : public Exception {
 public:
  explicit ENoCacheLines(std::string_view path);
};

// The exports of POI files (one per cache type, GPI files made by GPSBabel).
//
// "Ordner %s kann nicht angelegt werden", %s the path as given: the folder
// of an export is no folder, or is missing and cannot be made.
class EFolderError : public Exception {
 public:
  explicit EFolderError(std::string_view path);
};

// "GPI-Dateien schreibt GPSBabel, das nicht installiert ist (Debian-Paket
// gpsbabel: sudo apt-get install gpsbabel)".
class EGpsBabelMissing : public Exception {
 public:
  EGpsBabelMissing();
};

// GPSBabel did not make a GPI file: "GPSBabel endete mit Status %d: %s",
// "GPSBabel wurde durch Signal %d beendet: %s" or "GPSBabel kann nicht
// gestartet werden: %s", the last %s its own error text (UTF-8, held in the
// Windows-1252 form with "?" for what that lacks) or the system's reason.
class EGpsBabelFailed : public Exception {
 public:
  enum class THow { Exited, Signalled, NotStarted };
  EGpsBabelFailed(THow how, int number, std::string_view text);
};

// A failure after an export wrote some of its files: the failure's message,
// then "; geschrieben sind nur " and those files' paths, comma-separated (the
// paths keep their own bytes). The files not written keep what they held.
class EExportIncomplete : public Exception {
 public:
  EExportIncomplete(const Exception& cause, const std::vector<std::string>& written);
};

// The messages of the conversion's failures, appended to out without raising
// anything, in either encoding; EConvertError, EStringListError and EOverflow
// carry exactly these texts.
// For a caller that reports many failures and raises none of them.
enum class TMessageEncoding { Windows1252, Utf8 };
void AppendNotAFloatMessage(std::string_view text, TMessageEncoding encoding, std::string& out);
void AppendNotAnIntegerMessage(std::string_view text, TMessageEncoding encoding, std::string& out);
void AppendListIndexMessage(int index, TMessageEncoding encoding, std::string& out);
void AppendOverflowMessage(TMessageEncoding encoding, std::string& out);

// The error box text rule: a "." is appended when the message is not empty and
// its last character's code is above that of "." (0x2E). Works on either form
// of a message, since a UTF-8 sequence ends in a byte above 0x7F.
std::string ErrorBoxText(std::string_view message);

}  // namespace tarvik
