#include "platform/session_bus.h"

#include <QFileInfo>
#include <QtGlobal>

void keepFromStartingSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + "/bus")) return;
  // A socket path that cannot exist (a file's name taken as a folder): the connection fails with
  // no wait, and libdbus does not fall back to starting a bus of its own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
}
