// The web remote's front door: whatever bytes a client sends over one connection, read by the
// bounded server's request reader and handled by the remote's pages, sessions and events. Each input
// gets a server of its own with one session made for it (the word SESSION in the input becomes the
// session's cookie value), and a console pipe that takes every command.
//
// While fuzzing, the bytes go to the reader in memory, as a connection hands them over, so a run
// costs no socket. The seed replay sends each seed over a real loopback connection as well.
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

// The console's end of the pipe "vqlighting". Each input's session connects to it.
QLocalServer& consolePipe() {
  static QLocalServer* server = [] {
    auto* s = new QLocalServer;
    const QString name = "vqlfuzz-" + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    s->listen(name);
    return s;
  }();
  return *server;
}

// One connection's bytes as the server takes them: at most the reader's input limit held at once,
// each request answered in turn until one closes the connection or nothing more can be read.
void serveInMemory(webremote::RemoteHttpServer& server, const webremote::HttpLimits& limits,
                   QByteArray rest) {
  using Kind = webremote::HttpRequestReader::Step::Kind;
  webremote::HttpRequestReader reader(limits);
  QByteArray input;
  for (;;) {
    const qsizetype room = reader.inputLimit() - input.size();
    if (room > 0 && !rest.isEmpty()) {
      input += rest.left(room);
      rest.remove(0, room);
    }
    if (input.isEmpty()) return;
    webremote::HttpRequest request;
    const webremote::HttpRequestReader::Step step = reader.take(input, request);
    if (step.kind == Kind::Refused) {
      webremote::HttpResponse refusal;
      refusal.status = step.status;
      webremote::httpResponseBytes(refusal, reader.version(), false);
      return;
    }
    if (step.kind == Kind::Request) {
      request.peer = QHostAddress::LocalHost;
      webremote::httpResponseBytes(server.handle(request), reader.version(), step.keepAlive);
      reader.reset();
      if (!step.keepAlive) return;
      continue;
    }
    if (step.used == 0 && rest.isEmpty()) return;
  }
}

#ifdef VQ_FUZZ_REPLAY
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

// The same bytes sent by a client over loopback to the server listening.
void serveOverTcp(webremote::RemoteHttpServer& server, const QByteArray& input) {
  const quint16 port = server.listen();
  if (port == 0) return;
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, port);
  if (!pumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState; })) return;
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
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  QLocalServer& pipe = consolePipe();
  static TestClock clock;
  webremote::RemoteServerSettings settings;
  settings.address = QHostAddress::LocalHost;
  settings.port = 0;
  settings.sessions.pipeName = pipe.serverName();
  settings.sessions.replyFolder = fuzz::setUp().path();
  settings.sessions.pipeConnectTimeoutMs = 100;
  // The console's end of the session's connection, taken at once and ended with the input, so that
  // nothing made for one input outlives it.
  std::unique_ptr<QLocalSocket> console;
  webremote::RemoteHttpServer server(settings, clock);

  // The session a page fetched from loopback would have made, made directly: no page per input.
  webremote::RemoteSession* session = server.sessions().create(QHostAddress::LocalHost);
  if (!session) return 0;
  if (pipe.waitForNewConnection(100)) console.reset(pipe.nextPendingConnection());
  QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  input.replace("SESSION", session->id());
  serveInMemory(server, settings.http, input);
#ifdef VQ_FUZZ_REPLAY
  serveOverTcp(server, input);
#endif
  return 0;
}
