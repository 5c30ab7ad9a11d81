// A fade bump held and let go while a cue fades the same channel, read frame by frame on the wire of
// the USB Pro widget simulator: the held key wins on its address, and let go the address falls onto
// the cue's path, so it never goes up and down alternately and lands on the cue's level. The key is
// held on a real X display (Xvfb), as an operator holds it.

#include <gtest/gtest.h>

#include <QProcess>
#include <vector>

#include "console/engine/cue_record.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace fade_bump_during_cue_on_x {

constexpr int kChannels = 64;
constexpr int kChannel = 11;  // tagged FBUMP6 in its soft patch description

QByteArray patchFile() { return softPatchFile({}, {{kChannel, "Wash FBUMP6"}}); }

struct FadeBumpDuringCue : ::testing::Test {
  XDisplay x;
  DrivenConsole d;

  // The levels address `address` took on the wire from frame `from` on, each change once.
  std::vector<int> changes(std::size_t from, int address) {
    std::vector<int> levels;
    const auto& frames = d.widget.frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
      if (frames[i].label != 6 || frames[i].payload.size() <= address) continue;
      const int level = uint8_t(frames[i].payload[address]);
      if (levels.empty() || levels.back() != level) levels.push_back(level);
    }
    return levels;
  }
};

TEST_F(FadeBumpDuringCue, TheChannelFallsBackFromTheBumpWithoutFlickerAndEndsAtTheCuesLevel) {
  ASSERT_NO_FATAL_FAILURE(x.startForTest(false));
  // Cue 1 puts the channel at full; cue 2 takes it to 0 in 3 s, long enough that the key, let go
  // 1.8 s after GO, is let go while the cue still fades it on a busy machine.
  d.console.writeFile(
      "show.lcue", showCue(100, {{kChannel, 255}}, 0).encode() + showCue(200, {{kChannel, 0}}, 30).encode());
  d.console.writeFile("vqlighting.spch", patchFile());
  x.host(d.console);
  d.startOn("show.lcue", kChannels);
  if (HasFatalFailure()) return;
  const QString window = x.mainWindow(d.console);
  ASSERT_FALSE(window.isEmpty()) << "the main window was not mapped";
  ConsoleProcess::settle(500);
  d.send("play 1\r\n");
  ASSERT_TRUE(d.waitForLevel(kChannel, 255));
  d.send("goto 2\r\n");
  ConsoleProcess::settle(500);
  x.xdotool({"windowfocus", "--sync", window});

  // F6 is held from the cue's start (the channel is at full already) and let go 1.8 s into it.
  x.xdotool({"keydown", "F6"});
  ConsoleProcess::settle(200);
  const std::size_t from = d.widget.frames().size();
  d.send("play 2\r\n");
  QProcess key;
  x.xdotoolAsync(key, {"sleep", "1.8", "keyup", "F6"});
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return key.state() == QProcess::NotRunning; }, 15000));
  ASSERT_TRUE(d.waitForLevel(kChannel, 0));
  ConsoleProcess::settle(2000);  // both fades are over; anything still queued arrives

  const std::vector<int> levels = changes(from, kChannel);
  QStringList seen;
  for (int l : levels) seen << QString::number(l);
  // While held the key wins on its address: the channel stays at full through the cue's fade; let
  // go, it falls onto the cue's path and lands on the cue's level, never going up.
  int rises = 0;
  for (std::size_t i = 1; i < levels.size(); ++i) rises += levels[i] > levels[i - 1];
  EXPECT_EQ(rises, 0) << "up and down: " << seen.join(' ').toStdString();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), 255) << seen.join(' ').toStdString();
  EXPECT_EQ(levels.back(), 0) << seen.join(' ').toStdString();
  EXPECT_EQ(d.wireLevel(kChannel), 0);
  // The key was let go while the cue still faded the channel (else this test proves nothing): it fell
  // through levels of its own, not from full to 0 at once.
  EXPECT_GT(levels.size(), 3u) << "the key was let go after the cue's fade: " << seen.join(' ').toStdString();
  EXPECT_TRUE(d.console.stop());
}

}  // namespace fade_bump_during_cue_on_x
