#include "panes/LineBreaks.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

// Finds the CR and LF bytes of a text in order. Each byte kind is searched
// with memchr only once its last found position has been passed, so a whole
// scan costs one pass per kind.
class TBreakScanner {
 public:
  explicit TBreakScanner(std::string_view text) : text_(text) {}

  // The position of the first CR or LF at or after pos, or the text's size.
  std::size_t Next(std::size_t pos) {
    if (nextCr_ < pos || nextCr_ == kUnknown) nextCr_ = Find('\r', pos);
    if (nextLf_ < pos || nextLf_ == kUnknown) nextLf_ = Find('\n', pos);
    return nextCr_ < nextLf_ ? nextCr_ : nextLf_;
  }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  std::size_t Find(char c, std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    const void* hit = std::memchr(text_.data() + pos, c, text_.size() - pos);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
  }

  std::string_view text_;
  std::size_t nextCr_ = kUnknown;
  std::size_t nextLf_ = kUnknown;
};

}  // namespace

// A text holds no lone break exactly when every LF has a CR just before it
// and every CR an LF just after it: when the CR positions, moved on by one,
// are the LF positions. Compared 16 bytes at a time as bit masks (SSE2), a
// CR in a block's last byte carried over to the next block's first.
bool HasLoneLineBreak(std::string_view text) {
  const char* const s = text.data();
  const std::size_t size = text.size();
  unsigned carry = 0;  // the byte before is a CR
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    if ((((cr << 1) | carry) & 0xFFFFu) != lf) return true;
    carry = cr >> 15;
  }
  for (; i < size; ++i) {
    const bool lf = s[i] == '\n';
    if (lf != (carry != 0)) return true;
    carry = s[i] == '\r';
  }
  return carry != 0;  // a CR as the last byte
}

namespace {

// The number of lone CR and lone LF bytes: what normalising adds, one byte each.
std::size_t LoneLineBreakCount(std::string_view text) {
  std::size_t count = 0;
  TBreakScanner scanner(text);
  std::size_t pos = scanner.Next(0);
  while (pos < text.size()) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
      pos = scanner.Next(pos + 2);
    } else {
      ++count;
      pos = scanner.Next(pos + 1);
    }
  }
  return count;
}

}  // namespace

// Every CR and every LF ends a piece once normalised: a CR LF as one break,
// each lone one as a break of its own.
TNormalisedSize NormalisedSize(std::string_view text) {
  TNormalisedSize size{text.size(), 0};
  TBreakScanner scanner(text);
  std::size_t begin = 0;
  std::size_t pos = scanner.Next(0);
  while (pos < text.size()) {
    size.LongestPiece = std::max(size.LongestPiece, pos - begin);
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
      begin = pos + 2;
    } else {
      ++size.Length;
      begin = pos + 1;
    }
    pos = scanner.Next(begin);
  }
  size.LongestPiece = std::max(size.LongestPiece, text.size() - begin);
  return size;
}

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  // The exact length, so that the text is built in one block: a growing one
  // would hold the old and the new block at once, three times the text.
  out.reserve(text.size() + LoneLineBreakCount(text));
  TBreakScanner scanner(text);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = scanner.Next(pos);
    out.append(text.data() + pos, at - pos);
    if (at == text.size()) break;
    out += "\r\n";
    pos = (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? at + 2 : at + 1;
  }
  return out;
}

std::string_view CutAtNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())) : text;
}

std::size_t LongestPieceLength(std::string_view text) {
  std::size_t longest = 0;
  std::size_t begin = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* cr = std::memchr(text.data() + pos, '\r', text.size() - pos);
    if (!cr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
    if (at + 1 < text.size() && text[at + 1] == '\n') {
      longest = std::max(longest, at - begin);
      begin = at + 2;
      pos = at + 2;
    } else {
      pos = at + 1;
    }
  }
  return std::max(longest, text.size() - begin);
}

}  // namespace tarvik
