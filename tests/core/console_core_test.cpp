// The console without a window: a core made as the program's start-up makes it runs a cue to the
// wire and plays a bump key through its own output.

#include "console/core/console_core.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/engine/fade_engine.h"
#include "platform/message_dialog.h"
#include "tests/output/output_fakes.h"
#include "tests/support/bump_tables_setup.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/recorded_levels.h"
#include "tests/support/test_clock.h"

namespace {

// Eight channels patched one to one, live on a USB Pro behind a fake serial port, at 20 steps per
// second; the core's timers run on a test clock.
struct CoreWithoutWindow : ::testing::Test {
  ConsoleState S;
  TestClock clock;
  DialogRecorder dialogs;
  RecordingHost host{S};
  FakePort* port = nullptr;
  RecordedLevels grid{S, 0};  // only its view is used: the core owns the levels
  ConsoleCore core{S, clock};

  void SetUp() override {
    S.MaxChannels = 8;
    S.StepsPerSecond = 20;
    S.FadeInterval = 50;
    S.Bumps.setFadeSeconds(1.0f);
    for (int ch = 1; ch <= 1024; ++ch) S.Patch.PatchPercent[ch] = 100;
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
    S.InterfaceType = kInterfaceUsbPro;
    S.InterfaceOpen = true;
    S.LiveMode = true;
    // The parts in the order of the program's start-up; none is handed a window.
    ChannelLevels::Hooks window;
    window.traceLevel = [](const QString&) {};
    core.createLevels(grid, std::move(window)).reset(S.MaxChannels);
    core.createLoops({}, {});
    auto fake = std::make_unique<FakePort>();
    port = fake.get();
    port->open("/dev/ttyUSB0");
    core.createOutput(host, DmxInterface::Parts{std::move(fake), {}, {}});
    core.createSubmasters();
    core.createBumps({});
  }
  // Address `a` in the last frame that reached the wire (7E 06, length, start code, slots..., E7).
  int onWire(int a) const {
    if (port->writes.empty()) return -1;
    const QByteArray& frame = port->writes.back();
    return 4 + a < frame.size() - 1 ? uint8_t(frame[4 + a]) : -1;
  }
};

}  // namespace

TEST_F(CoreWithoutWindow, RunsACueToTheWire) {
  // Cue 1 of two, selected: channel 2 to full and channel 5 to 40 % in one second.
  S.Cues.resize(2);
  S.Cues.CueFileRecords = S.Cues.CueCount = 2;
  S.Rows.setCurrent(1);
  S.AutoAdvance = false;
  S.CueLevels = QByteArray(1024, '\0');
  S.CueLevels[1] = char(255);
  S.CueLevels[4] = char(102);

  ASSERT_EQ(core.playback().go(), Playback::Go::Start);
  core.playback().cueStarted(1);
  EXPECT_EQ(core.playback().mark(1), CueMark::Fading);
  ASSERT_FALSE(core.loops()->sendLoopCue(1));  // a level cue, not a loop file's
  const fade::FadeLength length = fade::startCue(S, {20, 20, 0, 0, 0}, false);
  fade::armFade(S, length.up, length.down);

  int ticks = 0;
  fade::Tick tick = fade::Tick::Stepped;
  while (tick == fade::Tick::Stepped && ticks < 1000) {
    tick = fade::tick(S, [this] { core.send(); });
    core.send();
    ++ticks;
    if (tick == fade::Tick::Stepped && ticks == 10) {
      // Half way up.
      EXPECT_GT(onWire(2), 100);
      EXPECT_LT(onWire(2), 155);
    }
  }
  ASSERT_EQ(tick, fade::Tick::Ended);
  EXPECT_EQ(onWire(2), 255);
  EXPECT_EQ(onWire(5), 102);
  EXPECT_EQ(onWire(1), 0);
  EXPECT_EQ(core.playback().cueDone().played, 1);
  EXPECT_TRUE(core.playback().played(1));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CoreWithoutWindow, BumpKeyPlaysThroughItsOutput) {
  bump_setup::tag(S.Bumps, 0, 3);  // the first key's normal bump: address 3
  const size_t before = port->writes.size();
  core.bumps()->keyDown(0, false);
  ASSERT_GT(port->writes.size(), before);
  EXPECT_EQ(onWire(3), 255);
  core.bumps()->keyUp(0);
  EXPECT_EQ(onWire(3), 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ConsoleCore, MakesItsPartsWhenAskedAndOwnsAStateOfItsOwn) {
  TestClock clock;
  ConsoleCore core(clock);
  EXPECT_EQ(&core.clock(), &clock);
  EXPECT_EQ(core.loops(), nullptr);
  EXPECT_EQ(core.output(), nullptr);
  EXPECT_EQ(core.submasters(), nullptr);
  EXPECT_EQ(core.bumps(), nullptr);
  EXPECT_EQ(core.remote(), nullptr);
  EXPECT_EQ(core.dispatcher(), nullptr);
  core.send();  // nothing to send through yet
  core.session().Unrecorded = true;
  EXPECT_TRUE(core.state().Unrecorded);
}

TEST_F(CoreWithoutWindow, ALoopStripAsksTheLoopsForItsFile) {
  // A loop-file strip whose file is not there: raising its fader has the loops read the file,
  // which they report as the cue file's problem; while they read it, the strips know.
  QTemporaryDir dir;
  SubmasterStrip& strip = core.submasters()->mixer().strips[0];
  strip.title = "Chase";
  strip.loopFile = dir.filePath("chase.lcue");
  QStringList asked;
  bool loadingSeen = false;
  setDialogHandler([&](const MessageSpec& spec) {
    asked << spec.title;
    loadingSeen = core.submasters()->state().SubLoopLoaded;
    return defaultAnswer(spec);
  });
  core.submasters()->setFader(0, 100);
  EXPECT_EQ(asked, QStringList{"Cue File problem"});
  EXPECT_TRUE(loadingSeen);
  EXPECT_FALSE(core.submasters()->state().SubLoopLoaded);
}

TEST_F(CoreWithoutWindow, ALostInterfaceStopsTheCuePlayersFade) {
  // The output reaches the cue fade through the core: a failed write on the serial link stops the
  // player's own fade timer, which no window mirrors.
  S.WarnLostInterface = true;
  dialogs.answer(DialogResult::Ok);  // the warning of the lost interface
  core.player()->startTimer();
  ASSERT_TRUE(core.player()->running());
  port->failWrites = true;
  core.send();
  EXPECT_FALSE(core.player()->running());
  EXPECT_FALSE(S.InterfaceOpen);
  EXPECT_EQ(host.fadeStops, 0);  // the window's host is not the fade
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(CoreWithoutWindow, FrameTracesWaitWhileTheCuePlayerFades) {
  // A frame is traced for the inspection tool only while no cue fade runs.
  S.LogLevel = 1;
  core.player()->startTimer();
  host.tool.clear();
  core.send();
  EXPECT_TRUE(host.tool.isEmpty());
  core.player()->stopTimer();
  core.send();
  EXPECT_FALSE(host.tool.isEmpty());
}

TEST_F(CoreWithoutWindow, ATypedLevelReachesTheWireThroughTheCoresLevels) {
  // The levels are the core's: a level entered in channel 2 is committed by the typing rules and sent
  // through the core's output, and its text is painted on the attached view.
  S.OneToOnePatch = true;
  core.levels()->set(1, "99");
  EXPECT_EQ(grid.edits[2], "99");
  clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_GT(onWire(2), 240);
}

TEST_F(CoreWithoutWindow, ALevelWithoutAChannelIsReportedByTheCore) {
  // A direct level with no channel to take it is the core's question, not a window's.
  dialogs.answer(DialogResult::Ok);
  core.levels()->reset(0);
  core.levels()->applyDirect(0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Could not change channel value");
}

TEST_F(CoreWithoutWindow, StripsKeepTheCoresOutputAndLevelsWhenTheirWindowAttaches) {
  // The strips' window attaches only what it paints: a fader still sends through the core's
  // output and shows its mix in the core's levels.
  core.submasters()->setHooks({});
  SubmasterStrip& strip = core.submasters()->mixer().strips[0];
  strip.title = "Wash";
  strip.values = {0, 0, 255};
  core.submasters()->mixer().resize();
  core.submasters()->mixer().SubMembers[3][0] = true;
  const size_t before = port->writes.size();
  core.submasters()->setFader(0, 100);
  ASSERT_GT(port->writes.size(), before);
  EXPECT_EQ(onWire(3), 255);
  EXPECT_FALSE(grid.edits[3].isEmpty());
}
