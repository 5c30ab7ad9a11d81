// The levels on stage as the wire of the USB Pro widget simulator carries them: a fade stopped by
// the remote "stop" and by the Pause key stands still, a level typed into a soft-patched channel
// fades to the next cue's level like any other, and a locked show neither takes nor remembers a
// level it refused. Keys and clicks go through a real X display (Xvfb) as an operator's would.

#include <gtest/gtest.h>

#include <QFile>
#include <QPoint>
#include <vector>

#include "console/engine/cue_record.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/x_display.h"

namespace {

CueRecord stageCue(int number, int fadeTenths, std::vector<std::pair<int, int>> levels) {
  CueRecord c;
  c.cueNumber = number;
  c.setDescriptionText("cue " + QString::number(number / 100));
  c.channelCountField = 640;  // 64 channels, side files following the program
  c.cueKind = kCueNormalDmx;
  c.fadeUpTime = c.fadeDownTime = fadeTenths;
  for (const auto& [channel, level] : levels) c.levels[channel - 1] = char(level);
  return c;
}

// Channels 1 and 2 drive addresses 10 and 11 (and channels 10 and 11 the addresses 1 and 2);
// channel 3 drives address 3 at full and address 40 at half; channel 40 drives nothing; every other
// channel its own address.
QByteArray stagePatch() {
  QByteArray patch = "-1\r\n";
  for (int k = 1; k <= 64; ++k) {
    QString dimmers = QString::number(k);
    if (k == 1 || k == 2) dimmers = QString::number(k + 9);
    if (k == 10 || k == 11) dimmers = QString::number(k - 9);
    if (k == 3) dimmers = "3 40/50";
    if (k == 40) dimmers = "";
    patch += QString("%1,%2,,\r\n").arg(k).arg(dimmers).toLatin1();
  }
  return patch;
}

// The channel whose level reaches address `address` (at full) under stagePatch().
int stageChannelOnAddress(int address) {
  switch (address) {
    case 10:
    case 11:
      return address - 9;
    case 1:
    case 2:
      return address + 9;
    default:
      return address;
  }
}

// The levels address `address` took on the wire since frame `from`, each change once.
std::vector<int> stageChanges(DrivenConsole& d, size_t from, int address) {
  std::vector<int> levels;
  const auto& frames = d.widget.frames();
  for (size_t i = from; i < frames.size(); ++i) {
    if (frames[i].label != 6 || frames[i].payload.size() <= address) continue;
    const int level = uint8_t(frames[i].payload[address]);
    if (levels.empty() || levels.back() != level) levels.push_back(level);
  }
  return levels;
}

// Cue 1 holds channel 2 at 10 %; cue 2 brings channel 1 to full over 20 s and keeps channel 2 at
// 10 %; cue 3 is dark at once.
QByteArray stageFadeShow() {
  return stageCue(100, 0, {{2, 26}}).encode() + stageCue(200, 200, {{1, 255}, {2, 26}}).encode() +
         stageCue(300, 0, {}).encode();
}

struct StoppedFade : ::testing::Test, DrivenConsole {
  void start() {
    console.writeFile("vqlighting.spch", stagePatch());
    console.writeFile("show.lcue", stageFadeShow());
    startOn("show.lcue", 64);
  }
};

}  // namespace

// The remote "stop" during a 20 s fade: channel 1 (address 10) stands where it was, and the fade
// timer's frames stop changing it.
TEST_F(StoppedFade, TheRemoteStopHoldsAFadeWhereItStands) {
  start();
  send("goto 2\r\n");
  ConsoleProcess::settle(300);
  send("play 2\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(10) > 0; }));
  ConsoleProcess::settle(1500);
  send("stop\r\n");
  ConsoleProcess::settle(300);
  const int stopped = wireLevel(10);
  EXPECT_GT(stopped, 0);
  EXPECT_LT(stopped, 255);
  const size_t from = widget.frames().size();
  ConsoleProcess::settle(2000);
  EXPECT_EQ(wireLevel(10), stopped) << "the fade went on after stop";
  const std::vector<int> after = stageChanges(*this, from, 10);
  EXPECT_TRUE(after.empty() || after == std::vector<int>{stopped}) << after.size() << " levels after stop";
  // The next cue plays from where the stopped fade left the channel.
  send("play 3\r\n");
  EXPECT_TRUE(waitForLevel(10, 0));
  EXPECT_TRUE(console.stop());
}

// A loop cue jumping back, stopped by the remote: the loop ends and the cue after the loop cue is
// selected, as before.
TEST_F(StoppedFade, TheRemoteStopStillEndsALoop) {
  CueRecord loopCue = stageCue(300, 0, {});
  loopCue.loopTarget = 100;
  loopCue.loopCount = 0;  // for ever
  console.writeFile("vqlighting.spch", stagePatch());
  console.writeFile("show.lcue", stageCue(100, 0, {{2, 26}}).encode() +
                                     stageCue(200, 0, {{2, 255}}).encode() + loopCue.encode() +
                                     stageCue(400, 0, {{4, 255}}).encode());
  startOn("show.lcue", 64);
  // Each cue ends (and the next is selected) before the next GO.
  auto play = [&](const QByteArray& command) {
    received.clear();
    send(command);
    return waitForReply("done");
  };
  ASSERT_TRUE(play("goto 1\r\nplay 1\r\n"));
  EXPECT_EQ(wireLevel(11), 26);
  // A bare "play" (no line end) runs the cue that is selected.
  ASSERT_TRUE(play("play"));
  EXPECT_EQ(wireLevel(11), 255);
  ASSERT_TRUE(play("play"));  // the loop cue: back to cue 1, which plays
  EXPECT_EQ(wireLevel(11), 26);
  send("stop\r\n");
  ConsoleProcess::settle(500);
  send("play");  // the cue after the loop cue
  EXPECT_TRUE(waitForLevel(4, 255));
  EXPECT_TRUE(console.stop());
}

namespace {

// The same show on a real X display, with the grid found by clicking as an operator does.
struct LevelsOnX : ::testing::Test {
  XDisplay x;
  DrivenConsole d;
  QString window;
  QPoint knownSpot;
  int known = 0, perRow = 0;

  void startOn(const QByteArray& show, const QString& answers = {}) {
    ASSERT_NO_FATAL_FAILURE(x.startForTest(false));
    d.console.writeFile("vqlighting.spch", stagePatch());
    d.console.writeFile("show.lcue", show);
    if (!answers.isEmpty()) d.console.setDialogAnswers(answers);
    x.host(d.console);
    d.startOn("show.lcue", 64);
    window = x.mainWindow(d.console);
    ASSERT_FALSE(window.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(500);
    x.xdotool({"windowfocus", "--sync", window});
  }
  void TearDown() override {
    if (d.console.running()) {
      EXPECT_TRUE(d.console.stop());
    }
  }

  void click(QPoint at) { x.click(window, at); }
  void key(const QString& name) { x.press(name); }
  // The channel a click at `at` selects: Home puts the selected channels at full; Esc blacks out.
  int channelAt(QPoint at) {
    click(at);
    key("Home");
    int found = 0;
    ConsoleProcess::waitFor(
        [&] {
          for (int a = 1; a <= 64 && !found; ++a)
            if (d.wireLevel(a) == 255) found = stageChannelOnAddress(a);
          return found != 0;
        },
        1000);
    key("Escape");
    return found;
  }
  bool findGrid() {
    for (int y = 90; y < 320 && !known; y += 14) {
      knownSpot = QPoint(520, y);
      known = channelAt(knownSpot);
    }
    if (!known) return false;
    // The row below: a cell is 58 pixels high; a click near the edge of one may miss it.
    for (int dy : {58, 52, 64}) {
      const int below = channelAt(knownSpot + QPoint(0, dy));
      if (below > known) {
        perRow = below - known;
        return true;
      }
    }
    return false;
  }
  QPoint editSpot(int channel) const {
    const int dx = (channel - 1) % perRow - (known - 1) % perRow;
    const int dy = (channel - 1) / perRow - (known - 1) / perRow;
    return knownSpot + QPoint(dx * 60, dy * 58) + QPoint(10, 22);
  }
};

}  // namespace

// The Pause key, then the tool button "Stop", during a 20 s fade: each holds channel 1 (address 10)
// where it stands.
TEST_F(LevelsOnX, ThePauseKeyAndTheStopButtonHoldAFadeWhereItStands) {
  startOn(stageFadeShow());
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Pause" : "Stop");
    // Dark first, and that cue ended: its end selects no other cue under the next ones.
    d.received.clear();
    d.send("play 3\r\n");
    ASSERT_TRUE(d.waitForReply("done"));
    ASSERT_EQ(d.wireLevel(10), 0);
    d.send("goto 2\r\n");
    ConsoleProcess::settle(300);
    d.send("play 2\r\n");
    ASSERT_TRUE(ConsoleProcess::waitFor([&] { return d.wireLevel(10) > 0; }));
    ConsoleProcess::settle(1500);
    if (byKey)
      key("Pause");
    else
      click({230, 68});  // "Stop" on the tool bar
    ConsoleProcess::settle(300);
    const int stopped = d.wireLevel(10);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 255);
    const size_t from = d.widget.frames().size();
    ConsoleProcess::settle(2000);
    EXPECT_EQ(d.wireLevel(10), stopped) << "the fade went on after Pause";
    const std::vector<int> after = stageChanges(d, from, 10);
    EXPECT_TRUE(after.empty() || after == std::vector<int>{stopped}) << after.size() << " levels after Pause";
  }
}

// A level typed into channel 2 (address 11) and dropped by answering No to "Unrecorded Changes":
// the cue replayed and the next GO put channel 2 back to its cue level, 10 %. The same for channel
// 3, whose second address takes half its level.
TEST_F(LevelsOnX, ATypedLevelOnAPatchedChannelGoesBackToTheCueLevel) {
  // Cues 1 and 2 both hold channel 2 at 10 % and channel 3 dark, at once.
  startOn(stageCue(100, 0, {{2, 26}}).encode() + stageCue(200, 0, {{2, 26}}).encode(), "No,No");
  ASSERT_TRUE(findGrid()) << "no channel cell answered a click";
  struct Case {
    int channel;
    const char* keys;
    int address, typed;
    int otherAddress, otherTyped;
    int cueLevel;
  };
  for (const Case& c : {Case{2, "50", 11, 127, 0, 0, 26}, Case{3, "100", 3, 255, 40, 128, 0}}) {
    SCOPED_TRACE("channel " + std::to_string(c.channel));
    d.send("goto 1\r\nplay 1\r\n");
    ASSERT_TRUE(d.waitForLevel(11, 26));
    ASSERT_TRUE(d.waitForLevel(c.address, c.cueLevel));
    ConsoleProcess::settle(500);
    click(editSpot(c.channel));
    x.xdotool({"type", "--delay", "80", c.keys});
    ASSERT_TRUE(d.waitForLevel(c.address, c.typed)) << "the typed level did not land";
    if (c.otherAddress) {
      EXPECT_TRUE(d.waitForLevel(c.otherAddress, c.otherTyped));
    }
    // Back to cue 1: the changes are dropped (No) and cue 1 replays; then GO.
    d.send("goto 1\r\n");
    ASSERT_TRUE(d.console.waitForDialog("Unrecorded Changes"));
    d.send("play 1\r\n");
    EXPECT_TRUE(d.waitForLevel(c.address, c.cueLevel)) << "the typed level stayed on stage";
    if (c.otherAddress) {
      EXPECT_TRUE(d.waitForLevel(c.otherAddress, 0));
    }
    ConsoleProcess::settle(500);
    EXPECT_EQ(d.wireLevel(c.address), c.cueLevel);
  }
}

// A locked show refuses a remote level: the output keeps its level, "read" answers the level on
// stage, and closing neither asks about unrecorded changes nor writes the refused level into the
// show.
TEST(LockedShow, ARefusedLevelIsNeitherShownNorRecorded) {
  DrivenConsole d;
  CueRecord first = stageCue(100, 0, {{5, 51}});
  first.lock = 1;
  d.console.writeFile("vqlighting.spch", stagePatch());
  d.console.writeFile("show.lcue", first.encode() + stageCue(200, 0, {}).encode());
  d.startOn("show.lcue", 64);
  d.send("goto 1\r\nplay 1\r\n");
  ASSERT_TRUE(d.waitForLevel(5, 51));
  ASSERT_TRUE(d.waitForReply("done"));
  d.send("goto 1\r\n");
  ConsoleProcess::settle(500);
  d.received.clear();
  d.send("set 8@50\r\nread 8\r\n");
  ASSERT_TRUE(d.waitForReply("read")) << d.received.toStdString();
  ConsoleProcess::settle(300);
  d.received += d.client.readAll();
  EXPECT_TRUE(d.received.contains("read0\r\n")) << d.received.toStdString();
  EXPECT_EQ(d.wireLevel(8), 0) << "the lock let the level out";
  // Without a remote client the console asks on screen about unrecorded changes.
  d.client.disconnectFromHost();
  ConsoleProcess::settle(300);
  ASSERT_TRUE(d.console.stop());
  EXPECT_EQ(d.console.dialogCount("Unrecorded Changes"), 0) << d.console.dialogs().join('\n').toStdString();
  QFile file(d.console.path("show.lcue"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), 2 * kCueRecordSize);
  EXPECT_EQ(uint8_t(bytes[cue_offset::Levels + 7]), 0) << "the refused level was recorded into cue 1";
  EXPECT_EQ(uint8_t(bytes[cue_offset::Levels + 4]), 51);
}
