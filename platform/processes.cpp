/*
 * Starts detached programs and lets the windows of separate processes find and close one another.
 * A caption is hashed into a local socket name. WindowEndpoint listens on that name, and
 * windowExists and postCloseWindow connect to it; postCloseWindow sends a close line, which the
 * endpoint turns into its onClose callback. How a started program should show its window travels
 * in an environment variable: startProgramShown sets it and startShow reads it back.
 */
#include "platform/processes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include "platform/program_folder.h"

bool startProgram(const QString& name, const QStringList& arguments) {
  // findFileNoCase looks the name up in the program folder without regard to case.
  const QString path = findFileNoCase(programFolder(), name);
  return QProcess::startDetached(path, arguments);
}

namespace {
constexpr const char* kStartShowVariable = "VQ_START_SHOW";
constexpr const char* kMinimisedNoActivate = "minimised-noactivate";
}  // namespace

bool startProgramShown(const QString& path, const QString& folder, StartShow show) {
  QProcess process;
  process.setProgram(path);
  process.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (show == StartShow::MinimisedNoActivate)
    environment.insert(kStartShowVariable, kMinimisedNoActivate);
  else
    environment.remove(kStartShowVariable);
  process.setProcessEnvironment(environment);
  return process.startDetached();
}

StartShow startShow() {
  return qEnvironmentVariable(kStartShowVariable) == kMinimisedNoActivate ? StartShow::MinimisedNoActivate
                                                                          : StartShow::Normal;
}

QString windowEndpointName(const QString& caption) {
  // Captions may hold any character; the socket name must not.
  return "vqwin-" +
         QString::fromLatin1(QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {
bool sendToEndpoint(const QString& caption, const QByteArray& line) {
  QLocalSocket socket;
  socket.connectToServer(windowEndpointName(caption));
  // A connection within 500 ms is what counts as the window existing. An empty line only connects
  // and leaves, which is how windowExists probes.
  if (!socket.waitForConnected(500)) return false;
  if (!line.isEmpty()) {
    socket.write(line);
    socket.waitForBytesWritten(500);
  }
  socket.disconnectFromServer();
  return true;
}
}  // namespace

bool windowExists(const QString& caption) { return sendToEndpoint(caption, {}); }

bool postCloseWindow(const QString& caption) { return sendToEndpoint(caption, "close\n"); }

WindowEndpoint::WindowEndpoint(const QString& caption, std::function<void()> onClose, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), onClose_(std::move(onClose)) {
  const QString name = windowEndpointName(caption);
  if (!server_->listen(name)) {
    // A socket left behind by a process that is gone blocks the name; a live one answers.
    if (!windowExists(caption)) {
      QLocalServer::removeServer(name);
      // The result of this second listen is not checked here; listening() reports it.
      server_->listen(name);
    }
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        // Only whole lines are handled: a partial line stays buffered until its newline arrives.
        // Each close line calls onClose again.
        while (s->canReadLine())
          if (s->readLine().trimmed() == "close" && onClose_) onClose_();
      });
    }
  });
}

WindowEndpoint::~WindowEndpoint() { server_->close(); }

bool WindowEndpoint::listening() const { return server_->isListening(); }
