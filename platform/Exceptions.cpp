/*
 * Builds the German error texts and the exception objects that carry them, in Windows-1252 and in
 * UTF-8. The constants and the fault tables hold the fixed wording in Windows-1252; the
 * constructors join it with paths, numbers or names and hand the result to the Exception base.
 * Text that is wholly in Windows-1252 goes through the one-argument constructor, which derives the
 * UTF-8 form. Messages holding a path or foreign text have both forms assembled piece by piece, so
 * that each piece is converted, or left alone, by itself. The Append functions write conversion
 * messages straight into a caller's string, and the matching exceptions are built from the same
 * functions or constants.
 */
#include "platform/Exceptions.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// The messages, as Windows-1252 bytes: \xFC is u-umlaut, \xF6 o-umlaut,
// \xE4 a-umlaut.
constexpr std::string_view kNotAFloat = "' ist kein g\xFCltiger Gleitkommawert";
constexpr std::string_view kNotAnInteger = "' ist kein g\xFCltiger Integerwert";
// The literal is split after \xFC because a hex escape takes in every hex digit that follows: the
// "b" of "berschreitet" would become part of it. The other split literals here have the same
// reason. The open parenthesis is closed by AppendListIndexMessage, after the number.
constexpr std::string_view kListIndex =
    "Der Index der Liste \xFC"
    "berschreitet das Maximum (";
constexpr std::string_view kOverflow =
    "Gleitkomma\xFC"
    "berlauf";
constexpr std::string_view kFileWord = "Datei ";
constexpr std::string_view kCannotOpen =
    " kann nicht ge\xF6"
    "ffnet werden";
constexpr std::string_view kCannotCreate = " kann nicht erstellt werden";
constexpr std::string_view kWriteError = "Stream-Write-Fehler";
constexpr std::string_view kMemoCapacity =
    "Text \xFC"
    "berschreitet Memo-Kapazit\xE4t";
constexpr std::string_view kGpxFileWord = "GPX-Datei ";
constexpr std::string_view kGpxAtLine = " ist fehlerhaft in Zeile ";

// What is wrong with a GPX file, as Windows-1252 bytes.
std::string_view GpxFaultText(TGpxFault fault) {
  switch (fault) {
    case TGpxFault::EndsEarly:
      return "die Datei endet vorzeitig";
    case TGpxFault::TagMismatch:
      return "das End-Tag passt nicht zum Start-Tag";
    case TGpxFault::InvalidCharacter:
      return "ung\xFCltiges Zeichen";
    case TGpxFault::UndefinedEntity:
      return "unbekannte Entit\xE4t";
    case TGpxFault::BadCharacterReference:
      return "ung\xFCltiger Zeichenverweis";
    case TGpxFault::DuplicateAttribute:
      return "doppeltes Attribut";
    case TGpxFault::TextAfterRoot:
      return "Text nach dem Wurzelelement";
    case TGpxFault::BadDeclaration:
      return "fehlerhafte XML-Deklaration";
    case TGpxFault::UnknownEncoding:
      return "unbekannte oder falsche Zeichenkodierung";
    case TGpxFault::DtdRefused:
      return "eine Dokumenttyp-Deklaration (DTD) ist nicht erlaubt";
    case TGpxFault::NotGpx:
      return "das Wurzelelement ist nicht gpx";
    case TGpxFault::MarkupTooLong:
      return "ein Tag oder Kommentar ist l\xE4nger als 64 MiB";
    case TGpxFault::OutOfMemory:
      return "nicht genug Speicher";
    // Leaves the switch for the general text below, which also serves a value outside the
    // enumerators.
    case TGpxFault::NotWellFormed:
      break;
  }
  return "kein wohlgeformtes XML";
}

// The parts are views, so whatever they point into must live until the call returns. Temporaries
// made in the argument list do, as they last to the end of the full expression.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

constexpr std::string_view kZipFileWord = "ZIP-Datei ";

// What is wrong with a zip or its member, as Windows-1252 bytes: the text
// after "ZIP-Datei PATH" (a member's faults name the member first).
std::string_view ZipFaultText(TZipFault fault, bool ofMember) {
  switch (fault) {
    case TZipFault::Damaged:
      return ofMember ? " ist besch\xE4"
                        "digt"
                      : " ist besch\xE4"
                        "digt oder keine ZIP-Datei";
    case TZipFault::Encrypted:
      return " ist verschl\xFCsselt";
    case TZipFault::UnknownMethod:
      return " ist mit einem nicht unterst\xFCtzten Verfahren gepackt";
    case TZipFault::TooLarge:
      return " ist entpackt zu gro\xDF";
    case TZipFault::Bomb:
      return " ist verd\xE4"
             "chtig dicht gepackt (Zip-Bombe)";
    case TZipFault::NoGpx:
      break;
  }
  return " enth\xE4lt keine GPX-Datei";
}

// Message around a file path: the path keeps its own bytes in both forms.
std::pair<std::string, std::string> PathMessage(std::string_view path, std::string_view tail) {
  // Only the fixed words are converted. With kCannotOpen the o-umlaut is the byte F6 in the first
  // string and C3 B6 in the second, while the path's bytes are equal in both.
  return {Join({kFileWord, path, tail}), Join({Windows1252ToUtf8(kFileWord), path, Windows1252ToUtf8(tail)})};
}

// Appends Windows-1252 text in the encoding asked for: runs below 0x80 are the
// same bytes in both.
void AppendText(std::string_view text, TMessageEncoding encoding, std::string& out) {
  if (encoding == TMessageEncoding::Windows1252) {
    out.append(text);
    return;
  }
  // Start of the bytes not yet appended. For "g\xFCltig" the loop stops at index 1, appends "g",
  // then the two UTF-8 bytes of the umlaut, and sets run to 2; the call after the loop adds
  // "ltig".
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    out.append(text.substr(run, i - run));
    out += Windows1252ToUtf8(text.substr(i, 1));
    run = i + 1;
  }
  out.append(text.substr(run));
}

}  // namespace

// Adds to whatever out already holds. The opening quote is written here, the closing one begins
// the constant. The quoted text is taken as Windows-1252 and converted along with the wording,
// unlike a file path.
void AppendNotAFloatMessage(std::string_view text, TMessageEncoding encoding, std::string& out) {
  out += '\'';
  AppendText(text, encoding, out);
  AppendText(kNotAFloat, encoding, out);
}

void AppendNotAnIntegerMessage(std::string_view text, TMessageEncoding encoding, std::string& out) {
  out += '\'';
  AppendText(text, encoding, out);
  AppendText(kNotAnInteger, encoding, out);
}

void AppendListIndexMessage(int index, TMessageEncoding encoding, std::string& out) {
  AppendText(kListIndex, encoding, out);
  // Room for the longest 32-bit value, "-2147483648", which is 11 characters and the terminator.
  // The count from snprintf leaves the terminator out, so none gets into the message.
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", index);
  out.append(digits, static_cast<std::size_t>(n));
  out += ')';
}

void AppendOverflowMessage(TMessageEncoding encoding, std::string& out) { AppendText(kOverflow, encoding, out); }

// The display form is converted from the member, since the parameter has already been moved from.
// This relies on message_ being declared before display_, as members are initialized in
// declaration order.
Exception::Exception(std::string message) : message_(std::move(message)), display_(Windows1252ToUtf8(message_)) {}

Exception::Exception(std::string message, std::string display)
    : message_(std::move(message)), display_(std::move(display)) {}

EConvertError EConvertError::NotAFloat(std::string_view text) {
  std::string message;
  AppendNotAFloatMessage(text, TMessageEncoding::Windows1252, message);
  return EConvertError(std::move(message));
}

EConvertError EConvertError::NotAnInteger(std::string_view text) {
  std::string message;
  AppendNotAnIntegerMessage(text, TMessageEncoding::Windows1252, message);
  return EConvertError(std::move(message));
}

// The base class needs the finished text in the initializer list, so a lambda called on the spot
// builds it with the shared append function.
EStringListError::EStringListError(int index)
    : Exception([index] {
        std::string message;
        AppendListIndexMessage(index, TMessageEncoding::Windows1252, message);
        return message;
      }()) {}

EOverflow::EOverflow() : Exception(std::string(kOverflow)) {}

EFOpenError::EFOpenError(std::string_view path)
    : Exception(PathMessage(path, kCannotOpen).first, PathMessage(path, kCannotOpen).second) {}

EFCreateError::EFCreateError(std::string_view path)
    : Exception(PathMessage(path, kCannotCreate).first, PathMessage(path, kCannotCreate).second) {}

EWriteError::EWriteError() : Exception(std::string(kWriteError)) {}

EInvalidOperation::EInvalidOperation() : Exception(std::string(kMemoCapacity)) {}

// The coordinate is converted to UTF-8 together with the wording, so it is treated as Windows-1252
// text.
ERangeError::ERangeError(std::string_view coordinate)
    : Exception(Join({"Koordinate '", coordinate, "' passt nicht in eine OV2-Datei"})) {}

EGpxError::EGpxError(std::string_view path, long line, TGpxFault fault)
    : Exception(Join({kGpxFileWord, path, kGpxAtLine, std::to_string(line), ": ", GpxFaultText(fault)}),
                Join({Windows1252ToUtf8(kGpxFileWord), path, Windows1252ToUtf8(kGpxAtLine), std::to_string(line), ": ",
                      Windows1252ToUtf8(GpxFaultText(fault))})),
      line_(line),
      fault_(fault) {}

// An empty member means that the fault concerns the archive itself: the ": " is dropped and
// Damaged gets its longer wording. With member "b.gpx" and Encrypted, the text after the zip's
// path is ": b.gpx ist verschlüsselt". The display form converts just the fault text, because the
// leading word is ASCII and both names keep their bytes.
EZipError::EZipError(std::string_view path, TZipFault fault, std::string_view member)
    : Exception(Join({kZipFileWord, path, member.empty() ? "" : ": ", member, ZipFaultText(fault, !member.empty())}),
                Join({kZipFileWord, path, member.empty() ? "" : ": ", member,
                      Windows1252ToUtf8(ZipFaultText(fault, !member.empty()))})),
      fault_(fault) {}

EWideTextError::EWideTextError(std::string_view path, TWidth width)
    : Exception(PathMessage(path, width == TWidth::Utf16 ? " ist UTF-16-kodiert und keine GPX-Datei"
                                                         : " ist UTF-32-kodiert; diese Kodierung wird nicht gelesen")
                    .first,
                PathMessage(path, width == TWidth::Utf16 ? " ist UTF-16-kodiert und keine GPX-Datei"
                                                         : " ist UTF-32-kodiert; diese Kodierung wird nicht gelesen")
                    .second) {}

ENoCacheLines::ENoCacheLines(std::string_view path)
    : Exception(PathMessage(path, " enth\xE4lt keine Caches und keine Wegpunkte").first,
                PathMessage(path, " enth\xE4lt keine Caches und keine Wegpunkte").second) {}

// The wording is ASCII, so both forms are the same string. The two-argument constructor is still
// needed: the other one would convert the path's bytes.
EFolderError::EFolderError(std::string_view path)
    : Exception(Join({"Ordner ", path, " kann nicht angelegt werden"}),
                Join({"Ordner ", path, " kann nicht angelegt werden"})) {}

EGpsBabelMissing::EGpsBabelMissing()
    : Exception(
          "GPI-Dateien schreibt GPSBabel, das nicht installiert ist "
          "(Debian-Paket gpsbabel: sudo apt-get install gpsbabel)") {}

namespace {

std::string_view GpsBabelHowText(EGpsBabelFailed::THow how) {
  switch (how) {
    case EGpsBabelFailed::THow::Exited:
      return "GPSBabel endete mit Status ";
    case EGpsBabelFailed::THow::Signalled:
      return "GPSBabel wurde durch Signal ";
    case EGpsBabelFailed::THow::NotStarted:
      break;
  }
  return "GPSBabel kann nicht gestartet werden";
}

// The number is a status for Exited and a signal for Signalled, and is ignored for NotStarted.
// Signalled with 9 gives "GPSBabel wurde durch Signal 9 beendet: ".
std::string GpsBabelHead(EGpsBabelFailed::THow how, int number) {
  std::string head(GpsBabelHowText(how));
  if (how == EGpsBabelFailed::THow::Exited) head += std::to_string(number);
  if (how == EGpsBabelFailed::THow::Signalled) head += std::to_string(number) + " beendet";
  return head + ": ";
}

}  // namespace

// Here the conversion runs the other way: the text arrives as UTF-8, so the display form takes it
// unchanged and the Windows-1252 form is the converted one. The head is ASCII and fits both.
EGpsBabelFailed::EGpsBabelFailed(THow how, int number, std::string_view text)
    : Exception(GpsBabelHead(how, number) + Utf8ToWindows1252(text), GpsBabelHead(how, number) + std::string(text)) {}

namespace {

// Extends each form of the cause's message separately, so that each stays in its own encoding. The
// separator is left out while files is empty: "a.gpi" and "b.gpi" give "a.gpi, b.gpi".
std::pair<std::string, std::string> IncompleteMessage(const Exception& cause, const std::vector<std::string>& written) {
  std::string files;
  for (const std::string& path : written) files += (files.empty() ? "" : ", ") + path;
  return {cause.Message() + "; geschrieben sind nur " + files,
          cause.DisplayMessage() + "; geschrieben sind nur " + files};
}

}  // namespace

EExportIncomplete::EExportIncomplete(const Exception& cause, const std::vector<std::string>& written)
    : Exception(IncompleteMessage(cause, written).first, IncompleteMessage(cause, written).second) {}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // The cast matters where char is signed: a last byte above 0x7F would compare as negative and
  // get no period. A text ending in "r" (0x72) gets one; one ending in ")" (0x29), such as the
  // list index message, or in "." does not.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
  return text;
}

}  // namespace tarvik
