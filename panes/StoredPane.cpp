#include "panes/StoredPane.h"

#include "panes/LineBreaks.h"
#include "platform/Exceptions.h"

namespace tarvik {

namespace {

// Appends to line, which holds the start of a line as read, what of piece
// (the line's next characters) reading it back gives.
void AppendAsRead(std::string& line, std::string_view piece) {
  line.append(piece.substr(0, LengthAsRead(line.size() + piece.size()) - line.size()));
}

}  // namespace

bool TStoredPane::EndsWithBreakOrEmpty() const {
  return tail_.empty() ? StoredLastPieceEmpty() : !tailPieceStarts_.empty() && tailPieceStarts_.back() == tail_.size();
}

int TStoredPane::LineCount() const {
  const int pieces = StoredPieces() + static_cast<int>(tailPieceStarts_.size());
  return EndsWithBreakOrEmpty() ? pieces - 1 : pieces;
}

std::string_view TStoredPane::ViewLine(int index, std::string& buffer) const {
  const int lastStored = StoredPieces() - 1;
  if (index < lastStored || (index == lastStored && tail_.empty()))
    return ViewStoredPiece(index, LineReadLimit, buffer);
  if (index == lastStored) {
    // The last stored piece goes on with the tail up to the tail's first CR LF.
    const std::string_view start = ViewStoredPiece(index, LineReadLimit, buffer);
    if (start.data() != buffer.data()) buffer.assign(start.data(), start.size());
    buffer.resize(start.size());
    const std::size_t end = tailPieceStarts_.empty() ? tail_.size() : tailPieceStarts_.front() - 2;
    AppendAsRead(buffer, std::string_view(tail_).substr(0, end));
    return buffer;
  }
  const std::size_t k = static_cast<std::size_t>(index - StoredPieces());
  const std::size_t begin = tailPieceStarts_[k];
  const std::size_t end = k + 1 < tailPieceStarts_.size() ? tailPieceStarts_[k + 1] - 2 : tail_.size();
  return std::string_view(tail_).substr(begin, LengthAsRead(end - begin));
}

std::string TStoredPane::LineAt(int index) const {
  std::string buffer;
  const std::string_view line = ViewLine(index, buffer);
  if (line.data() == buffer.data()) {
    buffer.resize(line.size());
    return buffer;
  }
  return std::string(line);
}

bool TStoredPane::AppendLine(std::string_view s) {
  s = CutAtNul(s);
  if (!HasLoneLineBreak(s)) return Append(s);
  const std::string normalised = NormaliseLineBreaks(s);
  return Append(normalised);
}

// s follows the rules.
bool TStoredPane::Append(std::string_view s) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (Length() + size + 2 > capacity_.Text) return false;
  if (size > capacity_.Line && static_cast<std::int64_t>(LongestPieceLength(s)) > capacity_.Line) return false;
  const bool endsWithBreak = EndsWithBreakOrEmpty();
  const std::string_view first = endsWithBreak ? s : std::string_view("\r\n");
  const std::string_view second = endsWithBreak ? std::string_view("\r\n") : s;
  if (tail_.empty() && (updateDepth_ == 0 || !holdsAppends_)) {
    StoreAppend(first, second);
    return true;
  }
  const std::size_t from = tail_.size();
  tail_.append(first);
  tail_.append(second);
  for (std::size_t at = tail_.find("\r\n", from); at != std::string::npos; at = tail_.find("\r\n", at + 2))
    tailPieceStarts_.push_back(at + 2);
  return true;
}

void TStoredPane::WritePaneText(const std::function<void(std::string_view)>& sink) const {
  StoredTextTo(sink);
  if (!tail_.empty()) sink(tail_);
}

bool TStoredPane::StoredTextEquals(std::string_view text) const {
  bool equal = true;
  std::size_t at = 0;
  StoredTextTo([&](std::string_view part) {
    equal = equal && text.substr(at, part.size()) == part;
    at += part.size();
  });
  return equal && at == text.size();
}

// Cutting at the first NUL before normalising gives what normalising first
// and cutting after would: a NUL is no line break, and a CR just before it is
// lone either way. The text is measured before anything changes: normalising
// only lengthens a text, and never a piece (a piece of the text's own length
// or less is within the line capacity without a look at its breaks).
void TStoredPane::SetPaneText(std::string_view text) {
  const std::string_view kept = CutAtNul(text);
  const bool lone = HasLoneLineBreak(kept);
  TNormalisedSize size{kept.size(), kept.size()};
  if (lone) size = NormalisedSize(kept);
  if (static_cast<std::int64_t>(size.Length) > capacity_.Text) throw EInvalidOperation();
  if (static_cast<std::int64_t>(size.LongestPiece) > capacity_.Line && !lone)
    size.LongestPiece = LongestPieceLength(kept);
  if (static_cast<std::int64_t>(size.LongestPiece) > capacity_.Line) throw EInvalidOperation();
  FlushTail();
  // A text that held a NUL is never equal to a pane's text, which holds none.
  if (kept.size() == text.size() && static_cast<std::int64_t>(size.Length) == StoredLength() &&
      (lone ? StoredTextEquals(NormaliseLineBreaks(kept)) : StoredTextEquals(kept)))
    return;
  Store(kept, size.Length);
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
