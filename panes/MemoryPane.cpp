#include "panes/MemoryPane.h"

#include <cstring>
#include <utility>

#include "panes/LineBreaks.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

inline std::string_view CutAtNul(std::string_view s) {
  const void* nul = std::memchr(s.data(), '\0', s.size());
  return nul ? s.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - s.data())) : s;
}

inline bool EndsWithBreak(const std::string& text) {
  return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

}  // namespace

TMemoryPane::TMemoryPane(std::size_t capacity) : capacity_(capacity) {}

int TMemoryPane::LineCount() const {
  const std::size_t pieces = pieceStarts_.size();
  const bool lastPieceEmpty = pieceStarts_.back() == text_.size();
  return static_cast<int>(lastPieceEmpty ? pieces - 1 : pieces);
}

void TMemoryPane::CopyLineAt(int index, std::string& buffer) const {
  buffer.assign(ViewLineAt(index, buffer));
}

std::string_view TMemoryPane::ViewLineAt(int index, std::string&) const {
  const std::size_t i = static_cast<std::size_t>(index);
  const std::size_t begin = pieceStarts_[i];
  const std::size_t end = i + 1 < pieceStarts_.size() ? pieceStarts_[i + 1] - 2 : text_.size();
  const std::size_t length = end - begin;
  return std::string_view(text_).substr(begin, length < LineReadLimit ? length : LineReadLimit);
}

void TMemoryPane::AppendLine(std::string_view s) {
  s = CutAtNul(s);
  const std::size_t from = text_.size();
  if (text_.empty() || EndsWithBreak(text_)) {
    text_.append(s);
    text_ += "\r\n";
    IndexFrom(from);
  } else {
    text_ += "\r\n";
    text_.append(s);
    IndexFrom(from >= 1 ? from - 1 : from);  // a CR LF may straddle the old end
  }
}

void TMemoryPane::AppendPlainLine(std::string_view s) {
  if (!text_.empty() && !EndsWithBreak(text_)) {
    AppendLine(s);
    return;
  }
  text_.append(s);
  text_.append("\r\n", 2);
  pieceStarts_.push_back(text_.size());
}

void TMemoryPane::SetPaneText(std::string_view text) {
  if (!HasLoneLineBreak(text)) {
    if (text == std::string_view(text_)) return;
    Replace(std::string(CutAtNul(text)));
    return;
  }
  TakePaneText(NormaliseLineBreaks(text));
}

void TMemoryPane::TakePaneText(std::string&& text) {
  if (HasLoneLineBreak(text)) text = NormaliseLineBreaks(text);
  if (text == text_) return;
  text.resize(CutAtNul(text).size());
  Replace(std::move(text));
}

void TMemoryPane::Replace(std::string&& text) {
  if (text.size() > capacity_) throw EInvalidOperation();
  text_ = std::move(text);
  pieceStarts_.assign(1, 0);
  IndexFrom(0);
}

// Records the start of every piece that begins after a CR LF found at or
// after pos; pieces starting at or before pos are already known.
void TMemoryPane::IndexFrom(std::size_t pos) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  while (pos < size) {
    const void* cr = std::memchr(data + pos, '\r', size - pos);
    if (!cr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    if (at + 1 < size && data[at + 1] == '\n') {
      if (pieceStarts_.back() < at + 2) pieceStarts_.push_back(at + 2);
      pos = at + 2;
    } else {
      pos = at + 1;
    }
  }
}

}  // namespace tarvik
