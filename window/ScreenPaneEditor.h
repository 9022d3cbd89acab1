#pragma once
// The editor widget of a screen pane: an editor component that keeps the
// pane's text as its document and lays out only the lines in view. The pane
// (TScreenPane) holds it and reads and changes its text through the document
// functions below; the window lays it out.
//
// The editor is plain as the legacy memo: editable, no wrapping, both scroll
// bars, no margins or line numbers, the window's font in the palette's text
// colour on its base colour (black on white in a light palette, whatever a
// dark or high-contrast one gives), followed when the palette changes. Enter
// inserts CR LF, Tab leaves the editor, and the context menu offers undo,
// redo and the clipboard. Replacing the text and appending to it empty the
// undo history (the legacy edit control could not undo them either).
//
// Text: the document holds the UTF-8 form of the pane's Windows-1252 bytes,
// so each byte shows as its own character (0x80 as the euro sign) and every
// non-zero byte comes back unchanged. A drag of URLs is text to the editor
// (its text, else the URLs), as the component would otherwise take them as
// files dropped and insert nothing; the window takes drags of local files
// before an editor sees them (FileDrops.h). Whatever the user types, pastes
// or drops is taken as the pane would hold it before it reaches the document
// (key and input-method text, clipboard and drop data): cut at a NUL, a
// character that Windows-1252 lacks as "?", a lone CR or LF as CR LF
// (AcceptedDocumentText). So the document holds only CR LF breaks, its lines
// are the pane's pieces, and the editor shows exactly the bytes the pane
// holds.

#include <Qsci/qsciscintillabase.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

class TScreenPaneEditor final : public QsciScintillaBase {
  Q_OBJECT

 public:
  explicit TScreenPaneEditor(QWidget* parent = nullptr);
  ~TScreenPaneEditor() override;

  // The document as the pane's text: characters of Windows-1252, one a byte,
  // CR LF breaks only. Pieces are the parts between CR LF breaks, which are
  // the component's lines.
  std::int64_t TextLength() const;
  int PieceCount() const;
  // Whether the text is empty or ends with CR LF (its last piece is empty).
  bool EndsWithBreakOrEmpty() const;
  // Appends to out at most limit characters from the start of piece index.
  void AppendPiece(int index, std::size_t limit, std::string& out) const;
  // Hands the text to sink: a plain ASCII document as it is, in one part;
  // any other in parts of about a MiB of characters.
  void TextTo(const std::function<void(std::string_view)>& sink) const;
  // Replaces the text by NormaliseLineBreaks(text), which is length
  // characters long (text itself when its length is length): the caret at
  // the start, the undo history empty.
  void ReplaceText(std::string_view text, std::size_t length);
  // Adds first and then second (CR LF breaks only) at the end: the caret
  // after them, the undo history empty.
  void AppendText(std::string_view first, std::string_view second);

  // The document's bytes (UTF-8), for tests and tools.
  long DocumentLength() const;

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
