#include "console/engine/fixture_pick.h"

#include <gtest/gtest.h>

namespace {
// 16 channels: ch1-3 one-to-one, ch4 moved to address 9 (where a fixture of type 7 starts), ch5 patched
// to nothing, ch6 carries the address of ch5 ("|5|"), ch7 on a scroller address; fixtures of type 7
// start at 9 and at 12, owned by channels 10 and 12; one of type 8 at 14.
struct PickRig {
  EngineState S;
  PickRig() {
    S.MaxChannels = 16;
    const char* lists[] = {"||",  "|1|", "|2|", "|3|",  "|9|",  "||",  "|5|",
                           "|7|", "|8|", "|9|", "|10|", "|11|", "|12|"};
    for (int ch = 1; ch <= 12; ++ch) S.Patch.PatchTable.set(ch, lists[ch], S.MaxChannels);
    S.Fixtures.FixtureStart[9] = 9;
    S.Fixtures.FixtureTypes[9] = 7;
    S.Fixtures.FixtureStart[12] = 12;
    S.Fixtures.FixtureTypes[12] = 7;
    S.Fixtures.FixtureStart[14] = 14;
    S.Fixtures.FixtureTypes[14] = 8;
    S.Fixtures.FixtureStart[7] = kMoverScrollerChannel;
    S.Patch.ChannelFixture[10] = 9;
    S.Patch.ChannelFixture[12] = 12;
    S.Patch.ChannelFixture[13] = 14;
  }
};

QStringList pickTexts(const FixturePick& pick) {
  QStringList out;
  for (const FixturePickEntry& e : pick.entries) out << e.text + (e.checked ? "+" : "-");
  return out;
}
}  // namespace

TEST(FixturePick, WhatAChannelPicksAndWhy) {
  using O = FixturePick::Outcome;
  struct Case {
    int channel;
    O outcome;
    int patchedFrom, start, type;
    bool fromChannel;
  } cases[] = {
      {5, O::SoftPatched, 6, 0, 0, false},  // no address, but ch6 lists 5
      {14, O::Unpatched, 0, 0, 0, false},   // no address, and no channel lists it
      {1, O::NoFixture, 0, 0, 0, false},    // an address without a fixture
      {7, O::NoFixture, 0, 0, 0, false},    // a scroller's address is no fixture start
      {4, O::Fixture, 0, 9, 7, false},      // by the fixture start of its address
      {10, O::Fixture, 0, 9, 7, true},      // by its own fixture
      {13, O::Fixture, 0, 14, 8, true},    {17, O::NoFixture, 0, 0, 0, false},  // beyond the channels
  };
  PickRig r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const FixturePick pick = pickFixtureOfChannel(r.S, c.channel, 16, "");
    EXPECT_EQ(pick.outcome, c.outcome);
    EXPECT_EQ(pick.patchedFrom, c.patchedFrom);
    EXPECT_EQ(pick.start, c.start);
    EXPECT_EQ(pick.type, c.type);
    if (c.outcome == O::Fixture) {
      EXPECT_EQ(pick.fromChannel, c.fromChannel);
    }
  }
}

TEST(FixturePick, TheListOffersTheSelectedAndTheOwnedFixturesOfTheSameTypeOnce) {
  PickRig r;
  r.S.ChannelSelected[11] = true;  // ch12, whose fixture (12) is of the same type
  r.S.ChannelSelected[12] = true;  // ch13, of another type: not offered
  const FixturePick pick = pickFixtureOfChannel(r.S, 4, 16, "");
  EXPECT_EQ(pickTexts(pick), QStringList({"9+", "10 (9)-", "12+", "12 (12)-"}));
  EXPECT_EQ(pick.hint, ",9,12");
  // A start the list's hint names already is not offered checked again.
  const FixturePick again = pickFixtureOfChannel(r.S, 4, 16, pick.hint);
  EXPECT_EQ(pickTexts(again), QStringList({"9+", "10 (9)-", "12 (12)-"}));
  EXPECT_EQ(again.hint, ",9,12,9");
  EXPECT_EQ(channelOfFixtureStart(r.S, 12), 12);
  EXPECT_EQ(channelOfFixtureStart(r.S, 3), 0);
}
