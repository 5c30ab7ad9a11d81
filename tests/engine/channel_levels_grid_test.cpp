// What the channel levels do to the whole grid at once: a new grid starts dark, going live puts
// the cells' levels on stage, the black-out takes every channel to its warm-up level, and recording
// takes the cells' levels into a cue. No window: the cells are recorded as the grid would show them.

#include <gtest/gtest.h>

#include <vector>

#include "console/engine/channel_levels.h"
#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "tests/support/test_clock.h"

namespace {

constexpr int kChannels = 8;

struct Grid : ChannelLevels::View {
  ConsoleState S;
  TestClock clock;
  std::vector<QString> shown = std::vector<QString>(kChannels);
  int sends = 0;
  std::unique_ptr<ChannelLevels> levels;

  Grid() {
    S.MaxChannels = kChannels;
    for (int ch = 1; ch <= kChannels; ++ch) {
      S.Patch.PatchPercent[size_t(ch)] = 100;
      S.Patch.PatchTable.set(ch, "|" + QString::number(ch) + "|", S.MaxChannels);
      S.Patch.IntensityChannel[size_t(ch)] = -1;
    }
    ChannelLevels::Hooks h;
    h.sendDmx = [this] { ++sends; };
    h.traceLevel = [](const QString&) {};
    levels = std::make_unique<ChannelLevels>(S, clock, *this, h);
    levels->reset(kChannels);
  }

  void showText(int index, const QString& text) override { shown[size_t(index)] = text; }
  void showColour(int, int) override {}
  bool isMarked(int) const override { return false; }

  int wire(int address) const { return S.DmxOutBuffer[size_t(address - 1)]; }
  int cue(int ch) const { return uint8_t(S.CueLevels[ch - 1]); }
};

int percent(int p) { return levelFromNumber(p, false); }

TEST(ChannelLevelsGrid, RecordingTakesTheCellsNeverBelowTheWarmUpLevel) {
  Grid g;
  QByteArray recorded(kCueLevelCount, '\0');
  recorded[kChannels + 3] = char(99);  // a channel this show does not have
  g.levels->show(0, "50");
  g.levels->show(1, "");                // empty: 0
  g.levels->show(2, "5");
  g.S.Fixtures.WarmUpLevels[3] = 40;    // channel 3 at 5 % is below its warm-up level
  g.levels->show(3, "200");
  g.S.RawChannels[4] = true;            // a raw channel's number is DMX
  g.S.Patch.PatchTable.set(5, "||", kChannels);  // channel 5 is patched nowhere: it records 0
  g.levels->show(4, "70");
  g.S.ChannelSelected[0] = g.S.ChannelLocked[0] = true;
  g.S.CurrentLevels[1] = 12;
  const QByteArray levels = g.levels->record(recorded);
  ASSERT_EQ(levels.size(), kCueLevelCount);
  EXPECT_EQ(uint8_t(levels[0]), percent(50));
  EXPECT_EQ(uint8_t(levels[1]), 0);
  EXPECT_EQ(uint8_t(levels[2]), 40);
  EXPECT_EQ(uint8_t(levels[3]), 200);
  EXPECT_EQ(uint8_t(levels[4]), 0);
  EXPECT_EQ(g.shown[4], "0");
  EXPECT_EQ(uint8_t(levels[kChannels + 3]), 99) << "the levels of channels beyond the show are kept";
  for (int ch = 1; ch <= kChannels; ++ch) {
    EXPECT_EQ(g.cue(ch), uint8_t(levels[ch - 1])) << ch;
    EXPECT_FALSE(g.S.ChannelSelected[size_t(ch - 1)]) << ch;
    EXPECT_FALSE(g.S.ChannelLocked[size_t(ch - 1)]) << ch;
  }
  EXPECT_EQ(g.S.CurrentLevels[1], 12.0f) << "recording does not change the levels on stage";
  EXPECT_EQ(g.sends, 0);
}

TEST(ChannelLevelsGrid, RecordingOverAShortCueFillsItOut) {
  Grid g;
  g.levels->show(0, "100");
  const QByteArray levels = g.levels->record(QByteArray(3, char(9)));
  ASSERT_EQ(levels.size(), kCueLevelCount);
  EXPECT_EQ(uint8_t(levels[0]), 255);
  EXPECT_EQ(uint8_t(levels[kChannels + 1]), 0);
}

}  // namespace
