#pragma once
// A text pane on screen: a QPlainTextEdit (no wrapping, both scroll bars,
// editable) that is also the pane's line model.
//
// Bytes and characters map one for one through Windows-1252 (QtText.h), so
// every non-zero byte handed to SetPaneText comes back unchanged from
// PaneText. The document holds blocks; a block boundary is a CR LF of the
// pane text, so a text of k line breaks is k + 1 blocks and a text ending in
// CR LF has an empty last block, which is no line:
//   LineCount  = blocks - (last block empty ? 1 : 0)
//   length     = characterCount + blocks - 2   (each boundary 2 bytes, the
//                document's closing separator none)
// so LineCount, Records and Size come without copying the text.
//
// Lines appended inside BeginUpdate/EndUpdate wait in a byte tail and reach
// the document at the outermost EndUpdate as one insertion (one edit, one
// layout pass); every operation meanwhile sees document and tail together.
// Outside the brackets each AppendLine is such an insertion of its own. An
// insertion, like SetPaneText, empties the undo history (the legacy edit
// control could not undo a replaced text either).
//
// The document cannot hold a lone CR or LF: typed or pasted, each starts a new
// block, that is a CR LF. An appended line holding one is taken the same way.
// A typed character that Windows-1252 lacks reads back as "?".
//
// Capacity: a text longer than the capacity (default: every length fits the
// 32-bit counters and the document's positions) is refused by SetPaneText with
// EInvalidOperation, the pane unchanged; an appended line that would pass the
// capacity is dropped.

#include <QPlainTextEdit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panes/TextPane.h"

namespace tarvik {

class TMemoPane final : public QPlainTextEdit, public TTextPane {
  Q_OBJECT

 public:
  static constexpr std::int64_t kDefaultCapacity = 0x7FFFFFFE;

  explicit TMemoPane(QWidget* parent = nullptr, std::int64_t capacity = kDefaultCapacity);

  int LineCount() const override;
  void CopyLineAt(int index, std::string& buffer) const override;
  void AppendLine(std::string_view s) override;
  std::string PaneText() const override;
  std::int64_t PaneTextLength() const override;
  void SetPaneText(std::string_view text) override;
  void BeginUpdate() override;
  void EndUpdate() override;

 private:
  int BlockCount() const;
  bool LastBlockEmpty() const;
  std::int64_t DocumentTextLength() const;
  std::string DocumentText() const;
  void Flush();

  std::int64_t capacity_;
  int updateDepth_ = 0;
  // Text appended after the document's text and not yet inserted, and the
  // offset in it just after each of its CR LFs (where a new block starts).
  std::string tail_;
  std::vector<std::size_t> tailBlockStarts_;
};

}  // namespace tarvik
