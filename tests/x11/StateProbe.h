#pragma once
// Inside the started program: answers questions about the window's state over
// a local socket, so that a test that drives the program with real input
// through the X server can see what that input did.
//
// One JSON object a line each way. Requests ({"op": ...}):
//   window             the main window, the active, modal and popup windows
//                      (a file dialog with the folder it shows), the focus,
//                      the clipboard, the decimal separator, the tooltip
//                      shown and the count of barrier keys seen
//   widget, name       a control of the main window found by object name (a
//                      pane also with its line count, its cursor's line and
//                      where its lines are, the input pane with its marks'
//                      texts)
//   set, name, text    a field's text, a check box's tick ("1" ticks it,
//                      anything else unticks it), or a pane's text as hex
//                      bytes (setup; the input pane's marks are cleared, as by
//                      Read)
//   picture, name      a hash of how a control looks now
//   focus, name        gives a control the focus (setup)
//   clipboard, text    sets the clipboard (setup)
//   close              closes the main window as its close box would
// Rectangles are [x, y, width, height] in global logical pixels; the window's
// "ratio" turns them into the X server's pixels.
//
// Barrier keys: every release of Super_R (Meta to Qt) that reaches the
// program is counted.
// Keys and clicks reach the program in the order they were sent, and the
// program handles each to its end before the next, so once the count has
// grown past a barrier key sent after some input, that input has had all its
// effects on the window.

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace tarvik {

class TForm1;
class TTextPane;

class TStateProbe final : public QObject {
  Q_OBJECT

 public:
  // startSeparator: the decimal separator before the window was shown.
  TStateProbe(TForm1& form, const QString& socketPath, char startSeparator);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Serve(QLocalSocket* socket);
  QJsonObject Answer(const QJsonObject& request);
  QJsonObject WindowState() const;
  QJsonObject WidgetState(const QString& name) const;
  QJsonObject Set(const QString& name, const QString& text);
  // The pane whose editor w is, or none.
  TTextPane* PaneOf(const QWidget* w) const;

  TForm1& form_;
  QLocalServer* server_;
  char startSeparator_;
  int barrierKeys_ = 0;
};

}  // namespace tarvik
