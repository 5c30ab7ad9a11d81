// What the channel levels do to the whole grid at once: a new grid starts dark, going live puts
// the cells' levels on stage, the black-out takes every channel to its warm-up level, and recording
// takes the cells' levels into a cue. No window: the cells are recorded as the grid would show them.

#include <gtest/gtest.h>

#include <vector>

#include "console/engine/channel_levels.h"
#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "tests/support/levels_fixture.h"

namespace {

constexpr int kChannels = 8;

// Eight channels; levels set while edits are updated are shown, not committed.
struct Grid : LevelsFixture {
  Grid() : LevelsFixture(kChannels) {}
  // Cue levels are bytes held as char and counted from 0, so the cast makes a stored char(77) read
  // back as 77.
  int cue(int ch) const { return uint8_t(S.CueLevels[ch - 1]); }
};

// Turns a percentage into a level, for example percent(100) is 255.
int percent(int p) { return levelFromNumber(p, false); }

// Every field is first filled with something other than its reset value: a cell's text, targets,
// steps, output, bump levels, direct and selected flags, and one cue level. After startGrid each
// of them shows as cleared.
TEST(ChannelLevelsGrid, ANewGridStartsDarkWithNothingHeldOrSelected) {
  Grid g;
  g.levels->show(1, "50");
  for (int ch = 1; ch <= kChannels; ++ch) {
    g.S.TargetLevels[size_t(ch)] = 200;
    g.S.LevelSteps[size_t(ch)] = 3.5f;
    g.S.DmxOutBuffer[size_t(ch - 1)] = 99;
    g.S.BumpLevels[size_t(ch - 1)] = 255;
    g.S.DirectChannels[size_t(ch - 1)] = true;
    g.S.ChannelSelected[size_t(ch - 1)] = true;
  }
  g.S.CueLevels[0] = char(77);
  g.levels->startGrid(kChannels);
  EXPECT_EQ(g.levels->count(), kChannels);
  for (int ch = 1; ch <= kChannels; ++ch) {
    EXPECT_TRUE(g.levels->text(ch - 1).isEmpty()) << ch;
    EXPECT_EQ(g.S.TargetLevels[size_t(ch)], 0) << ch;
    EXPECT_EQ(g.S.LevelSteps[size_t(ch)], 0.0f) << ch;
    EXPECT_EQ(g.wire(ch), 0) << ch;
    EXPECT_EQ(g.S.BumpLevels[size_t(ch - 1)], 0) << ch;
    EXPECT_FALSE(g.S.DirectChannels[size_t(ch - 1)]) << ch;
    EXPECT_FALSE(g.S.ChannelSelected[size_t(ch - 1)]) << ch;
    EXPECT_EQ(g.cue(ch), 0) << ch;
  }
  // Besides being zeroed, the cue levels are sized to the channel limit, not to the eight channels
  // of this grid.
  EXPECT_EQ(g.S.CueLevels.size(), kMaxChannelLimit);
  EXPECT_EQ(g.sends, 0) << "a new grid is not sent by itself";
}

// Cells are indexed from 0, so show(1) and show(2) set channels 2 and 3. An empty cell goes out as
// 0 unless the channel has a warm-up level. The stage levels take the same values, one frame is
// sent, selections are cleared and the cue levels become the output.
TEST(ChannelLevelsGrid, GoingLivePutsTheCellsOnStageAndMakesThemTheCuesLevels) {
  Grid g;
  g.levels->show(1, "50");
  g.levels->show(2, "100");
  g.S.Fixtures.WarmUpLevels[4] = 20;  // channel 4's cell is empty: it stays at its warm-up level
  g.S.ChannelSelected[2] = true;
  g.S.ChannelSelected[6] = true;
  g.levels->putOnStage();
  EXPECT_EQ(g.wire(1), 0);
  EXPECT_EQ(g.wire(2), percent(50));
  EXPECT_EQ(g.wire(3), 255);
  EXPECT_EQ(g.wire(4), 20);
  EXPECT_EQ(g.S.CurrentLevels[2], float(percent(50))) << "the fade starts from the levels on stage";
  EXPECT_EQ(g.S.CurrentLevels[4], 20.0f);
  EXPECT_EQ(g.sends, 1);
  for (int ch = 1; ch <= kChannels; ++ch) {
    EXPECT_FALSE(g.S.ChannelSelected[size_t(ch - 1)]) << ch;
    EXPECT_EQ(g.cue(ch), g.wire(ch)) << ch;
  }
}

// All eight cells start at "80". Channel 1 has no warm-up level and shows "0", channel 3 shows its
// 10 percent warm-up, and raw channel 5 keeps its cell, output and stage level. Steps, selections
// and locks are cleared, and no frame is sent until sendAsCueLevels copies the output into the cue
// levels.
TEST(ChannelLevelsGrid, BlackOutTakesEveryChannelButARawOneToItsWarmUpLevel) {
  Grid g;
  for (int i = 0; i < kChannels; ++i) g.levels->show(i, "80");
  g.S.Fixtures.WarmUpLevels[3] = percent(10);
  g.S.RawChannels[5] = true;
  g.S.DmxOutBuffer[4] = 200;
  g.S.CurrentLevels.set(5, 200);
  g.S.ChannelSelected[1] = g.S.ChannelLocked[1] = true;
  g.S.ChannelSelected[4] = g.S.ChannelLocked[4] = true;
  g.S.LevelSteps[1] = 2.0f;
  g.levels->blackOut();
  EXPECT_EQ(g.sends, 0) << "the black-out is sent once its line is logged";
  EXPECT_EQ(g.shown[0], "0");
  EXPECT_EQ(g.levels->text(2), "10");
  EXPECT_EQ(g.wire(3), percent(10));
  EXPECT_EQ(g.S.CurrentLevels[3], float(percent(10)));
  EXPECT_EQ(g.S.LevelSteps[1], 0.0f);
  EXPECT_EQ(g.levels->text(4), "80") << "a raw channel keeps its level";
  EXPECT_EQ(g.wire(5), 200);
  EXPECT_EQ(g.S.CurrentLevels[5], 200.0f);
  for (int ch = 1; ch <= kChannels; ++ch) {
    EXPECT_FALSE(g.S.ChannelSelected[size_t(ch - 1)]) << ch;
    EXPECT_FALSE(g.S.ChannelLocked[size_t(ch - 1)]) << ch;
  }
  g.levels->sendAsCueLevels();
  EXPECT_EQ(g.sends, 1);
  for (int ch = 1; ch <= kChannels; ++ch) EXPECT_EQ(g.cue(ch), g.wire(ch)) << ch;
}

// With false, the cells keep their text. Channel 1's output still drops from 204 to its warm-up of
// 0, the step is cleared, and nothing is sent.
TEST(ChannelLevelsGrid, AWarmUpShownOnlyWhenAskedLeavesTheCells) {
  Grid g;
  g.levels->show(0, "80");
  g.S.DmxOutBuffer[0] = 204;
  g.S.LevelSteps[1] = 1.0f;
  g.levels->applyWarmUp(false);
  EXPECT_EQ(g.levels->text(0), "80");
  EXPECT_EQ(g.wire(1), 0);
  EXPECT_EQ(g.S.LevelSteps[1], 0.0f);
  EXPECT_EQ(g.sends, 0);
}

// record fills the cue from the cells and raises a level below a channel's warm-up up to it, so 5
// percent becomes 40. Raw channel 4's "200" is taken as a DMX value. Unpatched channel 5 records 0
// and its cell is shown as "0". Cue levels take the result, selections and locks are cleared,
// stage levels stay and nothing is sent.
TEST(ChannelLevelsGrid, RecordingTakesTheCellsNeverBelowTheWarmUpLevel) {
  Grid g;
  QByteArray recorded(kCueLevelCount, '\0');
  recorded[kChannels + 3] = char(99);  // a channel this show does not have
  g.levels->show(0, "50");
  g.levels->show(1, "");  // empty: 0
  g.levels->show(2, "5");
  g.S.Fixtures.WarmUpLevels[3] = 40;  // channel 3 at 5 % is below its warm-up level
  g.levels->show(3, "200");
  g.S.RawChannels[4] = true;                     // a raw channel's number is DMX
  g.S.Patch.PatchTable.set(5, "||", kChannels);  // channel 5 is patched nowhere: it records 0
  g.levels->show(4, "70");
  g.S.ChannelSelected[0] = g.S.ChannelLocked[0] = true;
  g.S.CurrentLevels.set(1, 12);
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

// A three-byte cue is grown to the full cue length. Bytes past both the cells and the old cue come
// out 0.
TEST(ChannelLevelsGrid, RecordingOverAShortCueFillsItOut) {
  Grid g;
  g.levels->show(0, "100");
  const QByteArray levels = g.levels->record(QByteArray(3, char(9)));
  ASSERT_EQ(levels.size(), kCueLevelCount);
  EXPECT_EQ(uint8_t(levels[0]), 255);
  EXPECT_EQ(uint8_t(levels[kChannels + 1]), 0);
}

}  // namespace
