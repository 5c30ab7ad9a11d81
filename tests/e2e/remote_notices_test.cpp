// What the doors from outside do at their edges, on the whole console: a notice raised by a remote
// message stops no door while it is on screen; a character split across a pause on the follow-spot
// port keeps every later character in step; a follow-spot message past its commands says so; a
// "play" with a line end is no bare "play"; and a signal drops the commands that wait, whatever holds
// them. Dialogs are the real windows, answered late (VQ_DIALOG_DELAY_MS) where that matters.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <csignal>

#include "tests/e2e/driven_console.h"

namespace remote_edges {

constexpr quint16 kFollowSpotPort = 5205;  // the console's default
const QString kRs(QChar(0x1E));

QByteArray utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray oscPadded(QByteArray s) {
  s.append('\0');
  while (s.size() % 4) s.append('\0');
  return s;
}

QByteArray oscCommand(const QByteArray& text) {
  return oscPadded("/vqlight") + oscPadded(",s") + oscPadded(text);
}

struct RemoteEdges : ::testing::Test, DrivenConsole {
  QTcpSocket followSpot;

  void TearDown() override {
    if (console.running()) EXPECT_TRUE(console.stop());
  }
  void connectFollowSpot() {
    QByteArray greeting;
    followSpot.connectToHost(QHostAddress::LocalHost, kFollowSpotPort);
    ASSERT_TRUE(ConsoleProcess::waitFor([&] {
      greeting += followSpot.readAll();
      return greeting == "Connected\r\n";
    }));
  }
  bool waitForReplyWithin(const QByteArray& reply, int ms) {
    return ConsoleProcess::waitFor(
        [&] {
          received += client.readAll();
          return received.contains(reply);
        },
        ms);
  }
  QByteArray log() {
    QFile f(console.path("LogFile.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

}  // namespace remote_edges

using remote_edges::kRs;
using remote_edges::oscCommand;
using remote_edges::RemoteEdges;
using remote_edges::utf16;

TEST_F(RemoteEdges, ANoticeFromADatagramStopsNoDoorAndLaterOnesAreCountedInTheLog) {
  constexpr int kNoticeOnScreenMs = 8000;
  console.setDialogDelay(kNoticeOnScreenMs);
  startOn("demo.lcue", 256);
  connectFollowSpot();
  QUdpSocket udp;
  udp.writeDatagram(remote_edges::oscCommand("hello"), QHostAddress::LocalHost, oscPort);
  ASSERT_TRUE(console.waitForDialog("OSC message error")) << console.dialogs().join('\n').toStdString();
  QElapsedTimer onScreen;
  onScreen.start();

  // While it is on screen: the remote client is answered, the follow-spot port and OSC are heard.
  send("read 1\r\n");
  ASSERT_TRUE(waitForReplyWithin("read", 4000)) << "the remote client was not answered";
  followSpot.write(remote_edges::utf16("set 3@50" + remote_edges::kRs));
  followSpot.flush();
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(3) == 127; }, 3000));
  // Later notices (another unknown OSC text, a remote client's error report) are not shown.
  udp.writeDatagram(remote_edges::oscCommand("hello again"), QHostAddress::LocalHost, oscPort);
  received.clear();
  send("error from the remote\r\n");
  ASSERT_TRUE(waitForReplyWithin("errorUnknown Lighting command: error from the remote", 3000))
      << received.toStdString();
  ASSERT_LT(onScreen.elapsed(), kNoticeOnScreenMs) << "the machine was too slow for this test";
  EXPECT_EQ(console.dialogCount("OSC message error"), 1);
  EXPECT_EQ(console.dialogCount("Remote problem"), 0);

  // Once it is closed, the log counts the notices that were not shown, and the next one shows.
  ASSERT_TRUE(
      ConsoleProcess::waitFor([&] { return log().contains("Notices not shown while one was on screen: 2"); },
                              kNoticeOnScreenMs + 5000))
      << log().toStdString();
  EXPECT_TRUE(log().contains("Notice not shown: OSC message error"));
  EXPECT_TRUE(log().contains("Notice not shown: Remote problem"));
  udp.writeDatagram(remote_edges::oscCommand("hello once more"), QHostAddress::LocalHost, oscPort);
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return console.dialogCount("OSC message error") == 2; }, 5000));
}

TEST_F(RemoteEdges, AFollowSpotCharacterSplitAcrossAPauseKeepsTheStreamInStep) {
  startOn("demo.lcue", 256);
  connectFollowSpot();
  send("set 12@40\r\n");
  ASSERT_TRUE(waitForLevel(12, 102));
  // "read 12" and a separator, cut after the fifth byte (inside the third character); the rest
  // follows after a pause longer than the port's idle flush.
  const QByteArray message = remote_edges::utf16("read 12" + remote_edges::kRs);
  followSpot.write(message.left(5));
  followSpot.flush();
  ConsoleProcess::settle(300);
  followSpot.write(message.mid(5));
  followSpot.flush();
  ASSERT_TRUE(waitForReplyWithin("read40", 5000)) << received.toStdString();
  // The empty remainder after the separator is answered as an unknown command, and nothing else.
  ASSERT_TRUE(waitForReplyWithin("errorUnknown Lighting command: \r\n", 3000)) << received.toStdString();
  ConsoleProcess::settle(300);
  received += client.readAll();
  EXPECT_EQ(received, "read40\r\nerrorUnknown Lighting command: \r\n");
}

TEST_F(RemoteEdges, AFollowSpotMessagePastItsCommandsSaysHowManyWereNotRun) {
  startOn("demo.lcue", 256);
  connectFollowSpot();
  QString text;
  for (int i = 0; i < 64; ++i) text += "set 1@5" + remote_edges::kRs;
  text += "set 2@50" + remote_edges::kRs + remote_edges::kRs + "set 3@50" + remote_edges::kRs;
  followSpot.write(remote_edges::utf16(text));
  followSpot.flush();
  EXPECT_TRUE(waitForReplyWithin("errorToo many commands: 2 not run\r\n", 5000)) << received.toStdString();
  ASSERT_TRUE(waitForLevel(1, 13));
  ConsoleProcess::settle(4000);
  EXPECT_NE(wireLevel(2), 127);
  EXPECT_NE(wireLevel(3), 127);
}

TEST_F(RemoteEdges, PlayWithALineEndIsASyntaxErrorAndABarePlayRunsTheCue) {
  startOn("demo.lcue", 256);
  send("goto 1\r\nplay\r\n");
  ASSERT_TRUE(waitForReplyWithin("errorProblem with Cue syntax.\r\n", 5000)) << received.toStdString();
  ConsoleProcess::settle(1500);
  received += client.readAll();
  EXPECT_FALSE(received.contains("done")) << "a cue ran";
  // Without a line end (the text alone, taken once the port has been quiet), the current cue runs.
  received.clear();
  send("play");
  EXPECT_TRUE(waitForReplyWithin("done\r\n", 20000)) << received.toStdString();
  EXPECT_FALSE(received.contains("error")) << received.toStdString();
}

TEST_F(RemoteEdges, ASignalWhileAQuestionIsOpenDropsTheCommandsWaitingAndSaysHowMany) {
  console.setDialogDelay(20000);
  console.setDialogAnswers("No");
  startOn("demo.lcue", 256);
  // Unrecorded changes, then a second client asks for the next cue: the question is on screen.
  send("goto 1\r\nset 5@20\r\n");
  ASSERT_TRUE(waitForLevel(5, 51));
  QTcpSocket asker;
  QByteArray greeting;
  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(asker, greeting));
  asker.write("play next\r\n");
  asker.flush();
  ASSERT_TRUE(console.waitForDialog("Unrecorded Changes"));
  received.clear();
  send("set 8@55\r\nrecord\r\nread 8\r\n");
  ConsoleProcess::settle(1000);

  console.signal(SIGTERM);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    received += client.readAll();
    return !console.running();
  }));
  received += client.readAll();
  EXPECT_FALSE(received.contains("read")) << received.toStdString();
  EXPECT_EQ(console.dialogCount("Cue running!"), 0) << console.dialogs().join('\n').toStdString();
  const auto& frames = widget.frames();
  EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [](const auto& f) {
    return f.label == 6 && f.payload.size() > 8 && uint8_t(f.payload[8]) == 140;
  })) << "the held level reached the wire";
  EXPECT_TRUE(log().contains("Remote commands dropped at close: 3")) << log().toStdString();
}
