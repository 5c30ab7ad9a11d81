#include "console/engine/channel_levels.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "console/engine/level_math.h"
#include "tests/support/levels_fixture.h"

namespace {

constexpr int kChannels = 16;

// Sixteen channels, each committed as it is set (the typing rules apply).
struct Levels : LevelsFixture {
  Levels() : LevelsFixture(kChannels) {}

  // A click on a cell commits what was typed elsewhere; the cell's editor then has its whole text
  // selected, so the first key replaces it.
  void click(int index) {
    levels->commitTyping();
    fresh_ = index;
  }
  // Keys typed into cell `index` as the window passes them on: the main window sees the key first,
  // then the cell's editor changes its text.
  void type(int index, const QString& keys) {
    for (const QChar c : keys) {
      levels->keyPressed(index, true);
      levels->typed(c);
      const QString text = fresh_ == index ? QString(c) : levels->text(index) + c;
      fresh_ = -1;
      levels->edited(index, text);
    }
  }
  // Every level address `address` carried, in order, without repeats.
  std::vector<int> carried(int address) const {
    std::vector<int> out;
    for (const auto& f : frames)
      if (out.empty() || out.back() != f[size_t(address - 1)]) out.push_back(f[size_t(address - 1)]);
    return out;
  }

 private:
  int fresh_ = -1;
};

int percent(int p) { return levelFromNumber(p, false); }

TEST(ChannelLevels, ATypedLevelWaitsForThePauseThenReachesTheOutputOnce) {
  Levels t;
  t.click(2);
  t.type(2, "50");
  EXPECT_EQ(t.shown[2], "50");
  EXPECT_TRUE(t.frames.empty()) << "nothing typed reaches the output before the pause";
  EXPECT_TRUE(t.levels->commitPending());
  t.clock.advance(ChannelLevels::kCommitPauseMs - 1);
  EXPECT_TRUE(t.frames.empty());
  t.clock.advance(1);
  EXPECT_FALSE(t.levels->commitPending());
  EXPECT_EQ(t.carried(3), (std::vector<int>{percent(50)}));
  EXPECT_EQ(t.frames.size(), 1u);
  EXPECT_TRUE(t.levels->typedText().isEmpty());
}

TEST(ChannelLevels, EveryKeyRestartsThePause) {
  Levels t;
  t.click(0);
  t.type(0, "1");
  t.clock.advance(1000);
  t.type(0, "0");
  t.clock.advance(1000);
  t.type(0, "0");
  t.clock.advance(ChannelLevels::kCommitPauseMs - 1);
  EXPECT_TRUE(t.frames.empty()) << "no digit of a level being typed is committed on its own";
  t.clock.advance(1);
  EXPECT_EQ(t.carried(1), (std::vector<int>{255}));
}

// Typing into a second channel within the pause: the first channel's level lands first, on its own
// channel; the second takes only its own keys. No frame carries a level that was not typed.
TEST(ChannelLevels, TwoChannelsTypedWithinThePauseEachTakeTheirOwnLevelOnce) {
  struct Case {
    int first;
    QString firstKeys;
    int second;
    QString secondKeys;
    int gapMs;
  };
  for (const Case& c :
       {Case{9, "30", 10, "5", 500}, Case{0, "20", 2, "0", 100}, Case{4, "7", 5, "100", 1400}}) {
    Levels t;
    t.click(c.first);
    t.type(c.first, c.firstKeys);
    t.clock.advance(c.gapMs);
    t.click(c.second);
    EXPECT_EQ(t.carried(c.first + 1), (std::vector<int>{percent(c.firstKeys.toInt())})) << c.gapMs;
    t.type(c.second, c.secondKeys);
    t.clock.advance(ChannelLevels::kCommitPauseMs);
    EXPECT_EQ(t.carried(c.first + 1), (std::vector<int>{percent(c.firstKeys.toInt())})) << c.gapMs;
    const std::vector<int> second = t.carried(c.second + 1);
    EXPECT_EQ(second.back(), percent(c.secondKeys.toInt())) << c.gapMs;
    for (int level : second) EXPECT_TRUE(level == 0 || level == percent(c.secondKeys.toInt())) << level;
    EXPECT_EQ(t.shown[size_t(c.first)], c.firstKeys);
    EXPECT_EQ(t.shown[size_t(c.second)], c.secondKeys);
    EXPECT_EQ(t.levels->text(c.second), c.secondKeys);
    EXPECT_TRUE(t.levels->typedText().isEmpty());
  }
}

TEST(ChannelLevels, ATypedLevelGoesToTheSelectedChannelsToo) {
  Levels t;
  t.S.ChannelSelected[5] = true;
  t.S.ChannelSelected[7] = true;
  t.click(1);
  t.type(1, "40");
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  for (int index : {1, 5, 7}) {
    EXPECT_EQ(t.shown[size_t(index)], "40") << index;
    EXPECT_EQ(t.wire(index + 1), percent(40)) << index;
  }
  EXPECT_EQ(t.wire(3), 0);
}

// A channel that names a fixture takes a level and a colour code: the code goes to the fixture,
// the level to the intensity of every selected fixture channel.
TEST(ChannelLevels, AColourCodeGoesToTheFixtureAndTheLevelToItsIntensity) {
  struct Case {
    QString keys;
    QString code;
    int intensity;
  };
  for (const Case& c :
       {Case{"40R27", "R27", percent(40)}, Case{"R27", "R27", percent(60)}, Case{"75", "", percent(75)}}) {
    Levels t;
    t.S.Patch.ChannelFixture[5] = 20;    // channel 5 names the fixture at address 20
    t.S.Patch.IntensityChannel[5] = 11;  // whose intensity is channel 12
    t.S.ChannelSelected[4] = true;
    t.levels->show(11, "60");
    t.click(4);
    t.type(4, c.keys);
    EXPECT_TRUE(t.colourCodes.empty());
    t.clock.advance(ChannelLevels::kCommitPauseMs);
    if (c.code.isEmpty()) {
      EXPECT_TRUE(t.colourCodes.empty()) << c.keys.toStdString();
    } else {
      ASSERT_EQ(t.colourCodes.size(), 1u) << c.keys.toStdString();
      EXPECT_EQ(t.colourCodes[0], std::make_pair(20, c.code));
    }
    EXPECT_EQ(t.wire(12), c.intensity) << c.keys.toStdString();
    EXPECT_FALSE(t.shown[4].contains('R')) << t.shown[4].toStdString();
    EXPECT_EQ(t.shown[4], t.shown[11]) << "the fixture's channel shows its intensity";
    EXPECT_TRUE(t.levels->typedText().isEmpty());
  }
}

TEST(ChannelLevels, TheCommittedLevelIsTheOneBeforeTheTyping) {
  Levels t;
  t.levels->set(3, "50");  // a command from outside: committed at once
  EXPECT_EQ(t.wire(4), percent(50));
  EXPECT_EQ(t.levels->committed(3), "50");
  t.click(3);
  t.type(3, "8");
  EXPECT_EQ(t.levels->text(3), "8");
  EXPECT_EQ(t.levels->committed(3), "50") << "the typed level is not committed yet";
  EXPECT_EQ(t.levels->committed(2), "");
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.levels->committed(3), "8");
  EXPECT_EQ(t.wire(4), percent(8));
}

TEST(ChannelLevels, ShownLevelsAndUpdatesAreNotCommitted) {
  Levels t;
  t.levels->show(0, "80");
  {
    const ChannelLevels::EditsUpdate updating = t.levels->updateEdits();
    t.levels->set(1, "90");
  }
  EXPECT_EQ(t.shown[0], "80");
  EXPECT_EQ(t.shown[1], "90");
  EXPECT_TRUE(t.frames.empty());
  // The same text again commits nothing; recommit() obeys it on the output all the same.
  t.levels->set(0, "80");
  EXPECT_TRUE(t.frames.empty());
  t.levels->recommit(0);
  EXPECT_EQ(t.wire(1), percent(80));
}

}  // namespace

TEST(ChannelLevels, TheProgramsOwnWritesAreNotTheOperatorsChangesUntilTheLastSpanEnds) {
  Levels t;
  EXPECT_FALSE(t.levels->updatingEdits()) << "levels are made with no span open";
  {
    const ChannelLevels::EditsUpdate outer = t.levels->updateEdits();
    EXPECT_TRUE(t.levels->updatingEdits());
    {
      const ChannelLevels::EditsUpdate inner = t.levels->updateEdits();
      t.levels->set(1, "90");
    }
    EXPECT_TRUE(t.levels->updatingEdits()) << "the inner span's end leaves the outer one open";
    t.levels->set(2, "70");
    t.levels->recommit(2);
  }
  EXPECT_FALSE(t.levels->updatingEdits());
  EXPECT_EQ(t.shown[1], "90");
  EXPECT_EQ(t.shown[2], "70");
  EXPECT_TRUE(t.frames.empty()) << "nothing written under a span is committed";
  EXPECT_FALSE(t.S.Unrecorded) << "nor left to record";

  // Spans held across handlers may end in another order than they began.
  auto first = std::make_optional<ChannelLevels::EditsUpdate>(*t.levels);
  {
    const ChannelLevels::EditsUpdate second = t.levels->updateEdits();
    first.reset();
    t.levels->set(3, "60");
    EXPECT_TRUE(t.levels->updatingEdits());
  }
  EXPECT_FALSE(t.levels->updatingEdits());
  EXPECT_TRUE(t.frames.empty());

  // Once every span has ended, the same kind of write is the operator's change again.
  t.levels->set(4, "40");
  EXPECT_EQ(t.wire(5), percent(40));
  EXPECT_TRUE(t.S.Unrecorded);
}

// While a fade's time is on display the levels the cells take are the fade's: nothing is left to
// record. Before the display starts and once it stops, a level set is the operator's change.
TEST(ChannelLevels, AChangeWhileTheFadeDisplayRunsIsNotLeftToRecord) {
  Levels t;
  t.S.Unrecorded.dropped();
  t.fadeDisplay.start(250);
  t.levels->set(3, "40");
  t.click(4);
  t.type(4, "60");
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.wire(4), percent(40)) << "the level is committed all the same";
  EXPECT_EQ(t.wire(5), percent(60));
  EXPECT_FALSE(t.S.Unrecorded);
  t.fadeDisplay.stop();
  t.levels->set(3, "50");
  EXPECT_TRUE(t.S.Unrecorded);
}

TEST(ChannelLevels, ALevelTypedBeforeASpanIsCommittedWhenItsPauseEndsAfterIt) {
  // The typing rules are the operator's: a span of the program's writes holds back nothing typed
  // before it, only what is written while it is open.
  Levels t;
  t.type(0, "5");
  {
    const ChannelLevels::EditsUpdate updating = t.levels->updateEdits();
    t.levels->set(6, "30");
    EXPECT_TRUE(t.levels->commitPending());
  }
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.wire(1), percent(5));
  EXPECT_EQ(t.wire(7), 0) << "the program's write was only shown";
}

TEST(ChannelLevels, ACommandedLevelReachesTheOutputEvenWhenTheCellShowsItAlready) {
  Levels t;
  t.levels->show(2, "50");  // the selected cue's level, not yet played
  t.levels->set(2, "50");
  EXPECT_TRUE(t.frames.empty()) << "setting the text a cell holds changes nothing";
  t.levels->setCommanded(2, "50");
  EXPECT_EQ(t.carried(3), (std::vector<int>{percent(50)}));
  t.levels->setCommanded(2, "20");
  EXPECT_EQ(t.wire(3), percent(20));
  EXPECT_EQ(t.levels->text(2), "20");
}

TEST(ChannelLevels, ACommandedLiveLevelIsKeptUnrounded) {
  Levels t;
  t.levels->setLiveLevel(4, 127.5f);
  EXPECT_EQ(t.S.CurrentLevels[4], 127.5f);
}

// Whoever writes a channel's level keeps it as the channel's own level, whatever addresses it
// reaches and whatever share each takes: a fade starts from there.
TEST(ChannelLevels, EveryWriterKeepsTheLevelOfTheChannelNotOfItsAddresses) {
  struct Case {
    const char* what;
    bool oneToOne;
    bool typed;
  };
  for (const Case& c : {Case{"typed, soft patch", false, true}, Case{"set, soft patch", false, false},
                        Case{"set, 1 to 1", true, false}}) {
    SCOPED_TRACE(c.what);
    Levels t;
    // Channel 2 on address 11 at full and on address 12 at half.
    t.S.Patch.PatchTable.set(2, "|11|12|", t.S.MaxChannels);
    t.S.Patch.RepPatchTable.set(2, "|11|12|", t.S.MaxChannels);
    t.S.Patch.PatchPercent[12] = 50;
    t.levels->setOneToOnePatch(c.oneToOne);
    if (c.typed) {
      t.click(1);
      t.type(1, "100");
      t.clock.advance(ChannelLevels::kCommitPauseMs);
    } else {
      t.levels->set(1, "100");
    }
    EXPECT_EQ(t.S.CurrentLevels[2], 255.0f);
    EXPECT_EQ(t.S.CurrentLevels[11], 0.0f);
    EXPECT_EQ(t.S.CurrentLevels[12], 0.0f);
    if (!c.oneToOne) {
      EXPECT_EQ(t.wire(11), 255);
      EXPECT_EQ(t.wire(12), 128);
    }
  }
  // Back to the warm-up levels (black-out): the channel, not its addresses.
  Levels t;
  t.S.Patch.PatchTable.set(2, "|11|", t.S.MaxChannels);
  t.S.Patch.PatchTable.set(11, "||", t.S.MaxChannels);
  t.levels->set(1, "100");
  t.S.LevelSteps[2] = 3;
  t.levels->applyWarmUp(true);
  EXPECT_EQ(t.S.CurrentLevels[2], 0.0f);
  EXPECT_EQ(t.S.LevelSteps[2], 0.0f);
  EXPECT_EQ(t.wire(11), 0);
  // Back on stage from the cells (live again): the channel's level.
  t.levels->show(1, "40");
  t.levels->putOnStage();
  EXPECT_EQ(t.S.CurrentLevels[2], float(percent(40)));
  EXPECT_EQ(t.S.CurrentLevels[11], 0.0f);
  EXPECT_EQ(t.wire(11), percent(40));
}

// A locked show takes no level from the cells or the remote: the cell goes on showing the level on
// stage, the output and the stage level stay, and nothing is left unrecorded.
TEST(ChannelLevels, ALockedShowRefusesALevelAndShowsTheOneOnStage) {
  Levels t;
  t.levels->set(7, "20");
  t.S.Unrecorded.dropped();
  t.S.CueChangesAllowed = false;
  const int sends = t.sends;
  t.levels->set(7, "50");
  t.levels->setCommanded(7, "60");
  t.levels->setLiveLevel(8, 153.0f);
  t.click(7);
  t.type(7, "70");
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.levels->text(7), "20");
  EXPECT_EQ(t.shown[7], "20");
  EXPECT_EQ(t.wire(8), percent(20));
  EXPECT_EQ(t.S.CurrentLevels[8], float(percent(20)));
  EXPECT_EQ(t.sends, sends) << "nothing went out";
  EXPECT_FALSE(t.S.Unrecorded);
  // A cell never set shows its level as 0 when a level is refused.
  t.levels->set(9, "40");
  EXPECT_EQ(t.levels->text(9), "0");
  // Unlocked again, levels are taken.
  t.S.CueChangesAllowed = true;
  t.levels->set(7, "50");
  EXPECT_EQ(t.wire(8), percent(50));
  EXPECT_TRUE(t.S.Unrecorded);
}

TEST(ChannelLevels, OneToOnePatchSendsALevelToTheAddressOfItsOwnNumber) {
  Levels t;
  t.S.Patch.PatchTable.set(1, "|5|", t.S.MaxChannels);
  t.S.Patch.RepPatchTable.set(1, "|5|", t.S.MaxChannels);
  t.levels->set(0, "100");
  EXPECT_EQ(t.wire(5), 255);
  EXPECT_EQ(t.wire(1), 0);
  t.levels->setOneToOnePatch(true);
  EXPECT_TRUE(t.S.OneToOnePatch);
  t.levels->set(0, "50");
  EXPECT_EQ(t.wire(1), percent(50));
  EXPECT_EQ(t.wire(5), 255) << "the soft patch's address is left as it was";
}

TEST(ChannelLevels, ADetachedViewIsNeitherPaintedNorAskedAndTheOutputGoesOn) {
  // The window goes before the levels: typing, commits, shown levels, colours and a colour code
  // still reach the output, but nothing reaches the view or the window's hooks.
  Levels t;
  t.S.ChannelSelected[3] = true;  // the selection is the engine's: the window's going changes nothing
  t.S.Patch.ChannelFixture[4] = 1;
  t.levels->detachView();
  const std::vector<QString> shownBefore = t.shown;
  t.click(2);
  t.type(2, "50");
  t.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(t.wire(3), percent(50));
  t.levels->set(0, "100");
  t.levels->show(1, "70");
  t.levels->setColour(1, 0x0000FF);
  t.levels->applyDirect(4);
  t.levels->applyColourCode(1, "40R27");
  EXPECT_EQ(t.wire(1), 255);
  EXPECT_EQ(t.levels->text(1), "70");
  EXPECT_EQ(t.levels->text(3), "40") << "the selected fixture channel takes the code's level";
  EXPECT_EQ(t.shown, shownBefore);
  EXPECT_EQ(t.colours, std::vector<int>(kChannels, 0));
  EXPECT_TRUE(t.colourCodes.empty());
}
