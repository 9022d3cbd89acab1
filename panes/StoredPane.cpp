#include "panes/StoredPane.h"

#include <algorithm>
#include <utility>

#include "panes/LineBreaks.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

void AppendCut(std::string& buffer, std::string_view piece) {
  const std::size_t room = LineReadLimit - std::min<std::size_t>(buffer.size(), LineReadLimit);
  buffer.append(piece.substr(0, std::min(piece.size(), room)));
}

}  // namespace

bool TStoredPane::EndsWithBreakOrEmpty() const {
  return tail_.empty() ? StoredLastPieceEmpty() : tailPieceStarts_.size() > 0 && tailPieceStarts_.back() == tail_.size();
}

int TStoredPane::LineCount() const {
  const int pieces = StoredPieces() + static_cast<int>(tailPieceStarts_.size());
  return EndsWithBreakOrEmpty() ? pieces - 1 : pieces;
}

void TStoredPane::CopyLineAt(int index, std::string& buffer) const {
  buffer.clear();
  const int lastStored = StoredPieces() - 1;
  if (index <= lastStored) {
    AppendStoredPiece(index, LineReadLimit, buffer);
    if (index < lastStored) return;
    // The last stored piece goes on with the tail up to the tail's first CR LF.
    const std::size_t end = tailPieceStarts_.empty() ? tail_.size() : tailPieceStarts_.front() - 2;
    AppendCut(buffer, std::string_view(tail_).substr(0, end));
    return;
  }
  const std::size_t k = static_cast<std::size_t>(index - StoredPieces());
  const std::size_t begin = tailPieceStarts_[k];
  const std::size_t end = k + 1 < tailPieceStarts_.size() ? tailPieceStarts_[k + 1] - 2 : tail_.size();
  AppendCut(buffer, std::string_view(tail_).substr(begin, end - begin));
}

std::string_view TStoredPane::ViewLineAt(int index, std::string& buffer) const {
  if (index < StoredPieces() - 1 || (index == StoredPieces() - 1 && tail_.empty()))
    return ViewStoredPiece(index, LineReadLimit, buffer);
  CopyLineAt(index, buffer);
  return buffer;
}

// AppendLine's rules for an s without NUL, CR or LF, so without its scans.
bool TStoredPane::AppendPlainLine(std::string_view s) {
  if (static_cast<std::int64_t>(s.size()) > capacity_.Line || !EndsWithBreakOrEmpty()) return AppendLine(s);
  if (PaneTextLength() + static_cast<std::int64_t>(s.size()) + 2 > capacity_.Text) return false;
  if (tail_.empty() && (updateDepth_ == 0 || !HoldsAppends())) {
    StorePlainLine(s);
    return true;
  }
  tail_.append(s);
  tail_.append("\r\n", 2);
  tailPieceStarts_.push_back(tail_.size());
  return true;
}

bool TStoredPane::AppendLine(std::string_view s) {
  s = CutAtNul(s);
  std::string normalised;
  if (HasLoneLineBreak(s)) {
    normalised = NormaliseLineBreaks(s);
    s = normalised;
  }
  if (PaneTextLength() + static_cast<std::int64_t>(s.size()) + 2 > capacity_.Text) return false;
  if (static_cast<std::int64_t>(s.size()) > capacity_.Line &&
      static_cast<std::int64_t>(LongestPieceLength(s)) > capacity_.Line)
    return false;
  const bool endsWithBreak = EndsWithBreakOrEmpty();
  const std::string_view first = endsWithBreak ? s : std::string_view("\r\n");
  const std::string_view second = endsWithBreak ? std::string_view("\r\n") : s;
  if (tail_.empty() && (updateDepth_ == 0 || !HoldsAppends())) {
    StoreAppend(first, second);
    return true;
  }
  const std::size_t from = tail_.empty() ? 0 : tail_.size() - 1;  // a CR LF may straddle the old end
  tail_.append(first);
  tail_.append(second);
  for (std::size_t at = tail_.find("\r\n", from); at != std::string::npos; at = tail_.find("\r\n", at + 2))
    tailPieceStarts_.push_back(at + 2);
  return true;
}

std::string TStoredPane::PaneText() const {
  if (tail_.empty()) return StoredText();
  return StoredText() + tail_;
}

void TStoredPane::WritePaneText(const std::function<void(std::string_view)>& sink) const {
  StoredTextTo(sink);
  if (!tail_.empty()) sink(tail_);
}

std::int64_t TStoredPane::PaneTextLength() const {
  return StoredLength() + static_cast<std::int64_t>(tail_.size());
}

void TStoredPane::SetPaneText(std::string_view text) {
  const std::string_view kept = CutAtNul(text);
  if (static_cast<std::int64_t>(kept.size()) > capacity_.Text) throw EInvalidOperation();
  Replace(std::string(kept), kept.size() < text.size());
}

void TStoredPane::TakePaneText(std::string&& text) {
  const std::size_t kept = CutAtNul(text).size();
  const bool heldNul = kept < text.size();
  if (static_cast<std::int64_t>(kept) > capacity_.Text) throw EInvalidOperation();
  text.resize(kept);
  Replace(std::move(text), heldNul);
}

void TStoredPane::StoreNormalised(std::string&& text, std::size_t) { Store(NormaliseLineBreaks(text)); }

bool TStoredPane::StoreIfNoLoneBreak(std::string& text) {
  if (HasLoneLineBreak(text)) return false;
  Store(std::move(text));
  return true;
}

// Cutting at the first NUL before normalising gives what normalising first
// and cutting after would: a NUL is no line break, and a CR just before it is
// lone either way. Normalising only lengthens a text, so a text that is too
// long once cut is refused before it is normalised; so is one that is too
// long only once normalised, measured without making it (a text of lone line
// breaks doubles).
void TStoredPane::Replace(std::string&& text, bool heldNul) {
  FlushTail();
  // The usual text, within both limits and with CR LF breaks only, is checked
  // and stored at once; a text equal to the store's (which then has no lone
  // break either) changes nothing.
  bool lone;
  const auto size = static_cast<std::int64_t>(text.size());
  if (size <= capacity_.Text && size <= capacity_.Line) {
    if (!heldNul && size == StoredLength() && StoredTextEquals(text)) return;
    if (StoreIfNoLoneBreak(text)) return;
    lone = true;
  } else {
    lone = HasLoneLineBreak(text);
  }
  const std::size_t length = lone ? NormalisedLength(text) : text.size();
  if (static_cast<std::int64_t>(length) > capacity_.Text) throw EInvalidOperation();
  if (static_cast<std::int64_t>(length) > capacity_.Line &&
      static_cast<std::int64_t>(lone ? NormalisedSize(text).LongestPiece : LongestPieceLength(text)) > capacity_.Line)
    throw EInvalidOperation();
  // A text that held a NUL is never equal to a pane's text, which holds none.
  const bool mayEqual = !heldNul && static_cast<std::int64_t>(length) == StoredLength();
  if (mayEqual && lone) {
    text = NormaliseLineBreaks(text);
    lone = false;
  }
  if (mayEqual && StoredTextEquals(text)) return;
  if (lone)
    StoreNormalised(std::move(text), length);
  else
    Store(std::move(text));
}

void TStoredPane::BeginUpdate() {
  if (updateDepth_++ == 0) UpdateBegun();
}

void TStoredPane::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  FlushTail();
  UpdateEnded();
}

void TStoredPane::FlushTail() {
  if (tail_.empty()) return;
  StoreAppend(tail_, {});
  // The tail of a whole run can be as large as the run's output.
  std::string().swap(tail_);
  std::vector<std::size_t>().swap(tailPieceStarts_);
}

}  // namespace tarvik
