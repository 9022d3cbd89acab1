#pragma once
// The pane text rules, written once for every pane: cutting at NUL, line-break
// normalisation, the append rule, the line index over the pieces between CR LF
// breaks, the capacity, and the batching of appends inside an update. A pane
// derives from TStoredPane and supplies only its store: where the bytes live
// (a string for the in-memory pane, an editor's document for the screen pane).
//
// The store holds a pane text as it is after the rules: CR LF breaks only (no
// lone CR or LF) and no NUL. Its pieces are the parts between CR LF breaks, so
// a store of k breaks has k + 1 pieces and the last one is empty exactly when
// the store is empty or ends with CR LF.
//
// Appends inside BeginUpdate/EndUpdate may wait in a tail of bytes (when the
// store asks for it, HoldsAppends) and reach the store at the outermost
// EndUpdate as one StoreAppend; every operation meanwhile sees store and tail
// together, so a pane behaves the same whether or not it holds appends back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panes/TextPane.h"

namespace tarvik {

class TStoredPane : public TTextPane {
 public:
  explicit TStoredPane(TPaneCapacity capacity) : capacity_(capacity) {}

  int LineCount() const final;
  void CopyLineAt(int index, std::string& buffer) const final;
  std::string_view ViewLineAt(int index, std::string& buffer) const final;
  bool AppendLine(std::string_view s) final;
  bool AppendPlainLine(std::string_view s) final;
  std::string PaneText() const final;
  void WritePaneText(const std::function<void(std::string_view)>& sink) const final;
  std::int64_t PaneTextLength() const final;
  void SetPaneText(std::string_view text) final;
  void TakePaneText(std::string&& text) final;
  void BeginUpdate() final;
  void EndUpdate() final;

  const TPaneCapacity& Capacity() const { return capacity_; }

 protected:
  // The store. Lengths and limits count pane characters (bytes of the pane
  // text), whatever the store keeps inside.
  virtual std::int64_t StoredLength() const = 0;
  virtual int StoredPieces() const = 0;
  virtual bool StoredLastPieceEmpty() const = 0;
  // Appends to out at most limit characters from the start of piece index.
  virtual void AppendStoredPiece(int index, std::size_t limit, std::string& out) const = 0;
  // Piece index cut to limit characters: a view of the store's own bytes
  // where it keeps them as pane bytes, else copied into buffer.
  virtual std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const {
    buffer.clear();
    AppendStoredPiece(index, limit, buffer);
    return buffer;
  }
  virtual std::string StoredText() const = 0;
  // Hands StoredText() to sink in one or more parts, in order.
  virtual void StoredTextTo(const std::function<void(std::string_view)>& sink) const { sink(StoredText()); }
  // Whether the store holds exactly text (same length known to match).
  virtual bool StoredTextEquals(std::string_view text) const { return StoredText() == text; }
  // Replaces the store by text, which follows the rules and fits.
  virtual void Store(std::string&& text) = 0;
  // Stores text as Store does when it holds no lone CR or LF (it has no NUL
  // and fits), taking it; else gives false and leaves text and the store as
  // they were. A store that indexes its text may find both in one pass.
  virtual bool StoreIfNoLoneBreak(std::string& text);
  // Replaces the store by NormaliseLineBreaks(text), of the given length,
  // which then follows the rules and fits. A store may normalise part by part
  // as it takes the text, never holding the whole normalised text beside it.
  virtual void StoreNormalised(std::string&& text, std::size_t length);
  // Adds first and then second (which together follow the rules and fit) at
  // the end of the store.
  virtual void StoreAppend(std::string_view first, std::string_view second) = 0;
  // Adds line and CR LF at the end of a store that is empty or ends with CR
  // LF; line holds no NUL, CR or LF and fits.
  virtual void StorePlainLine(std::string_view line) { StoreAppend(line, "\r\n"); }
  // True when appends inside an update should wait for its end.
  virtual bool HoldsAppends() const { return false; }
  // Told when the outermost update begins and ends (after the tail is stored).
  virtual void UpdateBegun() {}
  virtual void UpdateEnded() {}

 private:
  bool EndsWithBreakOrEmpty() const;
  void Replace(std::string&& text, bool heldNul);
  void FlushTail();

  TPaneCapacity capacity_;
  int updateDepth_ = 0;
  // Bytes appended after the store and not yet in it, and the offset in the
  // tail just after each of its CR LFs (where a new piece starts).
  std::string tail_;
  std::vector<std::size_t> tailPieceStarts_;
};

}  // namespace tarvik
