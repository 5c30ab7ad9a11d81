// The web remote's front door: whatever bytes a client sends over one connection, read by the
// bounded server and handled by the remote's pages, sessions and events. Each input gets a server of
// its own on loopback with one session made for it (the word SESSION in the input becomes the
// session's cookie value), and a console pipe that takes every command.
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpSocket>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_clock.h"
#include "webremote/remote_http_server.h"

namespace {

// Runs events until `done` holds, for at most `limitMs` of real time.
template <typename Done>
bool pumpUntil(Done done, int limitMs = 2000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The console's end of the pipe: takes every connection and drops what arrives.
QLocalServer& consolePipe() {
  static QLocalServer* server = [] {
    auto* s = new QLocalServer;
    const QString name = "vqlfuzz-" + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    s->listen(name);
    QObject::connect(s, &QLocalServer::newConnection, s, [s] {
      while (QLocalSocket* c = s->nextPendingConnection()) {
        QObject::connect(c, &QLocalSocket::readyRead, c, [c] { c->readAll(); });
        QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
      }
    });
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  QLocalServer& pipe = consolePipe();
  TestClock clock;
  webremote::RemoteServerSettings settings;
  settings.address = QHostAddress::LocalHost;
  settings.port = 0;
  settings.sessions.pipeName = pipe.serverName();
  settings.sessions.replyFolder = fuzz::setUp().path();
  settings.sessions.pipeConnectTimeoutMs = 100;
  webremote::RemoteHttpServer server(settings, clock);
  const quint16 port = server.listen();
  if (port == 0) return 0;

  // The session a page fetched from loopback would have made, made directly: no page per input.
  webremote::RemoteSession* session = server.sessions().create(QHostAddress::LocalHost);
  if (!session) return 0;
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, port);
  if (!pumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState; })) return 0;

  QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  input.replace("SESSION", session->id());
  client.write(input);
  client.flush();
  // A few rounds of events read the input and answer it; then the client leaves and the server lets
  // the connection go.
  for (int round = 0; round < 8; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    client.readAll();
  }
  client.disconnectFromHost();
  pumpUntil([&] { return server.connectionCount() == 0; }, 1000);
  return 0;
}
