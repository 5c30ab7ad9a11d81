// Commands from outside run between whole operations, as the operator works on a real X display
// (Xvfb with openbox): a command that waited behind the show's file chooser while another show was
// opened is refused with an error reply, never run against the new show nor lost in silence; and
// commands that waited behind a Delete's question run once the Delete is done, on the cue they name.

#include <gtest/gtest.h>

#include <QFile>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace held_commands_on_x {

constexpr int kAnsweredAfterMs = 20000;

struct HeldCommandsOnX : ConsoleOnX {
  void SetUp() override { startDisplay(); }

  // The visible window of the console with this title, waited for up to `ms`.
  QString waitForWindow(const QString& title, int ms = 10000) {
    QString found;
    ConsoleProcess::waitFor([&] { return !(found = windowTitled(title)).isEmpty(); }, ms);
    return found;
  }
  QList<CueRecord> cues(const QString& name) {
    QFile f(d.console.path(name));
    QList<CueRecord> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = f.readAll();
    for (qsizetype at = 0; at + kCueRecordSize <= all.size(); at += kCueRecordSize)
      out << CueRecord::decode(all.mid(at, kCueRecordSize));
    return out;
  }
  bool replyWithin(const QByteArray& reply, int ms) {
    return ConsoleProcess::waitFor(
        [&] {
          d.received += d.client.readAll();
          return d.received.contains(reply);
        },
        ms);
  }
};

TEST_F(HeldCommandsOnX, ACommandHeldBehindTheChooserWhileAnotherShowOpensIsRefusedWithAReply) {
  if (HasFatalFailure()) return;
  d.console.writeFile("show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}).encode());
  d.console.writeFile("other.lcue", showCue(100, {{11, 255}}).encode() + showCue(200, {{12, 255}}).encode());
  x.host(d.console);
  d.console.setDialogDelay(kAnsweredAfterMs);
  d.startOn("show.lcue", 64);
  if (HasFatalFailure()) return;
  main = x.mainWindow(d.console);
  ASSERT_FALSE(main.isEmpty());
  ConsoleProcess::settle(500);
  d.send("goto 1\r\nread 1\r\n");
  ASSERT_TRUE(d.waitForReply("read")) << d.received.toStdString();

  // File > Load Show from the keyboard: the chooser opens; a GO arrives over TCP and waits.
  x.xdotool({"windowactivate", "--sync", main});
  x.xdotool({"key", "--delay", "150", "alt+f", "Down", "Return"});
  const QString chooser = waitForWindow("Select Cue file");
  ASSERT_FALSE(chooser.isEmpty()) << "the file chooser did not open";
  d.received.clear();
  d.send("play next\r\n");
  ConsoleProcess::settle(1000);
  d.received += d.client.readAll();
  EXPECT_TRUE(d.received.isEmpty()) << d.received.toStdString();

  // The other show is picked: the GO meant for the show that has gone is refused, and says so.
  x.xdotool({"windowactivate", "--sync", chooser});
  x.xdotool({"type", "--delay", "60", d.console.path("other.lcue")});
  x.press("Return");
  ASSERT_TRUE(replyWithin("errorShow changed, not run: play next\r\n", 15000))
      << "no reply to the held command: " << d.received.toStdString();
  ConsoleProcess::settle(2000);
  for (int channel : {1, 2, 11, 12})
    EXPECT_EQ(d.wireLevel(channel), 0) << "a cue played on channel " << channel;

  // The new show runs what comes now.
  d.send("play next\r\n");
  EXPECT_TRUE(d.waitForLevel(11, 255)) << "GO did not play the new show's cue";
}

// New Show's first question is open when a GO for the show that is open arrives: it waits behind the
// question, the save chooser and the making of the new show, and is then refused with a reply; it
// never plays a cue of either show. The new show, left without a cue, is removed at the close and
// leaves the recent shows with it.
TEST_F(HeldCommandsOnX, AGoArrivingAsNewShowAsksIsRefusedOnceTheNewShowIsMade) {
  if (HasFatalFailure()) return;
  d.console.writeFile("show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}).encode() +
                                       showCue(300, {{3, 255}}).encode());
  x.host(d.console);
  // "Create a new Directory?" answers No, late; the save chooser then waits as long for the test's
  // keys before it cancels itself.
  d.console.setDialogAnswers("No");
  d.console.setDialogDelay(8000);
  d.startOn("show.lcue", 64);
  if (HasFatalFailure()) return;
  main = x.mainWindow(d.console);
  ASSERT_FALSE(main.isEmpty());
  ConsoleProcess::settle(500);
  d.send("goto 1\r\nread 1\r\n");
  ASSERT_TRUE(d.waitForReply("read")) << d.received.toStdString();

  // File > New Show from the keyboard; as its first question opens, "play 3" arrives.
  x.xdotool({"windowactivate", "--sync", main});
  x.xdotool({"key", "--delay", "150", "alt+f", "Return"});
  ASSERT_TRUE(d.console.waitForDialog("Create a new Directory?", 10000))
      << d.console.dialogs().join('\n').toStdString();
  d.received.clear();
  d.send("play 3\r\n");
  const QString chooser = waitForWindow("Select Directory and Enter the new File name", 15000);
  ASSERT_FALSE(chooser.isEmpty()) << "the save chooser did not open";
  d.received += d.client.readAll();
  EXPECT_TRUE(d.received.isEmpty()) << d.received.toStdString();
  EXPECT_EQ(d.wireLevel(3), 0) << "cue 3 played while New Show asked";

  const QString made = d.console.path("NEW1.lcue");
  x.xdotool({"windowactivate", "--sync", chooser});
  x.xdotool({"type", "--delay", "30", made});
  x.press("Return");
  ASSERT_TRUE(replyWithin("errorShow changed, not run: play 3\r\n", 15000))
      << "no reply to the held command: " << d.received.toStdString();
  EXPECT_FALSE(d.received.contains("done")) << d.received.toStdString();
  ConsoleProcess::settle(1500);
  EXPECT_EQ(d.wireLevel(3), 0) << "the held GO played a cue";
  EXPECT_TRUE(QFile::exists(made));

  ASSERT_TRUE(d.console.stop());
  EXPECT_FALSE(QFile::exists(made)) << "an empty new show is removed at the close";
  QFile ini(d.console.path("vqlighting.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray settings = ini.readAll();
  const qsizetype mru = settings.indexOf("[MRU List]");
  ASSERT_GE(mru, 0) << settings.toStdString();
  const QByteArray recent = settings.mid(mru, settings.indexOf("\n[", mru) - mru);
  EXPECT_FALSE(recent.contains("NEW1.lcue")) << recent.toStdString();
}

TEST_F(HeldCommandsOnX, CommandsThatArriveDuringADeleteRunAfterItOnTheCueTheyName) {
  if (HasFatalFailure()) return;
  QByteArray show;
  for (int k = 1; k <= 20; ++k) show += showCue(100 * k).encode();
  d.console.writeFile("show.lcue", show);
  x.host(d.console);
  // The Delete's question answers itself "Yes" after this long.
  d.console.setDialogDelay(3000);
  d.startOn("show.lcue", 64);
  if (HasFatalFailure()) return;
  main = x.mainWindow(d.console);
  ASSERT_FALSE(main.isEmpty());
  ConsoleProcess::settle(500);

  // Row 2 of the cue list, then Delete.
  x.click(main, QPoint(99, 145 + 24));
  // "Delete" stands last in the tool bar's first row, right of "Ins After" (at 759, 35); right of it
  // the bar is empty.
  for (int left = 805; left <= 925 && d.console.dialogCount("Delete Cue") == 0; left += 10) {
    x.click(main, QPoint(left, 35));
    ConsoleProcess::waitFor([&] { return d.console.dialogCount("Delete Cue") > 0; }, 700);
  }
  ASSERT_TRUE(d.console.waitForDialog("Delete Cue", 10000)) << d.console.dialogs().join('\n').toStdString();
  ASSERT_TRUE(d.console.dialogs().filter("Delete Cue").first().contains("Delete Cue Call 2?"));
  // While the question is open, and so while the Delete runs after it, the commands come.
  d.received.clear();
  d.send("goto 10\r\nset 1@77\r\nrecord\r\nread 1\r\n");
  ASSERT_TRUE(replyWithin("read77", 20000)) << d.received.toStdString();
  ConsoleProcess::settle(1000);

  const QList<CueRecord> after = cues("show.lcue");
  ASSERT_EQ(after.size(), 19) << "cue 2 was deleted";
  for (const CueRecord& c : after) {
    EXPECT_NE(c.cueNumber, 200);
    EXPECT_EQ(uint8_t(c.levels[0]), c.cueNumber == 1000 ? 196 : 0) << "cue " << c.cueNumber / 100;
  }
}

}  // namespace held_commands_on_x
