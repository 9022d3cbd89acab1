#pragma once
// The test's side of the started program: starts the probed Tarvik on a
// display, asks its state probe (StateProbe.h), and closes it.

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

namespace tarvik {

class TStartedTarvik {
 public:
  // Starts the program with the given environment added and arguments and
  // connects to its probe; empty when all went well, else what failed. The
  // program keeps its settings in a configuration folder of its own
  // (XDG_CONFIG_HOME), never the user's, unless extra names one, and starts
  // without the user's theme, style or scale (extra may give them).
  QString Start(const QString& program, const QString& display, const QProcessEnvironment& extra,
                const QStringList& arguments = {});
  ~TStartedTarvik();

  QJsonObject Ask(const QJsonObject& request);
  QJsonObject Window() { return Ask({{"op", "window"}}); }
  QJsonObject Widget(const QString& name) { return Ask({{"op", "widget"}, {"name", name}}); }

  // Closes the window and waits for the program to end; its exit code, or
  // -1 when it crashed or did not end.
  int Close();

 private:
  QTemporaryDir socketDir_;
  QProcess process_;
  QLocalSocket socket_;
};

}  // namespace tarvik
