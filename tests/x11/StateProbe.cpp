#include "tests/x11/StateProbe.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include "panes/TextPane.h"
#include "platform/DecimalSeparator.h"
#include "window/Unit1.h"

namespace tarvik {

namespace {

QJsonArray Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QJsonArray GlobalRect(const QWidget* w) { return Rect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())); }

QString ClassOf(const QObject* o) { return o ? QString::fromLatin1(o->metaObject()->className()) : QString(); }

// The control a widget belongs to: itself or its nearest ancestor with a name
// of the window's own (Qt names its inner parts "qt_...").
QString ControlName(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
  return QString();
}

QString Hex(const std::string& bytes) {
  return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

// Texts a user reads in a window: its labels and buttons, in creation order.
QJsonArray Texts(const QWidget* window) {
  QJsonArray texts;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* label = qobject_cast<const QLabel*>(w)) texts.append(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) texts.append(button->text());
  }
  return texts;
}

QJsonObject ModalState(QWidget* modal) {
  QJsonObject state{{"class", ClassOf(modal)}, {"title", modal->windowTitle()}, {"texts", Texts(modal)}};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    state["text"] = box->text();
    state["icon"] = static_cast<int>(box->icon());
    QJsonArray buttons;
    for (QAbstractButton* b : box->buttons()) buttons.append(QJsonObject{{"text", b->text()}, {"rect", GlobalRect(b)}});
    state["buttons"] = buttons;
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) state["directory"] = dialog->directory().absolutePath();
  return state;
}

QJsonObject PopupState(QWidget* popup) {
  QJsonObject state{{"class", ClassOf(popup)}};
  if (auto* menu = qobject_cast<QMenu*>(popup)) {
    QJsonArray actions;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      const QRect r = menu->actionGeometry(a);
      actions.append(QJsonObject{{"text", a->text()},
                                 {"enabled", a->isEnabled()},
                                 {"rect", Rect(QRect(menu->mapToGlobal(r.topLeft()), r.size()))}});
    }
    state["actions"] = actions;
  }
  return state;
}

// The first row, from the top, in which a group box's picture differs from
// its top-left pixel, in a column near its right edge where no caption and
// no control stands: the top line of its frame.
int FrameTopLine(QGroupBox* group) {
  const QImage picture = group->grab().toImage();
  const int x = picture.width() - 5;
  const QRgb background = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); ++y)
    if (picture.pixel(x, y) != background) return static_cast<int>(y / picture.devicePixelRatio());
  return -1;
}

}  // namespace

TStateProbe::TStateProbe(TForm1& form, const QString& socketPath, char startSeparator)
    : QObject(&form), form_(form), server_(new QLocalServer(this)), startSeparator_(startSeparator) {
  qApp->installEventFilter(this);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) Serve(socket);
  });
  QLocalServer::removeServer(socketPath);
  if (!server_->listen(socketPath)) qFatal("probe: cannot listen on %s", qPrintable(socketPath));
}

bool TStateProbe::eventFilter(QObject* watched, QEvent* event) {
  // Counted once, where the key reaches the program: at its window. Told
  // apart by its X key symbol: Qt may name it Meta, as it names Shift+Alt.
  constexpr quint32 kSuperR = 0xffec;  // XK_Super_R
  if (event->type() == QEvent::KeyRelease && watched->isWindowType() &&
      static_cast<QKeyEvent*>(event)->nativeVirtualKey() == kSuperR)
    ++barrierKeys_;
  return false;
}

void TStateProbe::Serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
    while (socket->canReadLine()) {
      const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
      socket->write(QJsonDocument(Answer(request)).toJson(QJsonDocument::Compact) + '\n');
      socket->flush();
    }
  });
}

QJsonObject TStateProbe::Answer(const QJsonObject& request) {
  const QString op = request["op"].toString();
  const QString name = request["name"].toString();
  if (op == "window") return WindowState();
  if (op == "widget") return WidgetState(name);
  if (op == "set") return Set(name, request["text"].toString());
  if (op == "focus") {
    QWidget* w = form_.findChild<QWidget*>(name);
    if (!w) return {{"error", "no control " + name}};
    w->setFocus(Qt::OtherFocusReason);
    return {{"ok", true}};
  }
  if (op == "picture") {
    QWidget* w = form_.findChild<QWidget*>(name);
    if (!w) return {{"error", "no control " + name}};
    const QImage picture = w->grab().toImage();
    return {{"hash",
             QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                                                          QCryptographicHash::Sha1)
                                     .toHex())}};
  }
  if (op == "clipboard") {
    QApplication::clipboard()->setText(request["text"].toString());
    return {{"ok", true}};
  }
  if (op == "close") {
    form_.close();
    return {{"ok", true}};
  }
  return {{"error", "unknown request " + op}};
}

QJsonObject TStateProbe::WindowState() const {
  const QScreen* screen = form_.screen();
  QJsonObject state{
      {"id", QString::number(form_.winId())},
      {"title", form_.windowTitle()},
      {"geometry", Rect(form_.geometry())},
      {"frame", Rect(form_.frameGeometry())},
      {"maximized", form_.isMaximized()},
      {"ratio", screen->devicePixelRatio()},
      {"screen", Rect(screen->geometry())},
      {"available", Rect(screen->availableGeometry())},
      {"dpi", screen->logicalDotsPerInch()},
      {"active", ClassOf(QApplication::activeWindow())},
      {"activeId", QApplication::activeWindow() ? QString::number(QApplication::activeWindow()->winId()) : QString()},
      {"focus", ControlName(QApplication::focusWidget())},
      {"focusClass", ClassOf(QApplication::focusWidget())},
      {"clipboard", QApplication::clipboard()->text()},
      {"separator", QString(QChar::fromLatin1(DecimalSeparator()))},
      {"startSeparator", QString(QChar::fromLatin1(startSeparator_))},
      {"keys", barrierKeys_},
      {"tooltip", QToolTip::isVisible() ? QToolTip::text() : QString()},
  };
  if (QWidget* modal = QApplication::activeModalWidget()) state["modal"] = ModalState(modal);
  if (QWidget* popup = QApplication::activePopupWidget()) state["popup"] = PopupState(popup);
  return state;
}

QJsonObject TStateProbe::WidgetState(const QString& name) const {
  QWidget* w = form_.findChild<QWidget*>(name);
  if (!w) return {{"error", "no control " + name}};
  QJsonObject state{{"class", ClassOf(w)},
                    {"rect", GlobalRect(w)},
                    {"visible", w->isVisible()},
                    {"focus", w->hasFocus()},
                    {"fontPixels", w->font().pixelSize()}};
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    state["text"] = edit->text();
    state["selected"] = edit->selectedText();
    state["cursor"] = edit->cursorPosition();
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    state["text"] = label->text();
    state["advance"] = QFontMetrics(label->font(), label).horizontalAdvance(label->text());
  } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
    state["text"] = box->text();
    state["checked"] = box->isChecked();
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    state["text"] = button->text();
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    state["text"] = group->title();
    state["frameTop"] = FrameTopLine(group);
  }
  if (TTextPane* pane = PaneOf(w)) {
    state["pane"] = Hex(pane->PaneText());
    state["lines"] = pane->LineCount();
  }
  if (auto* editor = qobject_cast<QsciScintillaBase*>(w)) {
    using S = QsciScintillaBase;
    const long caret = editor->SendScintilla(S::SCI_GETCURRENTPOS);
    state["caretLine"] =
        static_cast<int>(editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    // Where the text's lines are on the screen: the top of line 0 and the
    // height of a line, in global logical pixels.
    const QPoint top = editor->viewport()->mapToGlobal(
        QPoint(0, static_cast<int>(editor->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, 0L))));
    state["textTop"] = top.y();
    state["textLeft"] = top.x();
    state["lineHeight"] = static_cast<int>(editor->SendScintilla(S::SCI_TEXTHEIGHT, 0UL));
  }
  if (w == form_.Memo1->Editor()) {
    QJsonArray marks;
    for (int i = 0; i < form_.InputMarks().Outcomes().LineCount(); ++i) marks.append(form_.InputMarks().TextAt(i));
    state["marks"] = marks;
  }
  return state;
}

TTextPane* TStateProbe::PaneOf(const QWidget* w) const {
  for (TScreenPane* pane : {form_.Memo1.get(), form_.Memo2.get()})
    if (w && w == pane->Editor()) return pane;
  return nullptr;
}

QJsonObject TStateProbe::Set(const QString& name, const QString& text) {
  QWidget* w = form_.findChild<QWidget*>(name);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(text);
    return {{"ok", true}};
  }
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->setChecked(text == QLatin1String("1"));
    return {{"ok", true}};
  }
  if (TTextPane* pane = PaneOf(w)) {
    if (pane == form_.Memo1.get()) form_.InputMarks().Clear();  // as Read does
    pane->SetPaneText(QByteArray::fromHex(text.toLatin1()).toStdString());
    return {{"ok", true}};
  }
  return {{"error", "no field, check box or pane " + name}};
}

}  // namespace tarvik
