/*
 * Tests stepping the levels of the selected channels, by a level key (stepSelectedLevels with a
 * signed step) and by a wheel notch (wheelSelectedLevels, stepping by S.Wheel up or down). Each
 * test fills level texts with show, marks channels selected, steps, then checks the level text,
 * the live level in S.CurrentLevels, the output byte through wire and S.Unrecorded. Level texts
 * and ChannelSelected are indexed from 0, while CurrentLevels, RawChannels and wire take the
 * channel number, so text index 1 is channel 2. A level text is a percent, so its live level is
 * the percent times 2.55; a raw channel runs to 255 instead.
 */
#include "console/engine/selected_level_steps.h"

#include <gtest/gtest.h>

#include "tests/support/levels_fixture.h"

namespace {

constexpr int kChannels = 8;

// Eight channels, each committed as it is set; the output buffer is the wire.
struct Levels : LevelsFixture {
  Levels() : LevelsFixture(kChannels) {}

  void select(std::initializer_list<int> indices) {
    // Marks channels by their 0-based text index, the same index show and text use.
    for (int i : indices) S.ChannelSelected[size_t(i)] = true;
  }
};

}  // namespace

TEST(SelectedLevelSteps, ALevelKeyMovesEverySelectedChannelAndItsLiveLevel) {
  Levels t;
  t.levels->show(1, "45");
  t.levels->show(2, "50");
  t.select({1, 3});
  stepSelectedLevels(t.S, *t.levels, 10);
  EXPECT_EQ(t.levels->text(1), "55");
  EXPECT_EQ(t.levels->text(2), "50") << "a channel not selected stays";
  EXPECT_EQ(t.levels->text(3), "10") << "an empty level starts from 0";
  // The live level is the stepped level itself, unrounded, not the byte on the wire.
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[2], float(55 * 2.55));
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[4], float(10 * 2.55));
  EXPECT_EQ(t.S.CurrentLevels[3], 0.f);
  // The live level 140.25 goes out rounded as the byte 140.
  EXPECT_EQ(t.wire(2), 140);
  EXPECT_TRUE(t.S.Unrecorded);
}

TEST(SelectedLevelSteps, ALevelKeyStaysWithinTheChannelsRange) {
  Levels t;
  t.S.RawChannels[2] = true;
  t.levels->show(0, "95");
  t.levels->show(1, "250");
  t.levels->show(2, "3");
  t.select({0, 1, 2});
  // Index 0 goes from 95 to 100 and stops at the percent top; index 1 is raw channel 2 and stops
  // at 255; index 2 goes 3, 13, 3, then 0 rather than -7.
  stepSelectedLevels(t.S, *t.levels, 10);
  EXPECT_EQ(t.levels->text(0), "100");
  EXPECT_EQ(t.levels->text(1), "255") << "a raw channel goes to 255";
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[2], 255.f);
  stepSelectedLevels(t.S, *t.levels, -10);
  stepSelectedLevels(t.S, *t.levels, -10);
  EXPECT_EQ(t.levels->text(2), "0");
}

TEST(SelectedLevelSteps, ALevelKeyDropsWhatWasBeingTyped) {
  Levels t;
  t.levels->keyPressed(5, true);
  t.levels->typed('4');
  t.levels->edited(5, "4");
  ASSERT_TRUE(t.levels->commitPending());
  t.select({0});
  stepSelectedLevels(t.S, *t.levels, 1);
  // The step cancels the commit pending on index 5, so channel 6 still puts out 0 once the commit
  // pause has passed.
  EXPECT_FALSE(t.levels->commitPending());
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.wire(6), 0);
}

TEST(SelectedLevelSteps, AFixturesChannelMovesItsIntensityChannel) {
  Levels t;
  t.S.Patch.ChannelFixture[3] = 3;
  t.S.Patch.IntensityChannel[3] = 4;  // channel 5 is its intensity
  t.select({2});
  // The step lands on the intensity channel's text, and channel 3's own live level stays 0.
  stepSelectedLevels(t.S, *t.levels, 20);
  EXPECT_EQ(t.levels->text(4), "20");
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[5], float(20 * 2.55));
  EXPECT_EQ(t.S.CurrentLevels[3], 0.f);
}

TEST(SelectedLevelSteps, AWheelNotchStepsByTheWheelStep) {
  Levels t;
  t.S.Wheel = 5;
  t.levels->show(0, "50");
  t.select({0, 1});
  wheelSelectedLevels(t.S, *t.levels, true);
  EXPECT_EQ(t.levels->text(0), "55");
  EXPECT_EQ(t.levels->text(1), "1") << "an empty level turned up goes to 1";
  // Unlike the level key's 140.25, the wheel's live level is the rounded byte 140.
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[1], 140.f) << "the live level is what the output carries";
  EXPECT_EQ(t.wire(1), 140);
  EXPECT_TRUE(t.S.Unrecorded);
  wheelSelectedLevels(t.S, *t.levels, false);
  wheelSelectedLevels(t.S, *t.levels, false);
  EXPECT_EQ(t.levels->text(0), "45");
  // Index 1 goes 1, 0, and stays at 0 on the second notch down.
  EXPECT_EQ(t.levels->text(1), "0");
  EXPECT_EQ(t.S.CurrentLevels[2], 0.f);
}

TEST(SelectedLevelSteps, TheWheelLeavesAnUnpatchedChannelAlone) {
  Levels t;
  t.S.Patch.PatchTable.set(3, "||", t.S.MaxChannels);
  t.levels->show(2, "40");
  t.select({2});
  wheelSelectedLevels(t.S, *t.levels, true);
  EXPECT_EQ(t.levels->text(2), "40");
  EXPECT_FALSE(t.S.Unrecorded);
}

TEST(SelectedLevelSteps, TheWheelOnAFixturesChannelGivesItsIntensityTheSameLiveLevel) {
  Levels t;
  t.S.Patch.ChannelFixture[2] = 2;
  t.S.Patch.IntensityChannel[2] = 5;
  t.select({1});
  t.S.Wheel = 10;
  t.levels->show(1, "30");
  wheelSelectedLevels(t.S, *t.levels, true);
  // The intensity text steps from the selected channel's 30 to 40, and channels 2 and 6 both take
  // the live level 102.
  EXPECT_EQ(t.levels->text(5), "40");
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[6], t.S.CurrentLevels[2]);
  EXPECT_FLOAT_EQ(t.S.CurrentLevels[6], 40 * 2.55f);
}
