#include "window/ScreenPaneEditor.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

#include "panes/LineBreaks.h"
#include "platform/Windows1252.h"
#include "window/QtText.h"
#include "window/ScreenPaneAccessible.h"

namespace tarvik {

namespace {

// The size of the parts in which text goes into and out of the document.
constexpr std::size_t kPartSize = 1 << 20;
// The room left after a text put into the document.
constexpr std::size_t kRoomAfterText = 64 << 10;

// The editor's own commands that the legacy memo does not have and that would
// change the text behind the user's back: duplicate, cut, delete, copy and
// transpose a line, change case, and overtype.
struct TKey {  // as the component's key messages take them
  unsigned long key;
  unsigned long modifiers;
};
constexpr TKey kRemovedKeys[] = {
    {'D', QsciScintillaBase::SCMOD_CTRL},
    {'L', QsciScintillaBase::SCMOD_CTRL},
    {'L', QsciScintillaBase::SCMOD_CTRL | QsciScintillaBase::SCMOD_SHIFT},
    {'T', QsciScintillaBase::SCMOD_CTRL},
    {'T', QsciScintillaBase::SCMOD_CTRL | QsciScintillaBase::SCMOD_SHIFT},
    {'U', QsciScintillaBase::SCMOD_CTRL},
    {'U', QsciScintillaBase::SCMOD_CTRL | QsciScintillaBase::SCMOD_SHIFT},
    {QsciScintillaBase::SCK_INSERT, 0},
};

// The document changes the editor follows: what the user's edits insert and
// remove, each told before it is made. The edits the pane makes through the
// document functions are told to nobody. Insertions are not told once made:
// the component would copy every inserted text to tell it, and count the
// characters before it from the document's start.
constexpr unsigned long kUserEditEvents =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

QString Accepted(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::string_view typed(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  const std::string accepted = AcceptedDocumentText(typed);
  if (accepted == typed) return text;
  return QString::fromUtf8(accepted.data(), static_cast<qsizetype>(accepted.size()));
}

}  // namespace

TScreenPaneEditor::TScreenPaneEditor(QWidget* parent) : QsciScintillaBase(parent) {
  InstallScreenPaneAccessible();
  // A document without styles: the text alone, about its own size in memory.
  void* document =
      reinterpret_cast<void*>(SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE)));
  SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
  SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
  SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
  SendScintilla(SCI_SETPASTECONVERTENDINGS, 1UL);
  SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
  for (unsigned long margin = 0; margin < 5; ++margin) SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
  SendScintilla(SCI_SETHSCROLLBAR, 1UL);
  SendScintilla(SCI_SETVSCROLLBAR, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
  SendScintilla(SCI_SETMODEVENTMASK, kUserEditEvents);
  for (const TKey& k : kRemovedKeys) SendScintilla(SCI_CLEARCMDKEY, k.key + (k.modifiers << 16));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ApplyLook();
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            DocumentModified(position, type, length);
          });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { UserInterfaceUpdated(); });
}

TScreenPaneEditor::~TScreenPaneEditor() = default;

long TScreenPaneEditor::DocumentLength() const { return SendScintilla(SCI_GETLENGTH); }

void TScreenPaneEditor::ApplyLook() {
  const QFont f = font();
  SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(STYLE_DEFAULT), f.family().toUtf8().constData());
  double points = f.pointSizeF();
  if (points <= 0) points = f.pixelSize() * 72.0 / logicalDpiY();
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT),
                static_cast<long>(std::lround(points * 100)));
  const QPalette p = palette();
  SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), p.color(QPalette::Text));
  SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), p.color(QPalette::Base));
  SendScintilla(SCI_STYLECLEARALL);
  SendScintilla(SCI_SETSELFORE, 1UL, p.color(QPalette::HighlightedText));
  SendScintilla(SCI_SETSELBACK, 1UL, p.color(QPalette::Highlight));
  SendScintilla(SCI_SETCARETFORE, p.color(QPalette::Text));
}

void TScreenPaneEditor::changeEvent(QEvent* event) {
  QsciScintillaBase::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) ApplyLook();
}

// Tab leaves the pane, as it leaves the legacy memo: the component's own
// override, which keeps Tab for the text, is passed over.
bool TScreenPaneEditor::focusNextPrevChild(bool next) {
  return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call): the component's is skipped
}

std::string_view TScreenPaneEditor::DocumentRange(long position, long length) const {
  if (length <= 0) return {};
  const char* data =
      reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
  return std::string_view(data, static_cast<std::size_t>(length));
}

void TScreenPaneEditor::DocumentModified(int position, int type, int length) {
  CountInsertion();  // the one before is in the document by now
  ++changes_;
  if (type & SC_MOD_BEFOREINSERT) {
    insertedAt_ = position;
    insertedLength_ = length;
  } else if (type & SC_MOD_BEFOREDELETE) {
    continuationBytes_ -= length - ToolLengthOfDocumentText(DocumentRange(position, length));
  }
}

void TScreenPaneEditor::CountInsertion() const {
  if (insertedAt_ < 0) return;
  const long at = insertedAt_;
  const std::string_view inserted = DocumentRange(at, insertedLength_);
  insertedAt_ = -1;
  continuationBytes_ += insertedLength_ - ToolLengthOfDocumentText(inserted);
  if (QAccessible::isActive()) {
    auto* self = const_cast<TScreenPaneEditor*>(this);
    QAccessibleTextInsertEvent event(self, static_cast<int>(CharacterOffset(at)),
                                     QString::fromUtf8(inserted.data(), static_cast<qsizetype>(inserted.size())));
    QAccessible::updateAccessibility(&event);
  }
}

// Assistive tools follow the caret in characters; it is counted only while
// one listens.
void TScreenPaneEditor::UserInterfaceUpdated() {
  if (!QAccessible::isActive()) return;
  const long caret = CharacterOffset(SendScintilla(SCI_GETCURRENTPOS));
  if (caret == toldCaret_) return;
  toldCaret_ = caret;
  QAccessibleTextCursorEvent event(this, static_cast<int>(caret));
  QAccessible::updateAccessibility(&event);
}

long TScreenPaneEditor::CharacterOffset(long position) const {
  CountInsertion();
  if (continuationBytes_ == 0) return position;
  // The characters between two positions, from the nearer known one.
  auto characters = [this](long from, long to) {
    return static_cast<long>(ToolLengthOfDocumentText(DocumentRange(from, to - from)));
  };
  long offset;
  if (offsetChanges_ != changes_ || position < offsetPosition_ / 2)
    offset = characters(0, position);
  else if (position >= offsetPosition_)
    offset = offsetFound_ + characters(offsetPosition_, position);
  else
    offset = offsetFound_ - characters(position, offsetPosition_);
  offsetChanges_ = changes_;
  offsetPosition_ = position;
  offsetFound_ = offset;
  return offset;
}

long TScreenPaneEditor::DocumentPosition(long offset) const {
  CountInsertion();
  const long length = SendScintilla(SCI_GETLENGTH);
  if (continuationBytes_ == 0) return std::clamp(offset, 0L, length);
  long position = 0;
  long counted = 0;
  if (offsetChanges_ == changes_ && offsetFound_ <= offset) {
    position = offsetPosition_;
    counted = offsetFound_;
  }
  // Each character begins with a byte that is no continuation byte.
  const std::string_view rest = DocumentRange(position, length - position);
  std::size_t i = 0;
  for (; i < rest.size(); ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80) continue;
    if (counted == offset) break;
    ++counted;
  }
  position += static_cast<long>(i);
  offsetChanges_ = changes_;
  offsetPosition_ = position;
  offsetFound_ = counted;
  return position;
}

void TScreenPaneEditor::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const QString accepted = Accepted(text);
  if (accepted == text) {
    QsciScintillaBase::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                     event->nativeVirtualKey(), event->nativeModifiers(), accepted, event->isAutoRepeat(),
                     static_cast<quint16>(event->count()));
  QsciScintillaBase::keyPressEvent(&replaced);
  event->setAccepted(replaced.isAccepted());
}

void TScreenPaneEditor::inputMethodEvent(QInputMethodEvent* event) {
  const QString accepted = Accepted(event->commitString());
  if (accepted == event->commitString()) {
    QsciScintillaBase::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent replaced(event->preeditString(), event->attributes());
  replaced.setCommitString(accepted, event->replacementStart(), event->replacementLength());
  QsciScintillaBase::inputMethodEvent(&replaced);
}

// The legacy memo's menu: the edit commands, each enabled when it can act.
void TScreenPaneEditor::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  auto add = [&](const char* text, QKeySequence::StandardKey key, unsigned int message, bool enabled) {
    QAction* action = menu.addAction(QCoreApplication::translate("QWidgetTextControl", text));
    action->setShortcut(QKeySequence(key));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, message] { SendScintilla(message); });
  };
  const bool selection = SendScintilla(SCI_GETSELECTIONEMPTY) == 0;
  const bool editable = SendScintilla(SCI_GETREADONLY) == 0;
  add("&Undo", QKeySequence::Undo, SCI_UNDO, editable && SendScintilla(SCI_CANUNDO) != 0);
  add("&Redo", QKeySequence::Redo, SCI_REDO, editable && SendScintilla(SCI_CANREDO) != 0);
  menu.addSeparator();
  add("Cu&t", QKeySequence::Cut, SCI_CUT, editable && selection);
  add("&Copy", QKeySequence::Copy, SCI_COPY, selection);
  add("&Paste", QKeySequence::Paste, SCI_PASTE, editable && SendScintilla(SCI_CANPASTE) != 0);
  add("Delete", QKeySequence::UnknownKey, SCI_CLEAR, editable && selection);
  menu.addSeparator();
  add("Select All", QKeySequence::SelectAll, SCI_SELECTALL, SendScintilla(SCI_GETLENGTH) > 0);
  menu.exec(event->globalPos());
}

QByteArray TScreenPaneEditor::fromMimeData(const QMimeData* source, bool& rectangular) const {
  const QByteArray utf8 = QsciScintillaBase::fromMimeData(source, rectangular);
  const std::string accepted =
      AcceptedDocumentText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  return QByteArray(accepted.data(), static_cast<qsizetype>(accepted.size()));
}

void TScreenPaneEditor::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasUrls()) {
    QsciScintillaBase::dropEvent(event);
    return;
  }
  QStringList urls;
  for (const QUrl& url : data->urls()) urls << url.toString();
  QMimeData text;
  text.setText(data->hasText() ? data->text() : urls.join(u'\n'));
  QDropEvent replaced(event->position(), event->possibleActions(), &text, event->buttons(), event->modifiers());
  replaced.setDropAction(event->dropAction());
  QsciScintillaBase::dropEvent(&replaced);
  event->setDropAction(replaced.dropAction());
  event->setAccepted(replaced.isAccepted());
}

std::int64_t TScreenPaneEditor::TextLength() const {
  CountInsertion();
  return static_cast<std::int64_t>(SendScintilla(SCI_GETLENGTH)) - continuationBytes_;
}

int TScreenPaneEditor::PieceCount() const { return static_cast<int>(SendScintilla(SCI_GETLINECOUNT)); }

bool TScreenPaneEditor::EndsWithBreakOrEmpty() const {
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  return SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lines - 1)) == SendScintilla(SCI_GETLENGTH);
}

void TScreenPaneEditor::AppendPiece(int index, std::size_t limit, std::string& out) const {
  const long begin = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index));
  // A character is at most 3 bytes here, so the first limit characters lie in
  // the first 3 * limit bytes; a form cut at that end falls past them.
  const long bytes = static_cast<long>(std::min<std::size_t>(static_cast<std::size_t>(end - begin), 3 * limit));
  const std::size_t before = out.size();
  AppendToolTextFromDocument(DocumentRange(begin, bytes), out);
  if (out.size() - before > limit) out.resize(before + limit);
}

// Any document but a plain ASCII one in parts of about kPartSize characters,
// each ending at the end of a character.
void TScreenPaneEditor::TextTo(const std::function<void(std::string_view)>& sink) const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length == 0) return;
  const std::string_view all(reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER)),
                             static_cast<std::size_t>(length));
  CountInsertion();
  if (continuationBytes_ == 0) {
    sink(all);
    return;
  }
  std::string part;
  part.reserve(kPartSize);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = std::min(all.size(), at + kPartSize);
    while (end < all.size() && (static_cast<unsigned char>(all[end]) & 0xC0) == 0x80) ++end;
    part.clear();
    AppendToolTextFromDocument(all.substr(at, end - at), part);
    sink(part);
    at = end;
  }
}

// Pane text into the document, in parts of about kPartSize characters, each
// normalised (when length, its length once normalised, is not its own) and
// made into UTF-8 in a small buffer, into room made for all of it at once.
// A part never ends between the CR and the LF of a CR LF.
void TScreenPaneEditor::InsertInParts(std::string_view text, std::size_t length) {
  if (text.empty()) return;
  SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  const bool normalise = length != text.size();
  // Normalising adds CR and LF bytes only: one byte of UTF-8 each.
  const std::size_t utf8Length = Utf8LengthOfWindows1252(text) + (length - text.size());
  if (!normalise && utf8Length == text.size()) {
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
  } else {
    // Room beyond the text: once the room left is down to one byte, asking
    // for the whole text at once (Write) or typing a character moves the
    // whole document to a larger block, which for a large text is a pause.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH) + utf8Length + kRoomAfterText));
    TTextNormaliser normaliser;
    std::string normalised;
    std::string part;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = std::min(text.size(), at + kPartSize);
      if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
      std::string_view piece = text.substr(at, end - at);
      if (normalise) {
        normalised.clear();
        normaliser.Add(piece, normalised);
        piece = normalised;
      }
      if (utf8Length != length) {
        part.clear();
        AppendWindows1252AsUtf8(piece, part);
        piece = part;
      }
      SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(piece.size()), piece.data());
      at = end;
    }
    continuationBytes_ += static_cast<std::int64_t>(utf8Length - length);
  }
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
  SendScintilla(SCI_SETMODEVENTMASK, kUserEditEvents);
}

void TScreenPaneEditor::ReplaceText(std::string_view text, std::size_t length) {
  ClearDocument();
  InsertInParts(text, length);
}

void TScreenPaneEditor::ClearDocument() {
  insertedAt_ = -1;
  ++changes_;
  SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  SendScintilla(SCI_CLEARALL);
  // Collecting again, also when no text follows: the user's next edits undo.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
  SendScintilla(SCI_SETMODEVENTMASK, kUserEditEvents);
  continuationBytes_ = 0;
}

void TScreenPaneEditor::AppendText(std::string_view first, std::string_view second) {
  InsertInParts(first, first.size());
  InsertInParts(second, second.size());
  SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
}

}  // namespace tarvik
