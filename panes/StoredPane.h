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
// A pane that holds appends (HoldAppends) keeps the appends inside
// BeginUpdate/EndUpdate in a tail of bytes, which reaches the store at the
// outermost EndUpdate as one StoreAppend; every operation meanwhile sees store
// and tail together, so a pane behaves the same whether or not it holds
// appends back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panes/TextPane.h"

namespace tarvik {

class TStoredPane : public TTextPane {
 public:
  enum TAppends { AppendsToStore, HoldAppends };

  explicit TStoredPane(TPaneCapacity capacity, TAppends appends = AppendsToStore)
      : capacity_(capacity), holdsAppends_(appends == HoldAppends) {}

  int LineCount() const final;
  std::string LineAt(int index) const final;
  bool AppendLine(std::string_view s) final;
  void WritePaneText(const std::function<void(std::string_view)>& sink) const final;
  void SetPaneText(std::string_view text) final;
  void BeginUpdate() final;
  void EndUpdate() final;

  const TPaneCapacity& Capacity() const { return capacity_; }

 protected:
  // The store. Lengths and limits count pane characters (bytes of the pane
  // text), whatever the store keeps inside.
  virtual std::int64_t StoredLength() const = 0;
  virtual int StoredPieces() const = 0;
  virtual bool StoredLastPieceEmpty() const = 0;
  // At most limit characters from the start of piece index: a view of the
  // store's own bytes where it keeps them as pane bytes, else of buffer, into
  // which they are then copied.
  virtual std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const = 0;
  // Hands the stored text to sink in one or more parts, in order.
  virtual void StoredTextTo(const std::function<void(std::string_view)>& sink) const = 0;
  // Replaces the store by NormaliseLineBreaks(text), which is length
  // characters long, follows the rules and fits: text itself when its length
  // is length (it holds no lone break then). A store may normalise part by
  // part as it takes the text, never holding the whole normalised text
  // beside it: Read of a million lines with LF breaks into the window's
  // editor, normalised whole first, takes 27 % longer (311.1 against 245.7
  // ms, medians side by side).
  virtual void Store(std::string_view text, std::size_t length) = 0;
  // Adds first and then second (which together follow the rules and fit) at
  // the end of the store.
  virtual void StoreAppend(std::string_view first, std::string_view second) = 0;
  // Told when the outermost update begins and ends (after the tail is stored).
  virtual void UpdateBegun() {}
  virtual void UpdateEnded() {}

 private:
  std::int64_t Length() const { return StoredLength() + static_cast<std::int64_t>(tail_.size()); }
  // Line index as LineAt gives it: a view of the store's or the tail's bytes,
  // or of buffer, into which the line is then copied.
  std::string_view ViewLine(int index, std::string& buffer) const;
  bool EndsWithBreakOrEmpty() const;
  bool StoredTextEquals(std::string_view text) const;
  bool Append(std::string_view s);
  void FlushTail();

  TPaneCapacity capacity_;
  bool holdsAppends_;
  int updateDepth_ = 0;
  // Bytes appended after the store and not yet in it, and the offset in the
  // tail just after each of its CR LFs (where a new piece starts).
  std::string tail_;
  std::vector<std::size_t> tailPieceStarts_;
};

}  // namespace tarvik
