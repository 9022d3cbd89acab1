#pragma once
// Files dropped on the window: a drag that carries local files (a file
// manager's, as a list of file URLs) is taken wherever it is dropped on the
// window, on a pane, a field, a button or the background alike, and the files
// are handed on to be read; a pane or a field never gets such a drag, so no
// file's URL lands in its text. The files are read once the drop has ended,
// so that the program that dragged them is not kept waiting by the reading or
// by an error box. A drag of text only is left to the control under it.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace tarvik {

// The local files a drag carries, as file-system paths in its order; empty
// when it carries none (text, or the URLs of no local file).
std::vector<std::string> DraggedFiles(const QMimeData* data);

class TFileDrops final : public QObject {
  Q_OBJECT

 public:
  using TReader = std::function<void(const std::vector<std::string>& paths)>;

  TFileDrops(QWidget& window, TReader read);
  ~TFileDrops() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  TReader read_;
};

}  // namespace tarvik
