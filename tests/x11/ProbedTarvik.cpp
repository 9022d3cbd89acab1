// Tarvik started exactly as the program starts, with the state probe added
// before the window is shown; the probe listens on $TARVIK_PROBE_SOCKET.
#include <QByteArray>
#include <cstdlib>

#include "app/Startup.h"
#include "platform/DecimalSeparator.h"
#include "tests/x11/StateProbe.h"

int main(int argc, char* argv[]) {
  const char* socket = std::getenv("TARVIK_PROBE_SOCKET");
  if (!socket) return 2;
  const QString socketPath = QString::fromLocal8Bit(socket);
  return tarvik::RunTarvik(
      argc, argv, [&](tarvik::TForm1& form) { new tarvik::TStateProbe(form, socketPath, tarvik::DecimalSeparator()); });
}
