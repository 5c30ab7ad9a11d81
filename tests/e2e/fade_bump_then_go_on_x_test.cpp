// A fade bump let go, and GO given while it falls back, read frame by frame on the wire of the USB
// Pro widget simulator: the next cue's fade runs at its own pace, one frame per tick, and the bumped
// channel arrives on the same frame as a channel the bump never touched. The keys are pressed on a
// real X display under openbox.

#include <gtest/gtest.h>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/wire_frames.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace fade_bump_then_go_on_x {

constexpr int kChannels = 64;
constexpr int kTicks = 100;  // a 5 s fade at the default 50 ms tick

// Channel 1 tagged FBUMP9, channel 20 tagged FBUMP12, every channel on its own address.
QByteArray patchFile() { return softPatchFile({}, {{1, "Wash FBUMP9"}, {20, "Wash FBUMP12"}}); }

// Cue 1: channel 1 at full, channel 20 at 128, at once. Cue 2: channels 1, 20 and 21 to full over
// 5 s. Cue 3: channel 1 to 0 over 5 s (channel 20 kept at 128).
QByteArray showFile() {
  return showCue(100, {{1, 255}, {20, 128}}).encode() +
         showCue(200, {{1, 255}, {20, 255}, {21, 255}}, 50).encode() + showCue(300, {{20, 128}}, 50).encode();
}

struct FadeBumpThenGo : ConsoleOnX {
  void SetUp() override {
    startWith({{"vqlighting.spch", patchFile()}, {"show.lcue", showFile()}}, "show.lcue", kChannels);
    if (HasFatalFailure()) return;
    focusMain();
    d.received.clear();
    d.send("goto 1\r\nplay 1\r\n");
    ASSERT_TRUE(d.waitForReply("done"));
    ASSERT_TRUE(d.waitForLevel(1, 255));
    ASSERT_TRUE(d.waitForLevel(20, 128));
  }
  // A fade bump key pressed and let go; true when the wire showed its address at full.
  bool bump(const QString& key, int address) {
    const std::size_t from = d.widget.frames().size();
    x.xdotool({"keydown", key, "sleep", "0.1", "keyup", key});
    return wire_frames::firstAt(d.widget, from, address, 255) >= 0;
  }
  // Cue 2, given now: reads the wire until channel 21 has been at full for a while, then checks
  // that the fade ran one step per frame (channel 21 rises in every frame from its first step to
  // full, over the cue's 100 ticks) and that `bumped` arrived on the same frame and stayed.
  void expectCueTwoAtItsPace(int bumped) {
    const std::size_t from = d.widget.frames().size();
    d.received.clear();
    d.send("play 2\r\n");
    ASSERT_TRUE(d.waitForReply("done"));
    ConsoleProcess::settle(500);
    const std::vector<int> reference = wire_frames::levels(d.widget, from, 21);
    const std::vector<int> levels = wire_frames::levels(d.widget, from, bumped);
    const int arrived = wire_frames::firstAt(d.widget, from, 21, 255);
    ASSERT_GE(arrived, 0) << wire_frames::text(reference);
    int started = 0;
    while (started < arrived && reference[std::size_t(started)] == 0) ++started;
    int repeated = 0;
    for (int i = started + 1; i <= arrived; ++i)
      repeated += reference[std::size_t(i)] <= reference[std::size_t(i) - 1];
    EXPECT_EQ(repeated, 0) << "frames that did not step the fade: " << wire_frames::text(reference);
    EXPECT_EQ(arrived - started + 1, kTicks) << wire_frames::text(reference);
    EXPECT_EQ(wire_frames::firstAt(d.widget, from, bumped, 255), arrived)
        << "channel " << bumped << ": " << wire_frames::text(levels)
        << "\nchannel 21: " << wire_frames::text(reference);
    for (std::size_t i = std::size_t(arrived); i < levels.size(); ++i)
      ASSERT_EQ(levels[i], 255) << wire_frames::text(levels);
  }
};

// Cue 3 takes channel 1 down; 1.2 s in, F9 bumps it and is let go; 0.35 s later cue 2 takes it up.
TEST_F(FadeBumpThenGo, ABumpLetGoDuringACueFadeLeavesTheNextCuesFadeItsOwnPace) {
  d.send("play 3\r\n");
  ConsoleProcess::settle(1200);
  ASSERT_TRUE(bump("F9", 1)) << "the bump key did not reach the console";
  ConsoleProcess::settle(350);
  expectCueTwoAtItsPace(1);
}

// Channel 20 at 128 from cue 1; F12 bumps it and is let go; 0.35 s later, while it falls back, cue 2
// takes it to full.
TEST_F(FadeBumpThenGo, GoDuringABumpsFadeBackRunsTheCueAtItsOwnPace) {
  ASSERT_TRUE(bump("F12", 20)) << "the bump key did not reach the console";
  ConsoleProcess::settle(350);
  ASSERT_NE(d.wireLevel(20), 128) << "the fade back was over before GO";
  expectCueTwoAtItsPace(20);
}

}  // namespace fade_bump_then_go_on_x
