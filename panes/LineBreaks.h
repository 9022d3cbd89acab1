#pragma once
// Line-break normalisation: every lone CR and every lone LF becomes CR LF.
//
// A left-to-right scan: CR LF is copied as one break; a CR not followed by LF
// (also at the very end) and an LF not preceded by CR are written as CR LF;
// every other byte, NUL included, is copied. So "\n\r" gives two breaks
// ("\r\n\r\n"), "\r\r\n" two as well, and a text with no lone CR or LF comes
// out unchanged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

std::string NormaliseLineBreaks(std::string_view text);

// Appends NormaliseLineBreaks(text) to out. Parts of a text cut anywhere but
// between the CR and the LF of a CR LF, normalised one after the other, give
// the whole text normalised.
void AppendNormalisedLineBreaks(std::string_view text, std::string& out);

// True when NormaliseLineBreaks would change text (it holds a lone CR or LF).
bool HasLoneLineBreak(std::string_view text);

// In one pass: appends to starts the offset just after every CR LF of text,
// in order, and gives !HasLoneLineBreak(text). When it gives false, what it
// appended is of no use.
bool IndexCrLfBreaks(std::string_view text, std::vector<std::size_t>& starts);

// text up to its first NUL, or all of it when it holds none.
std::string_view CutAtNul(std::string_view text);

// What NormaliseLineBreaks(text) gives, measured without making it: its
// length, and the length of its longest piece between CR LF breaks.
struct TNormalisedSize {
  std::size_t Length;
  std::size_t LongestPiece;
};
TNormalisedSize NormalisedSize(std::string_view text);
// Its length alone, which costs far less for a text dense with line breaks.
std::size_t NormalisedLength(std::string_view text);

// The length of the longest piece between CR LF breaks (a lone CR or LF is
// no break here): "ab\r\nc" gives 2, "" gives 0.
std::size_t LongestPieceLength(std::string_view text);

}  // namespace tarvik
