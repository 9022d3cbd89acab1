#pragma once
// A text pane on screen: an editor component that keeps its text as bytes and
// lays out only the lines in view, and that is also the pane's line model
// under the rules shared by every pane (TStoredPane).
//
// The pane is plain as the legacy memo: editable, no wrapping, both scroll
// bars, no margins or line numbers, the window's font in the palette's text
// colour on its base colour (black on white in a light palette, whatever a
// dark or high-contrast one gives), followed when the palette changes. Enter
// inserts CR LF, Tab leaves the pane, and the context menu offers undo, redo
// and the clipboard. Replacing the text and appending a run's lines empty the undo
// history (the legacy edit control could not undo them either).
//
// Text: the document holds the UTF-8 form of the pane's Windows-1252 bytes,
// so each byte shows as its own character (0x80 as the euro sign) and every
// non-zero byte comes back unchanged. A drag of URLs is text to the pane (its
// text, else the URLs), as the component would otherwise take them as files
// dropped and insert nothing; the window takes drags of local files before a
// pane sees them (FileDrops.h). Whatever the user types, pastes or drops
// is taken as the pane would hold it before it reaches the document (key and
// input-method text, clipboard and drop data): cut at a NUL, a character that
// Windows-1252 lacks as "?", a lone CR or LF as CR LF (AcceptedDocumentText). So the document holds only CR LF breaks, its lines
// are the pane's pieces, and the pane shows exactly the bytes it holds.
//
// Appends inside an update wait and reach the document as one insertion at
// the outermost EndUpdate; the pane is not redrawn meanwhile. Convert of a
// million lines appends each POI line so: straight into the document, one
// insertion a line, it takes over 200 times as long.
//
// Capacity: by default the 32-bit figures, and lines of at most
// kDefaultLineCapacity characters: the component lays out a whole line when it
// shows any of it, so a longer line would cost far more memory and time than
// the text itself.

#include <Qsci/qsciscintillabase.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

  // The document's bytes (UTF-8), for tests and tools, and the pane
  // characters they hold.
  long DocumentLength() const;
  std::int64_t TextLength() const { return StoredLength(); }

  // Document positions (bytes of its UTF-8) and pane characters: the number
  // of characters before a position (at the start of a character), and the
  // position of the character at an offset (the document's length for the
  // offset just past the last character). Quick near the position asked last
  // and where the text is plain ASCII; at most one pass over the text.
  long CharacterOffset(long position) const;
  long DocumentPosition(long offset) const;

  // The document's bytes from position on, length of them (within the document).
  std::string_view DocumentRange(long position, long length) const;

 protected:
  std::int64_t StoredLength() const override;
  int StoredPieces() const override;
  bool StoredLastPieceEmpty() const override;
  std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const override;
  void StoredTextTo(const std::function<void(std::string_view)>& sink) const override;
  void Store(std::string_view text, std::size_t length) override;
  void StoreAppend(std::string_view first, std::string_view second) override;
  void UpdateBegun() override;
  void UpdateEnded() override;

  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DocumentModified(int position, int modificationType, int length);
  void UserInterfaceUpdated();
  void ApplyLook();
  void ClearDocument();
  void InsertInParts(std::string_view text, std::size_t length);
  void CountInsertion() const;

  // Characters the document holds in continuation bytes of UTF-8 forms: its
  // length less this is the pane text's length. The user's last insertion is
  // told before it is made (the component would copy the inserted text to
  // tell it after), so it is counted once it is in the document: at the next
  // change or question.
  mutable std::int64_t continuationBytes_ = 0;
  mutable long insertedAt_ = -1;
  mutable long insertedLength_ = 0;
  // Changes of the document, and the offset found last with the count of
  // changes it is valid for.
  std::uint64_t changes_ = 0;
  mutable std::uint64_t offsetChanges_ = ~std::uint64_t{0};
  mutable long offsetPosition_ = 0;
  mutable long offsetFound_ = 0;
  // The caret's offset as last told to assistive tools.
  long toldCaret_ = -1;
};

}  // namespace tarvik
