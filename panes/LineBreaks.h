#pragma once
// What a pane makes of a text handed to it, and how much of a line reading it
// back gives: the rules that the panes and the streaming conversion share.
//
// Line-break normalisation, a left-to-right scan: CR LF is copied as one
// break; a CR not followed by LF (also at the very end) and an LF not
// preceded by CR are written as CR LF; every other byte is copied. So "\n\r"
// gives two breaks ("\r\n\r\n"), "\r\r\n" two as well, and a text with no lone
// CR or LF comes out unchanged.

#include <cstddef>
#include <string>
#include <string_view>

#include "panes/TextPane.h"

namespace tarvik {

// How much of a line of lineLength characters reading it back gives: its
// first LineReadLimit characters.
constexpr std::size_t LengthAsRead(std::size_t lineLength) {
  return lineLength < static_cast<std::size_t>(LineReadLimit) ? lineLength : static_cast<std::size_t>(LineReadLimit);
}

// A text as a pane takes it, made part by part as the text arrives, parts
// cut anywhere (also between the CR and the LF of a CR LF):
//   - the text ends at its first NUL: nothing from there on is taken;
//   - its line breaks are normalised (above); a CR is written as CR LF at
//     once, and an LF right after it is then its second half, also at the
//     start of the next part;
//   - with LinesAsRead, each line keeps only what reading it back gives
//     (LengthAsRead): the rest of a longer line, up to its break, is left out.
// The parts' results, joined, are the whole text's. The pane takes texts
// whole lines kept; the streaming conversion keeps lines as read, which is
// all that it converts.
class TTextNormaliser {
 public:
  enum TLines { WholeLines, LinesAsRead };

  explicit TTextNormaliser(TLines lines = WholeLines) : cutLines_(lines == LinesAsRead) {}

  // Appends to out what part, the text's next bytes, gives.
  void Add(std::string_view part, std::string& out);
  // text[from, end) being the text's next bytes: replaces them by what they
  // give. A part that comes out as it came in is not copied.
  void AddInPlace(std::string& text, std::size_t from);

  // A NUL has ended the text: the parts from here on give nothing.
  bool Ended() const { return ended_; }

 private:
  std::size_t PassUnchanged(std::string_view text, std::size_t pos);
  void AddFrom(std::string_view text, std::size_t pos, std::string& out);
  void AddCut(std::string_view text, std::string& out);

  bool cutLines_;
  bool ended_ = false;
  bool afterCr_ = false;    // the last byte taken was a CR, written as CR LF
  std::size_t column_ = 0;  // characters of the line in progress so far (with LinesAsRead)
  std::string rest_;        // AddInPlace: the part from where it changes
};

// text with its line breaks normalised, every other byte (NUL included)
// copied.
std::string NormaliseLineBreaks(std::string_view text);

// Appends NormaliseLineBreaks(text) to out.
void AppendNormalisedLineBreaks(std::string_view text, std::string& out);

// True when NormaliseLineBreaks would change text (it holds a lone CR or LF).
bool HasLoneLineBreak(std::string_view text);

// text up to its first NUL, or all of it when it holds none.
std::string_view CutAtNul(std::string_view text);

// What NormaliseLineBreaks(text) gives, measured without making it: its
// length, and the length of its longest piece between CR LF breaks.
struct TNormalisedSize {
  std::size_t Length;
  std::size_t LongestPiece;
};
TNormalisedSize NormalisedSize(std::string_view text);

// The length of the longest piece between CR LF breaks (a lone CR or LF is
// no break here): "ab\r\nc" gives 2, "" gives 0.
std::size_t LongestPieceLength(std::string_view text);

}  // namespace tarvik
