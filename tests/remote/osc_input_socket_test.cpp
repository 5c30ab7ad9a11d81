// The OSC listener on loopback: datagrams in arrival order, the port check, input that goes on
// behind an open dialog, and liblo's oscsend as a sender.

#include "console/remote/osc_input_socket.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUdpSocket>

#include "console/remote/osc_input.h"
#include "tests/remote/osc_test_support.h"
#include "tests/support/dialog_recorder.h"

namespace {

// Upper bound in ms for every wait on the network, a child process or the event loop.
constexpr int kWaitMs = 5000;

// Each call uses a fresh loopback socket and fails the test unless the whole datagram was written.
// An ASSERT in a void helper returns only from the helper.
void sendTo(quint16 port, const OscBytes& datagram) {
  QUdpSocket sender;
  ASSERT_EQ(sender.writeDatagram(reinterpret_cast<const char*>(datagram.data()), qint64(datagram.size()),
                                 QHostAddress::LocalHost, port),
            qint64(datagram.size()));
}

class OscListenerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, which is read back with port(), so no fixed port is
  // needed.
  void SetUp() override { ASSERT_TRUE(listener.Activate(0, QHostAddress::LocalHost)); }
  FakeOscHost host;
  // input is declared before listener, so it is already built when listener is constructed with a
  // reference to it.
  OscInput input{host, testOperator()};
  OscListener listener{input};
};

TEST_F(OscListenerTest, HandlesDatagramsInArrivalOrder) {
  EXPECT_TRUE(listener.isActive());
  EXPECT_NE(listener.port(), 0);
  sendTo(listener.port(), oscString("/vqlight", "black"));
  sendTo(listener.port(), oscString("/vqlight", "end"));
  sendTo(listener.port(), oscString("/vqlight/play", "goto 2"));
  sendTo(listener.port(), OscBytes{'/', 'x'});  // malformed: dropped
  sendTo(listener.port(), oscString("/vqlight", "play 5"));
  // The malformed datagram adds no call. The five calls come from four good datagrams, because
  // play 5 gives both chooseCue 5 0 and btnPlayClick.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.size() >= 5; }, kWaitMs));
  EXPECT_EQ(host.calls,
            (QStringList{"btnBlackClick", "keyend", "chooseCue 2 0", "chooseCue 5 0", "btnPlayClick"}));
}

TEST_F(OscListenerTest, PortInUseIsReported) {
  FakeOscHost otherHost;
  OscInput otherInput(otherHost, testOperator());
  OscListener second(otherInput);
  // Activating on a port that is taken fails and leaves the listener inactive.
  EXPECT_FALSE(second.Activate(listener.port(), QHostAddress::LocalHost));
  EXPECT_FALSE(second.isActive());

  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  // The warning names the port text as it was given, 4444, not the number actually tried.
  EXPECT_FALSE(second.activateOrWarn(listener.port(), "4444", QHostAddress::LocalHost));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "OSC Network problem");
  EXPECT_EQ(dialogs.shown[0].text, "The OSC receive port 4444 is already in use.");
  EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Warning);
  EXPECT_EQ(dialogs.shown[0].buttons, DialogButtons::Ok);

  // A port another program holds fails the same way.
  QUdpSocket other;
  ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
  EXPECT_FALSE(second.Activate(other.localPort(), QHostAddress::LocalHost));
  // Ports outside 0..65535 fail as well.
  EXPECT_FALSE(second.Activate(70000, QHostAddress::LocalHost));
  EXPECT_FALSE(second.Activate(-1, QHostAddress::LocalHost));
}

TEST_F(OscListenerTest, AnInvalidPortIsReportedAsInvalidAndTheDefaultIsUsed) {
  FakeOscHost otherHost;
  OscInput otherInput(otherHost, testOperator());
  OscListener second(otherInput);
  QUdpSocket probe;  // a free port stands in for the default
  ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  const quint16 free = probe.localPort();
  probe.close();
  // Each out-of-range port falls back to the last argument as the default, and activation then
  // succeeds on that port.
  for (const int port : {70000, -1, 65536}) {
    SCOPED_TRACE(port);
    DialogRecorder dialogs;
    dialogs.answer(DialogResult::Ok);
    EXPECT_TRUE(second.activateOrWarn(port, QString::number(port), QHostAddress::LocalHost, free));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "OSC Network problem");
    EXPECT_EQ(dialogs.shown[0].text, "The OSC receive port " + QString::number(port) +
                                         " is not a valid port number. The default port " +
                                         QString::number(free) + " is used.");
    EXPECT_EQ(second.port(), free);
    // Deactivating frees the port, so the next pass can bind it again.
    second.Deactivate();
  }
}

TEST_F(OscListenerTest, MovesToAnotherPort) {
  const quint16 old = listener.port();
  QUdpSocket probe;
  ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  const quint16 next = probe.localPort();
  probe.close();
  ASSERT_TRUE(listener.Activate(next, QHostAddress::LocalHost));
  EXPECT_EQ(listener.port(), next);
  // The old port is free again.
  QUdpSocket reuse;
  // With DontShareAddress the bind fails if anything still holds the port, so success shows that
  // the move released it.
  EXPECT_TRUE(reuse.bind(QHostAddress::LocalHost, old, QAbstractSocket::DontShareAddress));
  sendTo(next, oscString("/vqlight", "end"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host.calls.isEmpty(); }, kWaitMs));
  EXPECT_EQ(host.calls, QStringList{"keyend"});

  listener.Deactivate();
  EXPECT_FALSE(listener.isActive());
  QUdpSocket free;
  EXPECT_TRUE(free.bind(QHostAddress::LocalHost, next, QAbstractSocket::DontShareAddress));
}

// While the error dialog of one datagram is open, later datagrams are still handled.
TEST_F(OscListenerTest, InputGoesOnBehindAnOpenDialog) {
  // Band 2 feeds output 5, so a level sent for channel 2 shows up at output 5.
  input.bands().setBand(2, "|5|");
  DialogRecorder dialogs;
  bool levelSeen = false;
  // The handler runs while the first error dialog is open. It sends a level and another bad
  // command, then waits for both, so levelSeen becomes true only if datagrams are handled while
  // the dialog is up.
  setDialogHandler([&](const MessageSpec& spec) {
    dialogs.shown.push_back(spec);
    sendTo(listener.port(), oscFloat("/eos/user/0/chan/2", 128.0f));
    sendTo(listener.port(), oscString("/vqlight", "nonsense"));
    levelSeen = QTest::qWaitFor([&] { return host.output[5] == 128 && !host.logLines.isEmpty(); }, kWaitMs);
    return DialogResult::Ok;
  });
  host.logLevel = 0;
  host.logLines.clear();
  sendTo(listener.port(), oscString("/vqlight", "hello"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty() && levelSeen; }, kWaitMs));
  // The second bad command produced a log line rather than a second dialog.
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(host.logLines,
            QStringList{"OSC message error: OSC message \"nonsense\" could not be recognized."});
}

// ---- liblo's oscsend as the sender ---------------------------------------------------------------

class OscsendTest : public OscListenerTest {
 protected:
  void SetUp() override {
    oscsend = QStandardPaths::findExecutable("oscsend");
    // GTEST_SKIP in SetUp skips the test body; the return comes before the listener is bound.
    if (oscsend.isEmpty()) GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    OscListenerTest::SetUp();
  }
  // oscsend 127.0.0.1 PORT ADDRESS TYPES VALUES...
  void send(const QStringList& message) {
    QProcess process;
    // The arguments are host, the listener's port, then the address, the type tags and the values.
    process.start(oscsend, QStringList{"127.0.0.1", QString::number(listener.port())} + message);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  // Sends an "end" after what was sent and waits for it: everything before it has been handled.
  void settle() {
    // Counting keyend calls before and removing them afterwards lets settle run several times in
    // one test without its own calls showing in host.calls.
    const int before = int(host.calls.count("keyend"));
    send({"/vqlight", "s", "end"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.count("keyend") > before; }, kWaitMs));
    host.calls.removeAll("keyend");
  }
  QString oscsend;
};

TEST_F(OscsendTest, CommandsFromOscsend) {
  send({"/vqlight", "s", "play 3"});
  send({"/vqlight/play", "s", "goto 12.5"});
  settle();
  EXPECT_EQ(host.calls, (QStringList{"chooseCue 3 0", "btnPlayClick", "chooseCue 6 0"}));
}

TEST_F(OscsendTest, LevelsFromOscsend) {
  input.bands().setBand(2, "|5|6|");
  // Band 2 drives outputs 5 and 6 with a minimum of 20, so a level of 7.0 is raised to 20.
  input.bands().setMinimum(2, 20);
  send({"/eos/user/0/chan/2", "f", "128.0"});
  settle();
  EXPECT_EQ(host.output[5], 128);
  EXPECT_EQ(host.output[6], 128);
  send({"/eos/user/0/chan/2", "f", "7.0"});
  send({"/eos/user/0/chan/2", "d", "250.0"});  // a double: not a type we take, dropped
  settle();
  EXPECT_EQ(host.output[5], 20);
  // Two float messages give two DMX sends; the double adds none.
  EXPECT_EQ(host.sendDmxCount, 2);
}

TEST_F(OscsendTest, TimecodeFromOscsend) {
  // Armed at 1510: 00:01:00:09 does not fire, :10 fires, and :11 adds no second GO.
  input.timecode().arm(1510);
  send({"/TC/time", "s", "00:01:00:09"});
  settle();
  EXPECT_TRUE(host.calls.isEmpty());
  send({"/TC/time", "s", "00:01:00:10"});
  send({"/TC/time", "s", "00:01:00:11"});
  settle();
  EXPECT_EQ(host.calls, QStringList{"btnPlayClick"});
}

TEST_F(OscsendTest, ArgumentsOfOtherTypes) {
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  dialogs.answer(DialogResult::Ok);
  // T carries no data, so the message is reported with the UNKNOWN_TYPETAG text.
  send({"/vqlight", "T"});  // a type tag without data: no argument is left to take
  send({"/vqlight", "i", "5"});
  send({"/vqlight", "sT", "black"});  // the tag without data after the text is stepped over
  settle();
  EXPECT_EQ(host.calls, QStringList{"btnBlackClick"});
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, "OSC message \"UNKNOWN_TYPETAG\"\n\rcould not be recognized.");
  // The integer argument is shown as its text and rejected like an unknown command.
  EXPECT_EQ(dialogs.shown[1].text, "OSC message \"5\"\n\rcould not be recognized.");
}

}  // namespace
