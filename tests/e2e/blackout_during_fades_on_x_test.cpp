// Black-out while something fades, read frame by frame on the wire of the USB Pro widget simulator:
// from the frame the black-out goes out, the address stays dark, whatever was fading it (a fade
// bump falling back, a cue fade, a master fade). Black-out is given each way an operator has: the
// Esc key and the tool button on a real X display under openbox, and the OSC command.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/wire_frames.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace blackout_during_fades_on_x {

constexpr int kChannels = 64;
constexpr int kChannel = 20;  // on address 20, tagged FBUMP12

QByteArray patchFile() { return softPatchFile({}, {{kChannel, "Wash FBUMP12"}}); }

// Cue 1 holds the channel at 128; cue 2 takes it to full over 5 s; cue 3 is a master fade of 5 s.
QByteArray showFile() {
  CueRecord master = showCue(300, {}, 50);
  master.timingMode = 2;
  return showCue(100, {{kChannel, 128}}).encode() + showCue(200, {{kChannel, 255}}, 50).encode() +
         master.encode();
}

struct Blackout {
  const char* name;
  std::function<void(XDisplay& x, DrivenConsole& d, const QString& main)> give;
};
void PrintTo(const Blackout& b, std::ostream* os) { *os << b.name; }

struct BlackoutDuringFades : ConsoleOnX, ::testing::WithParamInterface<Blackout> {
  void SetUp() override {
    startWith({{"vqlighting.spch", patchFile()}, {"show.lcue", showFile()}}, "show.lcue", kChannels);
    if (!HasFatalFailure()) focusMain();
  }
  // Cue 1 played to its end: the channel at 128.
  void fromCueOne() {
    d.received.clear();
    d.send("goto 1\r\nplay 1\r\n");
    ASSERT_TRUE(d.waitForReply("done"));
    ASSERT_TRUE(d.waitForLevel(kChannel, 128));
  }
  // Gives the black-out and reads the wire until well after every fade would have ended: from the
  // first dark frame on, the address stays dark.
  void expectDarkAfterBlackout() {
    const std::size_t from = d.widget.frames().size();
    GetParam().give(x, d, main);
    // Waited for in the recorded frames, not in the newest one: a black-out that does not last
    // may stand on the wire for one frame only.
    ASSERT_TRUE(
        ConsoleProcess::waitFor([&] { return wire_frames::firstAt(d.widget, from, kChannel, 0) >= 0; }, 5000))
        << "no black-out on the wire";
    ConsoleProcess::settle(1500);
    const std::vector<int> levels = wire_frames::levels(d.widget, from, kChannel);
    const int dark = wire_frames::firstAt(d.widget, from, kChannel, 0);
    ASSERT_GE(dark, 0);
    for (std::size_t i = std::size_t(dark); i < levels.size(); ++i)
      ASSERT_EQ(levels[i], 0) << "lit again after the black-out: " << wire_frames::text(levels);
  }
};

TEST_P(BlackoutDuringFades, EndsAFadeBumpsFadeBack) {
  ASSERT_NO_FATAL_FAILURE(fromCueOne());
  // F12 down and up: the address goes to full and falls back to 128 over the bump fade (1 s).
  const std::size_t pressed = d.widget.frames().size();
  x.xdotool({"keydown", "F12", "sleep", "0.3", "keyup", "F12"});
  ConsoleProcess::settle(450);
  ASSERT_GE(wire_frames::firstAt(d.widget, pressed, kChannel, 255), 0)
      << "the bump key did not reach the console";
  ASSERT_NE(d.wireLevel(kChannel), 128) << "the fade back was over before the black-out";
  expectDarkAfterBlackout();
}

TEST_P(BlackoutDuringFades, EndsACueFade) {
  ASSERT_NO_FATAL_FAILURE(fromCueOne());
  d.send("play 2\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return d.wireLevel(kChannel) > 140; }));
  expectDarkAfterBlackout();
}

TEST_P(BlackoutDuringFades, EndsAMasterFade) {
  ASSERT_NO_FATAL_FAILURE(fromCueOne());
  d.send("play 3\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return d.wireLevel(kChannel) < 115; }));
  expectDarkAfterBlackout();
}

INSTANTIATE_TEST_SUITE_P(Ways, BlackoutDuringFades,
                         ::testing::Values(Blackout{"EscKey",
                                                    [](XDisplay& x, DrivenConsole&, const QString&) {
                                                      x.xdotool({"key", "Escape"});
                                                    }},
                                           // "Black" on the tool bar's second row.
                                           Blackout{"Button",
                                                    [](XDisplay& x, DrivenConsole&, const QString& main) {
                                                      x.click(main, {283, 68});
                                                    }},
                                           Blackout{"Osc", [](XDisplay&, DrivenConsole& d,
                                                              const QString&) { d.sendOsc("black"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace blackout_during_fades_on_x
