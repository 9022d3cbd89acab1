#include "tests/x11/StartedTarvik.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

namespace tarvik {

namespace {

// Generous: the program may run under the sanitizers on a busy machine.
constexpr int kStartMilliseconds = 30000;
constexpr int kAnswerMilliseconds = 30000;

}  // namespace

QString TStartedTarvik::Start(const QString& program, const QString& display, const QProcessEnvironment& extra,
                              const QStringList& arguments) {
  const QString socketPath = socketDir_.filePath(QStringLiteral("probe"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("TARVIK_PROBE_SOCKET"), socketPath);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), socketDir_.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), socketDir_.filePath(QStringLiteral("config")));
  // None of the look of the desktop the tests run from, unless asked for.
  for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
    env.remove(QString::fromLatin1(name));
  env.insert(extra);
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(program, arguments);
  if (!process_.waitForStarted(kStartMilliseconds)) return program + QStringLiteral(" did not start");
  // The probe listens once the window exists; until then the connection is refused.
  const QDeadlineTimer deadline(kStartMilliseconds);
  for (;;) {
    socket_.connectToServer(socketPath);
    if (socket_.waitForConnected(1000)) return QString();
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
      return QStringLiteral("the probe did not answer: ") + socket_.errorString();
    QThread::msleep(10);
  }
}

TStartedTarvik::~TStartedTarvik() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QJsonObject TStartedTarvik::Ask(const QJsonObject& request) {
  socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  socket_.flush();
  const QDeadlineTimer deadline(kAnswerMilliseconds);
  while (!socket_.canReadLine()) {
    if (deadline.hasExpired() || !socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      return {{"error", "no answer from the probe"}};
  }
  return QJsonDocument::fromJson(socket_.readLine()).object();
}

int TStartedTarvik::Close() {
  Ask({{"op", "close"}});
  if (!process_.waitForFinished(kStartMilliseconds) || process_.exitStatus() != QProcess::NormalExit) return -1;
  return process_.exitCode();
}

}  // namespace tarvik
