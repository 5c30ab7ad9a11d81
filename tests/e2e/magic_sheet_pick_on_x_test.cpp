// A click on a magic-sheet button on a real X display (Xvfb), driven by xdotool as an operator does:
// the picked channel's level edit has the keyboard, so the level typed next and the level keys reach
// that channel on the wire of the USB Pro widget simulator, and nothing else moves.

#include <gtest/gtest.h>

#include <QProcess>

#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace magic_sheet_pick_on_x {

constexpr int kChannels = 64;
constexpr int kPicked = 20;
constexpr int kProbe = 5;  // each cue gives it a level of its own, so a cue selected shows in its edit

// With and without a window manager.
struct MagicSheetPickOnX : ConsoleOnX, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    dialogDelayMs = 0;
    // Cues 1 to 9; cue k puts the probe channel at 10 k percent.
    QByteArray show;
    for (int k = 1; k <= 9; ++k) show += showCue(100 * k, {{kProbe, int(qRound(10 * k * 2.55))}}).encode();
    // One group at 10, 50 on the sheet with one button at 10, 25 in it, for channel 20.
    startWith({{"show.lcue", show},
               {"vqlighting.mgrp", "[Front]\r\nX=10\r\nY=50\r\nH=200\r\nW=300\r\nChnls=|G001|\r\n"},
               {"vqlighting.mchl", "[G001]\r\nN=20\r\nX=10\r\nY=25\r\n"}},
              "show.lcue", kChannels, GetParam());
  }

  QString sheetWindow() {
    return x.xdotool({"search", "--onlyvisible", "--name", "^Magic Sheet$"}).section('\n', 0, 0);
  }
  // The level text of channel `channel`'s edit, as the remote "read" command answers it.
  QByteArray readLevel(int channel) {
    d.received.clear();
    d.send("read " + QByteArray::number(channel) + "\r\n");
    if (!d.waitForReply("\r\n")) return "(no answer)";
    return d.received.trimmed();
  }
  // The newest frame's levels of addresses 1..kChannels.
  QByteArray wire() {
    for (auto it = d.widget.frames().rbegin(); it != d.widget.frames().rend(); ++it)
      if (it->label == 6 && it->payload.size() > kChannels) return it->payload.mid(1, kChannels);
    return {};
  }
};

TEST_P(MagicSheetPickOnX, TheLevelTypedAfterAPickGoesToThePickedChannelAndNowhereElse) {
  focusMain();
  ConsoleProcess::settle(200);
  x.xdotool({"key", "m"});
  QString sheet;
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !(sheet = sheetWindow()).isEmpty(); }, 10000))
      << "the M key opened no magic sheet";
  ConsoleProcess::settle(800);
  const QByteArray probeBefore = readLevel(kProbe);
  QByteArray expected = wire();
  ASSERT_EQ(expected.size(), kChannels);

  // The middle of the button: the group's corner, the button's corner in it, half its size.
  x.xdotool({"mousemove", "--window", sheet, "35", "90", "click", "1"});
  ConsoleProcess::settle(800);
  // No focusing by the test: the click hands the keyboard to the picked channel.
  x.xdotool({"key", "--delay", "80", "6", "0"});
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return d.wireLevel(kPicked) == 153; }, 10000))
      << "channel 20 is at " << d.wireLevel(kPicked) << " on the wire";
  expected[kPicked - 1] = char(153);
  EXPECT_EQ(wire().toHex(' ').toStdString(), expected.toHex(' ').toStdString());

  // The level keys act on the picked channel too.
  x.xdotool({"key", "Prior"});
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return d.wireLevel(kPicked) == 178; }, 10000))
      << "channel 20 is at " << d.wireLevel(kPicked) << " on the wire after PgUp";
  expected[kPicked - 1] = char(178);
  EXPECT_EQ(wire().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
  // No cue was selected on the way: the probe channel's edit shows what it showed before.
  EXPECT_EQ(readLevel(kProbe).toStdString(), probeBefore.toStdString());
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MagicSheetPickOnX, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

}  // namespace magic_sheet_pick_on_x
