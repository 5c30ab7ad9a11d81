// A box with one button is a notice: shown and left on screen while every door from outside goes on.
// The boxes are the real windows, closing themselves late (VQ_DIALOG_DELAY_MS): a record refused
// during a fade and the start-up notices stand while remote commands are answered.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QUdpSocket>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace notices_hold_no_door {

constexpr int kOnScreenMs = 15000;
constexpr quint16 kFollowSpotPort = 5205;  // the console's default

QByteArray utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct NoticesHoldNoDoor : ::testing::Test, DrivenConsole {
  void TearDown() override {
    if (console.running()) EXPECT_TRUE(console.stop());
  }
  QByteArray log() {
    QFile f(console.path("LogFile.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A "read" from the remote client answered within `ms`.
  bool readAnsweredWithin(int ms) {
    received.clear();
    send("read 1\r\n");
    return ConsoleProcess::waitFor(
        [&] {
          received += client.readAll();
          return received.contains("read");
        },
        ms);
  }
};

TEST_F(NoticesHoldNoDoor, ARecordRefusedDuringAFadeLeavesItsNoticeAndEveryDoorAnswers) {
  console.setDialogDelay(kOnScreenMs);
  // Cue 2 fades in 20 s: it is still running when the record comes.
  console.writeFile("show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}, 200).encode());
  startOn("show.lcue", 64);
  if (HasFatalFailure()) return;
  send("play 2\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(2) > 0; })) << "cue 2 did not start";
  send("record\r\n");
  ASSERT_TRUE(console.waitForDialog("Cue running!")) << console.dialogs().join('\n').toStdString();
  QElapsedTimer onScreen;
  onScreen.start();
  const QString shown = console.dialogs().filter("Cue running!").first();
  EXPECT_TRUE(shown.startsWith("Cue running!\tCannot record while a cue is running, sorry.\tCancel"))
      << shown.toStdString();

  // While it stands: the remote client is answered, the follow-spot port and OSC are heard.
  EXPECT_TRUE(readAnsweredWithin(5000)) << "the remote client waited for the notice";
  QTcpSocket followSpot;
  followSpot.connectToHost(QHostAddress::LocalHost, kFollowSpotPort);
  ASSERT_TRUE(followSpot.waitForConnected(5000));
  followSpot.write(utf16("set 3@50" + QString(QChar(0x1E))));
  followSpot.flush();
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(3) == 127; }, 5000));
  QUdpSocket osc;
  const auto padded = [](QByteArray s) {
    s.append('\0');
    while (s.size() % 4) s.append('\0');
    return s;
  };
  // An OSC text the console does not know: its own notice waits its turn in the log.
  osc.writeDatagram(padded("/vqlight") + padded(",s") + padded("hello"), QHostAddress::LocalHost, oscPort);
  EXPECT_TRUE(
      ConsoleProcess::waitFor([&] { return log().contains("Notice not shown: OSC message error"); }, 5000))
      << log().toStdString();
  ASSERT_LT(onScreen.elapsed(), kOnScreenMs) << "the machine was too slow for this test";
  EXPECT_EQ(console.dialogCount("Cue running!"), 1);
}

// The notices the console may raise while it starts: each stands on screen while the remote client
// connects and is answered.
struct StartUpCase {
  const char* title;
  const char* name;
};

class StartUpNoticeHoldsNoDoor : public NoticesHoldNoDoor,
                                 public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpNoticeHoldsNoDoor, TheRemoteClientIsAnsweredWhileItStands) {
  const QString title = GetParam().title;
  console.setDialogDelay(kOnScreenMs);
  QString settings = "[Settings]\nDMXdevice=0\nMaxChannels=64\n";
  if (title == "Logging is Enabled") settings += "Logging=1\nComPort=" + widget.devicePath() + "\n";
  if (title == "Warning") settings += "ComPort=/dev/vq-no-such-port\n";
  if (title == "Submasters needed") {
    settings += "ComPort=" + widget.devicePath() + "\n";
    console.writeFile("loop.lcue", showCue(100, {{5, 255}}).encode());
    console.writeFile("show.subs", loopSubmasterFile(1, "Loop", console.path("loop.lcue")));
  }
  console.writeFile("show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}).encode());
  console.writeSettings(settings);
  ASSERT_TRUE(console.start({console.path("show.lcue")}));
  ASSERT_TRUE(console.waitForDialog(title)) << console.dialogs().join('\n').toStdString();
  QElapsedTimer onScreen;
  onScreen.start();

  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(client, received, 8000))
      << "the remote server did not greet";
  EXPECT_TRUE(readAnsweredWithin(5000)) << "the remote client waited for \"" << GetParam().title << "\"";
  send("set 7@40\r\nread 7\r\n");
  EXPECT_TRUE(ConsoleProcess::waitFor(
      [&] {
        received += client.readAll();
        return received.contains("read40");
      },
      5000))
      << received.toStdString();
  ASSERT_LT(onScreen.elapsed(), kOnScreenMs) << "the machine was too slow for this test";
  EXPECT_EQ(console.dialogCount(title), 1);
}

INSTANTIATE_TEST_SUITE_P(Notices, StartUpNoticeHoldsNoDoor,
                         ::testing::Values(StartUpCase{"Logging is Enabled", "LoggingIsEnabled"},
                                           StartUpCase{"Warning", "NoValidDmxInterface"},
                                           StartUpCase{"Submasters needed", "SubmastersNeeded"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace notices_hold_no_door
