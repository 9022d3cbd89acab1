#pragma once
// The line model of a text pane: 8-bit text with CR LF line breaks.
//
// The text splits at every CR LF; the pieces are the lines, except that an
// empty last piece is none (a final CR LF opens no further line, and an empty
// text has no lines). So "x" has one line, "x\r\n" one, "x\r\n\r\n" two (the
// second empty), and "\r\n" one empty line. A pane never holds a NUL.
//
// LineCount, CopyLineAt, ViewLineAt, AppendLine, PaneText and the update brackets never
// fail; SetPaneText raises EInvalidOperation when the pane has no room.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

// The longest part of a line that is ever read back.
inline constexpr int LineReadLimit = 4096;

// How much a pane holds: at most Text characters in all (CR LF counting as
// 2), and no line longer than Line characters.
struct TPaneCapacity {
  std::int64_t Text;
  std::int64_t Line;
};

class TTextPane {
 public:
  virtual ~TTextPane() = default;

  virtual int LineCount() const = 0;

  // Line index (0 <= index < LineCount()) without its CR LF, cut to its first
  // LineReadLimit characters, copied into buffer (which keeps its capacity).
  virtual void CopyLineAt(int index, std::string& buffer) const = 0;

  // The same line as a view: of the pane's own bytes where it holds the line
  // as bytes, else of buffer, into which it is then copied. The view is valid
  // until the pane or buffer changes.
  virtual std::string_view ViewLineAt(int index, std::string& buffer) const {
    CopyLineAt(index, buffer);
    return buffer;
  }

  std::string LineAt(int index) const {
    std::string line;
    CopyLineAt(index, line);
    return line;
  }

  // Adds s as a new last line. s is first cut at its first NUL, and each lone
  // CR or LF in it becomes CR LF, as SetPaneText does; so AppendLine("a\rb\nc")
  // adds the three lines a, b, c in every pane. Then, when the text is empty
  // or ends with CR LF, s and CR LF go at its end; otherwise CR LF and s. Text
  // already in the pane is never changed.
  // Capacity: a pane holds at most a set number of characters, and lines of at
  // most a set length (TPaneCapacity). When the text with s added would pass
  // either, nothing is added: the pane stays as it was, and AppendLine gives
  // false (it raises nothing). Every pane follows the same rule.
  // True when s was added.
  virtual bool AppendLine(std::string_view s) = 0;
  // AppendLine for an s known to hold no NUL, CR or LF, which a pane may
  // then append without looking for them.
  virtual bool AppendPlainLine(std::string_view s) { return AppendLine(s); }

  // The whole text, CR LF between lines, a final CR LF only where the text
  // ends with one.
  virtual std::string PaneText() const = 0;

  // Hands PaneText() to sink in one or more parts, in order, sparing a copy
  // of the whole text where the pane can.
  virtual void WritePaneText(const std::function<void(std::string_view)>& sink) const { sink(PaneText()); }

  // The length of PaneText(), CR LF counting as 2.
  virtual std::int64_t PaneTextLength() const { return static_cast<std::int64_t>(PaneText().size()); }

  // Replaces the whole text: line breaks normalised (NormaliseLineBreaks); left
  // untouched when the result equals the text held; else cut at its first NUL
  // and handed over. Raises EInvalidOperation "Text überschreitet
  // Memo-Kapazität" when the pane refuses it for want of room (the text or one
  // of its lines longer than the pane's capacity), the pane unchanged.
  virtual void SetPaneText(std::string_view text) = 0;
  // SetPaneText for a text the caller gives away, which may spare a copy.
  virtual void TakePaneText(std::string&& text) { SetPaneText(std::string_view(text)); }

  // Brackets a series of AppendLine calls that may then reach the display as
  // one edit. Every operation inside the brackets sees the lines appended so far.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// Holds a pane in update for the lifetime of the guard.
class TPaneUpdate {
 public:
  explicit TPaneUpdate(TTextPane& pane) : pane_(pane) { pane_.BeginUpdate(); }
  ~TPaneUpdate() { pane_.EndUpdate(); }
  TPaneUpdate(const TPaneUpdate&) = delete;
  TPaneUpdate& operator=(const TPaneUpdate&) = delete;

 private:
  TTextPane& pane_;
};

}  // namespace tarvik
