#pragma once
// A text pane on screen: an editor component that keeps its text as bytes and
// lays out only the lines in view, and that is also the pane's line model
// under the rules shared by every pane (TStoredPane).
//
// The pane is plain as the legacy memo: editable, no wrapping, both scroll
// bars, no margins or line numbers, the window's font on white. Enter inserts
// CR LF, Tab leaves the pane, and the context menu offers undo, redo and the
// clipboard. Replacing the text and appending a run's lines empty the undo
// history (the legacy edit control could not undo them either).
//
// Text: the document holds the UTF-8 form of the pane's Windows-1252 bytes,
// so each byte shows as its own character (0x80 as the euro sign) and every
// non-zero byte comes back unchanged. Whatever the user types, pastes or drops
// is taken as the pane would hold it before it reaches the document (key and
// input-method text, clipboard and drop data): cut at a NUL, a character that
// Windows-1252 lacks as "?", a lone CR or LF as CR LF (AcceptedDocumentText). So the document holds only CR LF breaks, its lines
// are the pane's pieces, and the pane shows exactly the bytes it holds.
//
// Appends inside an update wait and reach the document as one insertion at
// the outermost EndUpdate; the pane is not redrawn meanwhile.
//
// Capacity: by default the 32-bit figures, and lines of at most
// kDefaultLineCapacity characters: the component lays out a whole line when it
// shows any of it, so a longer line would cost far more memory and time than
// the text itself.

#include <Qsci/qsciscintillabase.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panes/StoredPane.h"

namespace tarvik {

class TScreenPane final : public QsciScintillaBase, public TStoredPane {
  Q_OBJECT

 public:
  static constexpr std::int64_t kDefaultTextCapacity = 0x7FFFFFFE;
  static constexpr std::int64_t kDefaultLineCapacity = 16 * 1024 * 1024;

  explicit TScreenPane(QWidget* parent = nullptr,
                       TPaneCapacity capacity = {kDefaultTextCapacity, kDefaultLineCapacity});
  ~TScreenPane() override;

  // The document's bytes (UTF-8), for tests and tools.
  long DocumentLength() const;

 protected:
  std::int64_t StoredLength() const override;
  int StoredPieces() const override;
  bool StoredLastPieceEmpty() const override;
  void AppendStoredPiece(int index, std::size_t limit, std::string& out) const override;
  std::string StoredText() const override;
  void Store(std::string&& text) override;
  void StoreAppend(std::string_view first, std::string_view second) override;
  bool HoldsAppends() const override { return true; }
  void UpdateBegun() override;
  void UpdateEnded() override;

  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
  void changeEvent(QEvent* event) override;

 private:
  void DocumentModified(int position, int modificationType, const char* text, int length);
  void AcceptInsertions();
  void ApplyLook();
  void InsertInternally(std::string_view utf8);
  std::string_view Range(long position, long length) const;

  // Characters the document holds in continuation bytes of UTF-8 forms: its
  // length less this is the pane text's length.
  std::int64_t continuationBytes_ = 0;
  // Insertions not in their accepted form, waiting to be replaced by it.
  struct TInsertion {
    long position;
    std::string text;
  };
  std::vector<TInsertion> unaccepted_;
};

}  // namespace tarvik
