#pragma once
// The line model of a text pane: 8-bit text with CR LF line breaks.
//
// The text splits at every CR LF; the pieces are the lines, except that an
// empty last piece is none (a final CR LF opens no further line, and an empty
// text has no lines). So "x" has one line, "x\r\n" one, "x\r\n\r\n" two (the
// second empty), and "\r\n" one empty line. A pane never holds a NUL.
//
// LineCount, AppendLine, WritePaneText and the update brackets never fail
// (LineAt raises only what making its string raises); SetPaneText raises
// EInvalidOperation when the pane has no room.
//
// Beside the operations a pane must have, the interface holds the one faster
// form that the window's steps measurably need, with its figure: the text
// handed out in parts. PaneText is its plain form.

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
  // LineReadLimit characters. Convert, Export and tarvik-convert read their
  // lines from the streaming conversion's chunks, not from here; a view of
  // the pane's bytes instead of a string a line gained 4 % on a pass over a
  // whole 1,000,000-line pane (tarvik-convert -j 1 --waypoints when its first
  // pass read a pane: 567.1 against 591.0 ms, medians of 3 sessions of 10
  // runs), so the plain form is the only one.
  virtual std::string LineAt(int index) const = 0;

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

  // Hands the whole text (PaneText) to sink in one or more parts, in order.
  // Write of a million lines in the window hands the output pane's text to
  // the file so, part by part from the editor's document: with a whole copy
  // first (PaneText) it takes 83 % longer (175.0 against 95.8 ms, medians
  // side by side).
  virtual void WritePaneText(const std::function<void(std::string_view)>& sink) const = 0;

  // The whole text, CR LF between lines, a final CR LF only where the text
  // ends with one. Its length is the Size of a conversion.
  std::string PaneText() const {
    std::string text;
    WritePaneText([&text](std::string_view part) { text.append(part); });
    return text;
  }

  // The length of PaneText, without a copy of it: the Size of a conversion.
  std::int64_t PaneTextLength() const {
    std::int64_t length = 0;
    WritePaneText([&length](std::string_view part) { length += static_cast<std::int64_t>(part.size()); });
    return length;
  }

  // Replaces the whole text: line breaks normalised (NormaliseLineBreaks); left
  // untouched when the result equals the text held; else cut at its first NUL
  // and handed over. Raises EInvalidOperation "Text überschreitet
  // Memo-Kapazität" when the pane refuses it for want of room (the text or one
  // of its lines longer than the pane's capacity), the pane unchanged.
  virtual void SetPaneText(std::string_view text) = 0;

  // Brackets a series of AppendLine calls that then reach the display as one
  // edit, with the display not redrawn meanwhile (Read holds a pane in update
  // as it replaces the text). Every operation inside the brackets sees the
  // lines appended so far.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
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
