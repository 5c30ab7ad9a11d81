/*
 * Exercises SubmasterMixer against a ConsoleState. It checks how strip faders mix stored
 * per-channel levels into the DMX output buffer and what the mixer reports through its hooks. It
 * then checks the submaster file writer and reader and where faders rest. The fixture records each
 * hook call in a field of its own: sends counts output requests, shown keeps the last level drawn
 * per channel, and marked holds channels whose mark is up. A test sets a strip up with strip()
 * before moving its fader with fader(), and several also tick the fade engine to see how strips
 * act against a running cue.
 */
#include "console/engine/submaster_mix.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "console/engine/fade_engine.h"
#include "console/engine/submaster_file.h"

namespace {
// Channels 1..8 patched one to one at 20 steps per second; strips set up in code.
struct SubFixture : ::testing::Test {
  ConsoleState S;
  int sends = 0;
  std::map<int, int> shown;  // channel -> level its edit shows
  // Channels whose mark is currently shown; showMark with false and hideMark both remove a
  // channel.
  std::set<int> marked;
  std::unique_ptr<SubmasterMixer> subs;

  void SetUp() override {
    S.MaxChannels = 8;
    S.StepsPerSecond = 20;
    // Every address from 1 to 1024 passes its full share of a channel's level; one test lowers a
    // single entry to see a partial share.
    for (int ch = 1; ch <= 1024; ++ch) S.Patch.PatchPercent[ch] = 100;
    // Each channel ch goes to address ch alone, so out(ch) reads channel ch's level.
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
    SubmasterMixer::Hooks h;
    h.send = [this] { ++sends; };
    h.showLevel = [this](int ch, int dmx) { shown[ch] = dmx; };
    h.showMark = [this](int ch, bool v) {
      if (v)
        marked.insert(ch);
      else
        marked.erase(ch);
    };
    h.hideMark = [this](int ch) { marked.erase(ch); };
    // The same ConsoleState is given for both constructor arguments, so the mixer works on the one
    // state the tests inspect.
    subs = std::make_unique<SubmasterMixer>(S, S, h);
  }
  // Sets strip j's title and mode, puts its fader at rest (0 for additive, 100 for inhibitive) and
  // stores its comma-separated DMX levels, one per channel from channel 1, with 0 as the warm-up
  // level.
  void strip(int j, const QString& title, bool additive, const QString& levels) {
    subs->strips[size_t(j)].title = title;
    subs->strips[size_t(j)].additive = additive;
    S.SubFaders.setAdditive(j, additive);
    S.SubFaders.set(j, additive ? 0 : 100);
    subs->setLevels(j, levels, 0);
  }
  // SubFaders is written before SlideSet so the mixer sees the new position when it mixes.
  void fader(int j, int v) {
    S.SubFaders.set(j, v);
    subs->SlideSet(v, j);
  }
  // Addresses are 1-based while DmxOutBuffer is 0-based, so out(1) reads index 0.
  int out(int a) const { return S.DmxOutBuffer[size_t(a - 1)]; }
};
}  // namespace

TEST_F(SubFixture, UnusedStripIgnoresItsFader) {
  // A strip titled Unused is skipped: even at full its 255 levels reach no output, mark or send.
  strip(0, "Unused", true, "255,255,");
  fader(0, 100);
  EXPECT_EQ(out(1), 0);
  EXPECT_TRUE(marked.empty());
  EXPECT_EQ(sends, 0);
}

TEST_F(SubFixture, AdditiveStripDrivesItsMembersAtFaderTimesLevel) {
  strip(0, "Wash", true, "200,0,100,");
  // Level 200 at fader 50 gives 200 x 50 / 100 = 100 on channel 1 and level 100 gives 50 on
  // channel 3; channel 2 stores 0, so it is not a member and gets no mark.
  fader(0, 50);
  EXPECT_EQ(out(1), 100);
  EXPECT_EQ(out(2), 0);
  EXPECT_EQ(out(3), 50);
  EXPECT_EQ(S.SubChannelLevels[1], 100);
  EXPECT_EQ(shown[1], 100);
  EXPECT_EQ(marked, (std::set<int>{1, 3}));
  // A member driven above zero is selected; index 0 is channel 1.
  EXPECT_TRUE(S.ChannelSelected[0]);
  EXPECT_FALSE(S.ChannelSelected[1]);
  EXPECT_GE(sends, 1);
}

TEST_F(SubFixture, HighestStripWinsOnASharedChannel) {
  strip(0, "A", true, "0,0,0,0,200,");
  strip(1, "B", true, "0,0,0,0,100,");
  fader(0, 50);   // 100
  fader(1, 100);  // 100: others (100) not above mine (100)
  EXPECT_EQ(out(5), 100);
  EXPECT_TRUE(marked.count(5));
  fader(0, 40);  // 80 < 100: nothing for channel 5
  EXPECT_EQ(out(5), 100);
  // After A's move the mark on channel 5 is cleared, though B still holds the output at 100.
  EXPECT_FALSE(marked.count(5));
}

TEST_F(SubFixture, ContributionBelowTheRunningCuesLevelIsNotApplied) {
  S.Cues.resize(1);
  // Cue 1's level text holds one byte per channel, all zero except channel 1 at 150.
  S.Cues.CueTexts[CueTextColumn::Levels][1] = QByteArray(1024, '\0');
  S.Cues.CueTexts[CueTextColumn::Levels][1][0] = char(150);
  // The rows keep the current cue and last selected row with 1 in the middle position; with cue 1
  // at 150 for channel 1, the strip's 120 at full lies below it, so the output stays at 150.
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), 1, S.Rows.LastSelectedRow());
  S.DmxOutBuffer[0] = 150;
  strip(0, "Wash", true, "120,");
  fader(0, 100);
  EXPECT_EQ(out(1), 150);
  EXPECT_TRUE(marked.count(1));  // still marked
}

TEST_F(SubFixture, AdditiveStripAgainstARunningFade) {
  // A cue fades channel 1 from 0 to 255 over 60 ticks; the strip holds it at least at 200.
  S.CueLevels = QByteArray(1024, '\0');
  // Channels 1 and 2 both target 255.
  S.CueLevels[0] = char(255);
  S.CueLevels[1] = char(255);
  fade::CueTiming t{60, 60, 0, 0, 1};
  fade::setCueTicks(S, t);
  fade::computeTargets(S, t);
  fade::armFade(S, S.UpTicks, S.DownTicks);
  // Each tick adds 255 / 60 = 4.25.
  for (int i = 0; i < 10; ++i) fade::tick(S);
  EXPECT_EQ(out(1), 42);  // 10 x 4.25 = 42.5, halves to even
  strip(0, "Wash", true, "200,");
  fader(0, 100);
  // Raising the strip to full lifts channel 1 to its stored 200 at once, above the fade's 42.
  EXPECT_EQ(out(1), 200);
  // Ten more ticks take the fade to 20 x 4.25 = 85, still under the strip's 200 on channel 1.
  for (int i = 0; i < 10; ++i) fade::tick(S);
  EXPECT_EQ(out(1), 200);  // the fade stays under the submaster level...
  EXPECT_EQ(out(2), 85);   // ...and goes on for the others
  // ...and keeps its steps when the fader is let go at 0 while it runs.
  fader(0, 0);
  subs->released(0);
  EXPECT_NE(S.LevelSteps[2], 0.0f);
  int ended = 0;
  // Ticks until the engine reports Ended, at most 100 times, after which both channels sit at the
  // cue's 255.
  for (int i = 0; i < 100 && !ended; ++i) ended = fade::tick(S) == fade::Tick::Ended;
  EXPECT_EQ(out(1), 255);
  EXPECT_EQ(out(2), 255);
}

TEST_F(SubFixture, InhibitiveStripHoldsItsChannelsDownDuringAFade) {
  S.CueLevels = QByteArray(1024, '\0');
  S.CueLevels[2] = char(255);
  S.CueLevels[3] = char(255);
  fade::CueTiming t{20, 20, 0, 0, 1};
  fade::setCueTicks(S, t);
  fade::computeTargets(S, t);
  fade::armFade(S, S.UpTicks, S.DownTicks);
  // A non-additive strip storing 255 for channel 3 becomes an inhibit member of it; member tables
  // are indexed [channel][strip].
  strip(1, "Limit", false, "0,0,255,");  // channel 3
  EXPECT_FALSE(subs->SubMembers[3][1]);  // not an additive member
  EXPECT_TRUE(subs->InhibitMembers[3][1]);
  fader(1, 100);  // at rest: no effect
  for (int i = 0; i < 10; ++i) fade::tick(S);
  EXPECT_EQ(out(3), 128);  // 10 x 12.75 = 127.5 -> 128
  // At 50 the strip caps channel 3 at half its fade level: 128 x 50 / 100 = 64.
  fader(1, 50);
  EXPECT_EQ(S.SubInhibit[3], 50);
  EXPECT_EQ(out(3), 64);  // held to half at once
  EXPECT_TRUE(marked.count(3));
  // Thirty more ticks end the fade; the cap gives 255 x 50 / 100 = 127.5, which shows as 128.
  for (int i = 0; i < 30; ++i) fade::tick(S);
  EXPECT_EQ(out(3), 128);  // the fade ends at 255, held to half
  EXPECT_EQ(out(4), 255);  // not a member
  // At 0 the channel is held fully down; back at 100 it returns to 255 and its mark clears.
  fader(1, 0);
  EXPECT_EQ(out(3), 0);
  fader(1, 100);
  EXPECT_EQ(out(3), 255);
  EXPECT_FALSE(marked.count(3));
}

TEST_F(SubFixture, ReleaseAtZeroReturnsEverySubmasterLevelToWarmUp) {
  S.Fixtures.WarmUpLevels[2] = 7;
  strip(0, "Wash", true, "255,");
  fader(0, 100);
  EXPECT_EQ(S.SubChannelLevels[1], 255);
  fader(0, 0);
  // Releasing at 0 returns every channel's submaster level to its warm-up value, so channel 1 goes
  // to 0 and channel 2 to 7, and channel 1 is deselected.
  subs->released(0);
  EXPECT_EQ(S.SubChannelLevels[1], 0);
  EXPECT_EQ(S.SubChannelLevels[2], 7);
  EXPECT_FALSE(S.ChannelSelected[0]);
}

TEST_F(SubFixture, RecordStoresSelectedLevelsAsDmxAndMakesMembers) {
  S.MaxChannels = 4;
  // resize follows the change of MaxChannels so the mixer works on 4 channels.
  subs->resize();
  strip(3, "Rec", true, "");
  S.ChannelSelected[0] = true;
  S.ChannelSelected[3] = true;
  const QStringList edits{"50", "30", "0", "100"};
  // Selected channels are read through the callback as percents and stored as DMX (50 gives 127,
  // 100 gives 255); unselected channels 2 and 3 store 0 and make no member.
  const QString text = subs->recordLevels(3, [&](int ch) { return edits[ch - 1]; });
  EXPECT_EQ(text, "127,0,0,255,");  // 50 % is 127 (50 x 2.55 is just below 127.5)
  EXPECT_TRUE(subs->SubMembers[1][3]);
  EXPECT_FALSE(subs->SubMembers[2][3]);
  EXPECT_TRUE(subs->SubMembers[4][3]);
}

TEST_F(SubFixture, StoredLevelEqualToWarmUpMakesNoMember) {
  // With warm-up 5, channel 1's stored 5 equals it and makes no member, while channel 2's 6 makes
  // strip 0 a member.
  subs->setLevels(0, "5,6,", 5);
  EXPECT_FALSE(subs->SubMembers[1][0]);
  EXPECT_TRUE(subs->SubMembers[2][0]);
}

TEST_F(SubFixture, LoopStripLoadsItsFileOnlyWhenLeavingRest) {
  QStringList loads;
  int starts = 0;
  SubmasterMixer::Hooks h;
  h.loadLoopFile = [&](int, const QString& p) { loads << p; };
  h.startLoop = [&](int, double) { ++starts; };
  SubmasterMixer m(S, S, h);
  m.strips[2].title = "Chase";
  m.strips[2].loopFile = "/shows/chase.lcue";
  m.SlideSet(0, 2);  // a fader set to 0 at rest: no load
  EXPECT_TRUE(loads.isEmpty());
  // Leaving rest loads the loop file once, starts it once and sets SubLoopActive.
  m.SlideSet(40, 2);
  EXPECT_EQ(loads, QStringList{"/shows/chase.lcue"});
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(S.SubLoopActive);
  // Moving within the raised range loads nothing again.
  m.SlideSet(60, 2);
  EXPECT_EQ(loads.size(), 1);
  S.SubFlags[3] = true;
  S.Fixtures.WarmUpLevels[3] = 9;
  // Returning to 0 stops the loop: SubLoopActive and the flag at index 3 clear, and address 3
  // falls to the warm-up 9 stored at index 3.
  m.SlideSet(0, 2);
  EXPECT_FALSE(S.SubLoopActive);
  EXPECT_FALSE(S.SubFlags[3]);
  EXPECT_EQ(out(3), 9);
  // A second 0 while at rest loads nothing.
  m.SlideSet(0, 2);
  EXPECT_EQ(loads.size(), 1);
}

TEST(SubmasterFile, WritesRoundTripByteExact) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.subs");
  ASSERT_TRUE(saveSubmasterStrip(path, 0, {"Wash", "front", true, ""}, false));
  ASSERT_TRUE(saveSubmasterStrip(path, 1, {"Chase", "", false, "/shows/chase.lcue"}, false));
  ASSERT_TRUE(saveSubmasterLevels(path, 0, "0,255,128,"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  EXPECT_EQ(bytes,
            "[Submasters]\r\nsubtitle0=Wash\r\nsubcue0=front\r\nadditive0=1\r\nSubfile0=\r\n"
            "subtitle1=Chase\r\nsubcue1=\r\nadditive1=0\r\nSubfile1=/shows/chase.lcue\r\n\r\n"
            "[SubmasterLevels]\r\nSublevels0=0,255,128,\r\n");

  // Read back for 3 channels with warm-up 0, channel 2's 255 makes strip 0 a member.
  const SubmasterFileSetup setup = readSubmasterFileSetup(path, 3, 0);
  EXPECT_EQ(setup.strips[0].title, "Wash");
  EXPECT_EQ(setup.strips[0].levels, "0,255,128,");
  EXPECT_FALSE(setup.strips[1].additive);
  EXPECT_EQ(setup.strips[1].loopFile, "/shows/chase.lcue");
  EXPECT_TRUE(setup.members[2][0]);

  // Writing back what was read leaves the file byte for byte as it was.
  for (int k = 0; k < 2; ++k) {
    // Each pass rewrites one strip's fields together with strip 0's levels; the bytes must match
    // the first write.
    const auto& s = setup.strips[size_t(k)];
    ASSERT_TRUE(saveSubmasterStrip(path, k, {s.title, s.hint, s.additive, s.loopFile}, false));
    ASSERT_TRUE(saveSubmasterLevels(path, k == 0 ? 0 : 0, setup.strips[0].levels));
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  f.close();

  // Freeing a strip (the setup dialog with an empty or "unused" title) empties its levels.
  ASSERT_TRUE(saveSubmasterStrip(path, 0, {"UNUSED", "x", false, "y"}, true));
  const SubmasterFileSetup freed = readSubmasterFileSetup(path, 3, 0);
  EXPECT_EQ(freed.strips[0].title, "Unused");
  EXPECT_TRUE(freed.strips[0].hint.isEmpty());
  EXPECT_TRUE(freed.strips[0].additive);
  EXPECT_TRUE(freed.strips[0].levels.isEmpty());
  EXPECT_FALSE(freed.members[2][0]);
}

TEST(SubmasterFile, KeepsABomAndForeignKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.subs");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xEF\xBB\xBF[Submasters]\r\nsubtitle0=Old\r\nother=kept\r\n");
  f.close();
  // Writing levels into a file that starts with a byte-order mark and holds an unknown key keeps
  // both, and appends the levels section after a blank line.
  ASSERT_TRUE(saveSubmasterLevels(path, 0, "1,2,"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(),
            "\xEF\xBB\xBF[Submasters]\r\nsubtitle0=Old\r\nother=kept\r\n\r\n[SubmasterLevels]\r\nSublevels0="
            "1,2,\r\n");
}

namespace {
TEST(SubmasterFaders, AtRestAnAdditiveStripIsAt0AndAnInhibitiveOneAt100) {
  ConsoleState S;
  for (int i = 0; i < kSubmasterCount; ++i) S.SubFaders.set(i, 50);
  // Only strip 2 is made inhibitive; the rest stay additive and so rest at 0.
  S.SubFaders.setAdditive(2, false);
  restSubmasterFaders(S);
  for (int i = 0; i < kSubmasterCount; ++i) EXPECT_EQ(S.SubFaders.level(i), i == 2 ? 100 : 0) << i;
}
}  // namespace

// Channel 5 on addresses 6, 7 at 50 % and 8: each address takes its share of the channel's own level,
// not of the address before it.
TEST_F(SubFixture, EachAddressTakesItsShareOfTheChannelsLevel) {
  S.Patch.PatchTable.set(5, "|6|7|8|", S.MaxChannels);
  // Channel 5 goes to addresses 6, 7 and 8, with address 7 at 50 %: 255 x 50 / 100 = 127.5, which
  // shows as 128.
  S.Patch.PatchPercent[7] = 50;
  strip(0, "Wash", true, "0,0,0,0,255,");
  fader(0, 100);
  EXPECT_EQ(out(6), 255);
  EXPECT_EQ(out(7), 128);
  EXPECT_EQ(out(8), 255);
  EXPECT_EQ(shown[5], 255);  // the channel's level, not an address's share
}
