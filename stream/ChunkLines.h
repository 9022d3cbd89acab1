#pragma once
// A chunk's lines and its POI lines, as the streaming conversion holds them
// while it converts the chunk (ConvertLines): in types of their own, not in
// panes, since both sides are known to follow the pane rules already. The
// chunk is what TLineChunker gives (a pane text, each line as reading it
// back gives it), so nothing is looked for in it but its breaks; and a POI
// line made of such a line's fields holds no NUL, CR or LF, so it is added
// as it is. Against TMemoryPane on both sides, which checks the chunk and
// every POI line and indexes the POI lines: see ConvertChunk's figure.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

// The lines of a chunk.
class TChunkLines {
 public:
  // Takes over chunk's bytes (chunk is left with the room this held before):
  // a text with CR LF breaks only, no NUL, no line longer than LineReadLimit.
  void Take(std::string& chunk);
  // Hands the bytes back, with their room, into chunk, emptied.
  void GiveBack(std::string& chunk) {
    text_.swap(chunk);
    chunk.clear();
    Clear();
  }
  // Hands the bytes over as they are, and holds no line.
  std::string TakeText() {
    std::string text = std::move(text_);
    Clear();
    return text;
  }

  const std::string& Text() const { return text_; }
  int LineCount() const { return lines_; }
  // Line index, without its CR LF; buffer is never needed.
  std::string_view ViewLineAt(int index, std::string& /*buffer*/) const {
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : text_.size();
    return std::string_view(text_.data() + starts_[i], end - starts_[i]);
  }

 private:
  void Clear() {
    text_.clear();
    starts_.clear();
    lines_ = 0;
  }

  std::string text_;
  // Start of every piece between CR LF breaks, the empty last piece included.
  std::vector<std::size_t> starts_;
  int lines_ = 0;
};

// POI lines, each followed by CR LF: the chunk's part of the output, as a
// pane appended to from empty holds it.
class TPoiBlock {
 public:
  // Empties the block and makes room for bytes, keeping what it had.
  void Clear(std::size_t bytes) {
    text_.clear();
    text_.reserve(bytes);
    lines_ = 0;
  }
  // poiLine holds no NUL, CR or LF. A chunk's POI lines are far fewer bytes
  // than a pane holds, so there is always room.
  bool AppendLine(std::string_view poiLine) {
    text_.append(poiLine);
    text_.push_back('\r');  // a push_back stays inline where an append is a call
    text_.push_back('\n');
    ++lines_;
    return true;
  }

  const std::string& Text() const { return text_; }
  int LineCount() const { return lines_; }

 private:
  std::string text_;
  int lines_ = 0;
};

}  // namespace tarvik
