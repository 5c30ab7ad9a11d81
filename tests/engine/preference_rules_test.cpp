/*
 * Checks the preference rules that need no dialog. They cover the cap on a typed channel count for
 * each `type` value, the digits of the count field, and conversion between a cell of
 * space-separated band numbers and the pipe-delimited list. They also cover the scroller range
 * that marks scroller channels raw.
 */
#include "console/engine/preference_rules.h"

#include <gtest/gtest.h>

#include "console/engine/console_state.h"
#include "console/patch/fixture_map.h"

TEST(PreferenceRules, ChannelCountCap) {
  struct Case {
    const char* typed;
    int type;
    const char* shown;
  } cases[] = {{"600", 0, "512"},   {"600", 1, "512"},   {"600", 7, "512"}, {"600", 2, "600"},
               {"2000", 6, "1024"}, {"2000", 3, "1024"}, {"512", 0, "512"}, {"", 0, ""}};
  // Types 0, 1 and 7 cap 600 at 512, type 2 keeps it, and types 3 and 6 cap 2000 at 1024. An empty
  // text stays empty.
  for (const Case& c : cases)
    EXPECT_EQ(capChannelCountText(c.typed, c.type), c.shown) << c.typed << " " << c.type;
  EXPECT_EQ(channelCountDigits(0), 3);
  EXPECT_EQ(channelCountDigits(6), 4);
}

TEST(PreferenceRules, BandTexts) {
  EXPECT_EQ(bandListFromCell("3 5 7"), "|3|5|7|");
  EXPECT_EQ(bandListFromCell(" 3  5 "), "|3|5|");
  EXPECT_EQ(bandListFromCell(""), "||");
  EXPECT_EQ(cellFromBandList("|3|5|7|"), "3 5 7");
  EXPECT_EQ(cellFromBandList("||"), "");
  int m = -1;
  EXPECT_TRUE(bandMinimumFromCell("", m));
  EXPECT_EQ(m, 0);
  // 300 comes back as 255, spaces around one number are trimmed, and more than one number is
  // refused.
  EXPECT_TRUE(bandMinimumFromCell("300", m));
  EXPECT_EQ(m, 255);
  EXPECT_TRUE(bandMinimumFromCell(" 12 ", m));
  EXPECT_EQ(m, 12);
  EXPECT_FALSE(bandMinimumFromCell("1 2", m));
}

TEST(PreferenceRules, ScrollerRangeMakesOnlyScrollerChannelsRaw) {
  ConsoleState S;
  S.MaxChannels = 8;
  S.Fixtures.FixtureStart[3] = kMoverScrollerChannel;
  S.Fixtures.FixtureStart[5] = 1;                      // a dimmer's fixture start: not a scroller
  S.Fixtures.FixtureStart[9] = kMoverScrollerChannel;  // past the channel count
  // Only channel 3 within the 8 channels has the scroller start. Channel 9 lies past the count and
  // is left alone.
  applyScrollerRange(S, true);
  EXPECT_FALSE(S.Maxfixture);
  EXPECT_EQ(S.MaxfixtureRange, 1);
  EXPECT_TRUE(S.RawChannels[3]);
  EXPECT_FALSE(S.RawChannels[5]);
  EXPECT_FALSE(S.RawChannels[9]);
  S.RawChannels[5] = true;  // raw for another reason: left as it is
  // Switching off clears the raw mark only on scroller channels.
  applyScrollerRange(S, false);
  EXPECT_TRUE(S.Maxfixture);
  EXPECT_EQ(S.MaxfixtureRange, 2);
  EXPECT_FALSE(S.RawChannels[3]);
  EXPECT_TRUE(S.RawChannels[5]);
}
