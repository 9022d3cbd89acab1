#include "window/MemoPane.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

#include "panes/LineBreaks.h"
#include "platform/Exceptions.h"
#include "window/QtText.h"

namespace tarvik {

namespace {

std::string_view CutAtNul(std::string_view s) {
  const void* nul = std::memchr(s.data(), '\0', s.size());
  return nul ? s.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - s.data())) : s;
}

// Pane text (CR LF breaks, no lone CR or LF) to document text ("\n" breaks).
QString DocumentStringFromPaneText(std::string_view text) {
  QString out = QStringFromToolText(text);
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out;
}

// The document's raw text (U+2029 between blocks) to pane text.
std::string PaneTextFromRaw(QStringView raw, std::size_t boundaries) {
  std::string out(static_cast<std::size_t>(raw.size()) + boundaries, '\0');
  char* dst = out.data();
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator) {
      *dst++ = '\r';
      *dst++ = '\n';
    } else {
      *dst++ = ToolCharFromUnit(c.unicode());
    }
  }
  return out;
}

void AppendCut(std::string& buffer, std::string_view piece) {
  const std::size_t room = LineReadLimit - std::min<std::size_t>(buffer.size(), LineReadLimit);
  buffer.append(piece.substr(0, std::min(piece.size(), room)));
}

}  // namespace

TMemoPane::TMemoPane(QWidget* parent, std::int64_t capacity)
    : QPlainTextEdit(parent), capacity_(capacity) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
}

int TMemoPane::BlockCount() const { return document()->blockCount(); }

bool TMemoPane::LastBlockEmpty() const { return document()->lastBlock().length() == 1; }

std::int64_t TMemoPane::DocumentTextLength() const {
  return static_cast<std::int64_t>(document()->characterCount()) + BlockCount() - 2;
}

std::string TMemoPane::DocumentText() const {
  return PaneTextFromRaw(document()->toRawText(), static_cast<std::size_t>(BlockCount() - 1));
}

int TMemoPane::LineCount() const {
  const int blocks = BlockCount() + static_cast<int>(tailBlockStarts_.size());
  const bool lastEmpty = tailBlockStarts_.empty() ? LastBlockEmpty() && tail_.empty()
                                                  : tailBlockStarts_.back() == tail_.size();
  return lastEmpty ? blocks - 1 : blocks;
}

void TMemoPane::CopyLineAt(int index, std::string& buffer) const {
  buffer.clear();
  const int lastDocumentBlock = BlockCount() - 1;
  if (index <= lastDocumentBlock) {
    const QString text = document()->findBlockByNumber(index).text();
    const qsizetype n = std::min<qsizetype>(text.size(), LineReadLimit);
    buffer = ToolTextFromQString(QStringView(text).first(n));
    if (index < lastDocumentBlock) return;
    // The last block goes on with the tail up to its first CR LF.
    const std::size_t end = tailBlockStarts_.empty() ? tail_.size() : tailBlockStarts_.front() - 2;
    AppendCut(buffer, std::string_view(tail_).substr(0, end));
    return;
  }
  const std::size_t k = static_cast<std::size_t>(index - BlockCount());
  const std::size_t begin = tailBlockStarts_[k];
  const std::size_t end = k + 1 < tailBlockStarts_.size() ? tailBlockStarts_[k + 1] - 2 : tail_.size();
  AppendCut(buffer, std::string_view(tail_).substr(begin, end - begin));
}

void TMemoPane::AppendLine(std::string_view s) {
  s = CutAtNul(s);
  std::string normalised;
  if (HasLoneLineBreak(s)) {
    normalised = NormaliseLineBreaks(s);
    s = normalised;
  }
  if (PaneTextLength() + static_cast<std::int64_t>(s.size()) + 2 > capacity_) return;
  const bool endsWithBreak = tailBlockStarts_.empty() ? LastBlockEmpty() && tail_.empty()
                                                      : tailBlockStarts_.back() == tail_.size();
  std::size_t from = tail_.size();
  if (endsWithBreak) {
    tail_.append(s);
    tail_ += "\r\n";
  } else {
    tail_ += "\r\n";
    tail_.append(s);
  }
  // Record a block start after every CR LF of the new part.
  for (std::size_t at = tail_.find("\r\n", from); at != std::string::npos; at = tail_.find("\r\n", at + 2))
    tailBlockStarts_.push_back(at + 2);
  if (updateDepth_ == 0) Flush();
}

std::string TMemoPane::PaneText() const { return DocumentText() + tail_; }

std::int64_t TMemoPane::PaneTextLength() const {
  return DocumentTextLength() + static_cast<std::int64_t>(tail_.size());
}

void TMemoPane::SetPaneText(std::string_view text) {
  Flush();
  std::string normalised;
  if (HasLoneLineBreak(text)) {
    normalised = NormaliseLineBreaks(text);
    text = normalised;
  }
  if (static_cast<std::int64_t>(text.size()) == PaneTextLength() && text == PaneText()) return;
  text = CutAtNul(text);
  if (static_cast<std::int64_t>(text.size()) > capacity_) throw EInvalidOperation();
  setPlainText(DocumentStringFromPaneText(text));
}

void TMemoPane::BeginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TMemoPane::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  Flush();
  setUpdatesEnabled(true);
}

// The tail into the document as one insertion at its end; the caret follows it.
void TMemoPane::Flush() {
  if (tail_.empty()) return;
  QTextDocument* doc = document();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(DocumentStringFromPaneText(tail_));
  doc->setUndoRedoEnabled(true);
  tail_.clear();
  tailBlockStarts_.clear();
  setTextCursor(cursor);
}

}  // namespace tarvik
