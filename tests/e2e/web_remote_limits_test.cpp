// The vqlremote program facing hostile clients on its HTTP port: huge bodies, stalled connections
// and floods of new sessions cost it little, the operator's browser keeps being served, and a new
// phone gets in however many places strangers hold.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <vector>

#include "tests/webremote/webremote_test_support.h"
#include "webremote/remote_sessions.h"

using namespace webremote_test;

namespace {

constexpr qint64 kBodyBytes = 300LL * 1024 * 1024;
constexpr qint64 kPeakLimitKb = 120 * 1024;

struct RemoteProgram : ::testing::Test {
  QTemporaryDir sockets;  // the pipe and the window registry of this copy alone
  QProcess program;
  quint16 port = 0;

  void SetUp() override {
    ASSERT_TRUE(sockets.isValid());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
    probe.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", sockets.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VQLREMOTE_PORT", QString::number(port));
    env.insert("VQLREMOTE_ADDRESS", "127.0.0.1");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(sockets.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(VQ_BIN_DIR "/vqlremote");
    ASSERT_TRUE(program.waitForStarted(10000));
    HttpClient probeClient(port);
    ASSERT_TRUE(waitUntil([&] { return probeClient.get("/state").status != 0; }, 15000))
        << "no page on " << port;
  }
  void TearDown() override {
    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
  }

  // A line of the program's /proc status, in kB.
  qint64 statusKb(const char* key) const {
    QFile f(QString("/proc/%1/status").arg(program.processId()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
  }
  qint64 peakKb() const { return statusKb("VmHWM:"); }

  void expectServesItsPage() {
    HttpClient browser(port);
    const HttpResult page = browser.get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("id=\"btnSend\""));
    EXPECT_EQ(browser.get("/state").status, 200);
  }
};

// Posts `head` and then up to kBodyBytes made by `piece`, as fast as the server takes them, until
// all is sent or the server ends the connection. What was sent and what came back.
struct Upload {
  qint64 sent = 0;
  QByteArray reply;
};
Upload upload(quint16 port, const QByteArray& head, const std::function<QByteArray()>& piece,
              const QByteArray& tail = {}) {
  Upload u;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return u;
  socket.write(head);
  const QByteArray block = piece();
  QDeadlineTimer deadline(180000);
  while (u.sent < kBodyBytes && socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
    if (socket.bytesToWrite() < 1024 * 1024) {
      socket.write(block);
      u.sent += block.size();
    }
    socket.waitForBytesWritten(50);
    u.reply += socket.readAll();
  }
  if (socket.state() == QAbstractSocket::ConnectedState) {
    socket.write(tail);
    socket.waitForReadyRead(10000);
  }
  u.reply += socket.readAll();
  return u;
}

TEST_F(RemoteProgram, AHugeBodyIsRefusedBeforeItIsRead) {
  const qint64 before = peakKb();
  ASSERT_GT(before, 0);
  const QByteArray json = "application/json";
  const Upload byLength = upload(port,
                                 "POST /event HTTP/1.1\r\nHost: x\r\nContent-Type: " + json +
                                     "\r\nContent-Length: " + QByteArray::number(kBodyBytes) + "\r\n\r\n",
                                 [] { return QByteArray(64 * 1024, 'x'); });
  const Upload chunked = upload(
      port,
      "POST /event HTTP/1.1\r\nHost: x\r\nContent-Type: " + json + "\r\nTransfer-Encoding: chunked\r\n\r\n",
      [] { return "10000\r\n" + QByteArray(64 * 1024, 'x') + "\r\n"; }, "0\r\n\r\n");
  for (const Upload* u : {&byLength, &chunked}) {
    EXPECT_LT(u->sent, kBodyBytes / 4) << "the server ended the connection early";
    // The refusal may be lost when the connection is reset under the sender.
    if (!u->reply.isEmpty()) {
      EXPECT_TRUE(u->reply.startsWith("HTTP/1.1 413 ")) << u->reply.left(40).data();
    }
  }
  const qint64 peak = peakKb();
  EXPECT_LT(peak, kPeakLimitKb) << "peak " << peak << " kB, " << before << " kB before";
  expectServesItsPage();
}

TEST_F(RemoteProgram, StalledConnectionsDoNotLockOutTheOperator) {
  std::vector<std::unique_ptr<QTcpSocket>> stalled;
  for (int i = 0; i < 400; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(5000)) break;
    // Some say nothing, some begin a header and stop there.
    if (i % 3 == 1) s->write("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    if (i % 3 == 2) s->write("POST /event HTTP/1.1\r\nContent-Length: 4000\r\n\r\n{\"con");
    s->flush();
    stalled.push_back(std::move(s));
  }
  ASSERT_EQ(stalled.size(), 400u);
  expectServesItsPage();
  // Most of them were closed to make room.
  waitUntil([&] {
    int open = 0;
    for (const auto& s : stalled) open += s->state() == QAbstractSocket::ConnectedState;
    return open <= 64;
  });
  int open = 0;
  for (const auto& s : stalled) open += s->state() == QAbstractSocket::ConnectedState;
  EXPECT_LE(open, 64);
  EXPECT_LT(peakKb(), kPeakLimitKb);
}

TEST_F(RemoteProgram, AFloodOfNewSessionsLeavesTheOperatorsSession) {
  HttpClient op(port);
  ASSERT_EQ(op.get("/").status, 200);
  op.event("btn7");
  HttpClient stranger(port);
  int served = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    stranger.forgetCookies();
    const int status = stranger.get("/").status;
    served += status == 200;
    refused += status == 503;
  }
  EXPECT_EQ(served + refused, 3000);
  EXPECT_LE(served, 31);
  const HttpResult state = op.get("/state");
  EXPECT_EQ(state.status, 200);
  EXPECT_EQ(state.json()["chnl"].toString(), "7");
  EXPECT_LT(peakKb(), kPeakLimitKb);
}

// Strangers at many loopback addresses take every place the remote has, four sessions each, each
// session with its pipe to the console and its memo full of the longest lines: a new phone from
// another address still gets in, in place of the stranger's session idle longest. What the places
// cost the program at that bound is measured.
TEST_F(RemoteProgram, ANewcomerGetsInWhenStrangersHoldEveryPlace) {
  ConsolePipe console(sockets.path() + "/vqlighting");
  ASSERT_TRUE(console.start());
  const int kPlaces = webremote::RemoteSessionSettings().maxSessions;
  const int kPerAddress = webremote::RemoteSessionSettings().maxSessionsPerAddress;
  const int kAddresses = kPlaces / kPerAddress;
  ASSERT_EQ(kAddresses * kPerAddress, kPlaces);
  const QString longest = "set 1@" + QString(webremote::RemotePage::kCommandLineMax - 6, '5');
  struct Stranger {
    QString address;
    QByteArray cookie;
  };
  std::vector<Stranger> strangers;
  qint64 before = 0;
  for (int a = 0; a < kAddresses; ++a)
    for (int k = 0; k < kPerAddress; ++k) {
      const QString address = QString("127.0.0.%1").arg(a + 2);
      AddressedClient browser(port, address);
      const HttpResult page = browser.get("/");
      ASSERT_EQ(page.status, 200) << "stranger " << strangers.size() << " at " << address.toStdString();
      strangers.push_back({address, page.header("Set-Cookie").split(';').first()});
      for (int line = 0; line < 8; ++line)
        ASSERT_EQ(browser.event("btnSend", {{"IWEdit1", longest}}).status, 200);
      // The first session, whole, has touched every path a session takes: the cost of the others
      // is counted from here.
      if (strangers.size() == 1) before = statusKb("VmRSS:");
    }
  ASSERT_TRUE(waitUntil([&] { return console.openConnections() == kPlaces; }))
      << console.openConnections() << " pipes open";
  const qint64 after = statusKb("VmRSS:");
  std::cout << "[ measured ] " << kPlaces << " sessions (the bound) with full memos: " << after
            << " kB resident, " << (after - before) << " kB more than with one ("
            << (after - before) * 1024 / (kPlaces - 1) << " bytes a session)\n";
  EXPECT_LT(after - before, 8 * 1024) << "the places cost too much";

  AddressedClient newcomer(port, "127.0.1.1");
  ASSERT_EQ(newcomer.get("/").status, 200) << "a new phone was turned away";
  EXPECT_EQ(newcomer.event("btn7").json()["chnl"].toString(), "7");
  std::vector<int> gone;
  for (int i = 0; i < kPlaces; ++i) {
    AddressedClient poll(port, strangers[size_t(i)].address);
    poll.setCookie(strangers[size_t(i)].cookie);
    if (poll.get("/state").status != 200) gone.push_back(i);
  }
  EXPECT_EQ(gone, std::vector<int>{0}) << "not just the session idle longest was ended";
  EXPECT_TRUE(waitUntil([&] { return console.openConnections() == kPlaces; }))
      << "the ended session's pipe: " << console.openConnections() << " pipes open";
  EXPECT_LT(peakKb(), kPeakLimitKb);
}

}  // namespace
