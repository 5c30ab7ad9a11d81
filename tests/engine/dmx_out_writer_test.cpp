/*
 * Tests the DMX output writers as tables. Each writer puts a level on channel 1 in a series of
 * arranged console states, and the tests compare what reaches the output buffer, or a submaster
 * fader, with an expected row. baseState patches channel 1 to address 2 in the plot and to address
 * 3 in the repertory plot, with every share at 100 %. Each Situation changes one thing and reads
 * one value back, and each entry in kRows holds one expected value per situation. Further tests
 * cover the raw writers, writes to a single address, the per-address callback, and the clamping of
 * out-of-range levels.
 */
#include "console/engine/dmx_out_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using dmxout::Writer;

namespace {

// Each situation makes exactly one rule visible: channel 1 is written at DMX 100 and the readout
// says what reached the wire.
struct Situation {
  std::string name;
  std::function<void(ConsoleState&)> arrange;
  std::function<int(const ConsoleState&)> readout;
};

// Address 2 is index 1, because the buffer is zero-based and addresses start at 1.
int address2(const ConsoleState& S) { return S.DmxOutBuffer[1]; }
// The first address that received anything (0: none).
int firstWritten(const ConsoleState& S) {
  // In the repertory and one-to-one cases, the first non-zero address shows which plot routed the
  // level: 1, 2 or 3.
  for (int a = 1; a <= S.MaxChannels; ++a)
    if (S.DmxOutBuffer[size_t(a - 1)] != 0) return a;
  return 0;
}

ConsoleState baseState() {
  ConsoleState S;
  S.MaxChannels = 8;
  // Every share starts at 100 %, so a situation lowers only the one it tests.
  for (int a = 1; a <= 1024; ++a) S.Patch.PatchPercent[size_t(a)] = 100;
  // The two plots send channel 1 to different addresses, 2 and 3, so firstWritten can tell which
  // plot a writer used.
  S.Patch.PatchTable.set(1, "|2|", S.MaxChannels);
  S.Patch.RepPatchTable.set(1, "|3|", S.MaxChannels);
  return S;
}

const std::vector<Situation>& situations() {
  // Built once. The order here must match the column order of every expected vector in kRows.
  static const std::vector<Situation> all = {
      {"plain", [](ConsoleState&) {}, address2},
      {"share 50 %", [](ConsoleState& S) { S.Patch.PatchPercent[2] = 50; }, address2},
      {"submaster floor 180", [](ConsoleState& S) { S.SubChannelLevels[1] = 180; }, address2},
      {"channel warm-up 150", [](ConsoleState& S) { S.Fixtures.WarmUpLevels[1] = 150; }, address2},
      {"address warm-up 150", [](ConsoleState& S) { S.Fixtures.WarmUpLevels[2] = 150; }, address2},
      {"address warm-up 150, raw channel",
       [](ConsoleState& S) {
         S.Fixtures.WarmUpLevels[2] = 150;
         S.RawChannels[1] = true;
       },
       address2},
      {"LED curve 255 - level",
       [](ConsoleState& S) {
         S.LedChannels[1] = true;
         // An inverted curve maps level 100 to 155, which is the LED column of kRows.
         for (int i = 0; i < 256; ++i) S.LedCurve[size_t(i)] = 255 - i;
       },
       address2},
      {"submaster fader 1", [](ConsoleState& S) { S.Patch.PatchTable.set(1, "|9|", S.MaxChannels); },
       [](const ConsoleState& S) { return S.SubFaders.level(0); }},
      {"scroller address (holds 7)",
       [](ConsoleState& S) {
         // Address 2 is marked as a scroller start that already holds 7. A readout of 7 means the
         // writer left that byte alone, and 100 means it wrote over it.
         S.Fixtures.FixtureStart[2] = kMoverScrollerChannel;
         S.DmxOutBuffer[1] = 7;
       },
       address2},
      {"repertory plot", [](ConsoleState& S) { S.UseRepPlot = true; }, firstWritten},
      {"repertory plot, submaster moved",
       [](ConsoleState& S) {
         S.UseRepPlot = true;
         S.SubMoved = true;
       },
       firstWritten},
      {"inhibited to 40 %", [](ConsoleState& S) { S.SubInhibit[1] = 60; }, address2},
      {"one-to-one patch",
       [](ConsoleState& S) {
         // With the one-to-one patch, channel 1 goes to address 1. firstWritten gives 1 for a
         // writer that follows this patch and 2 for one that keeps the plot.
         S.OneToOnePatch = true;
         S.Patch.PatchPercent[2] = 50;
       },
       firstWritten},
  };
  return all;
}

struct Row {
  Writer writer;
  const char* name;
  std::vector<int> expected;  // one per situation, in order
};

// Writer x rule: what each writer puts on the wire in each situation.
const std::vector<Row> kRows = {
    //                            plain share sub  wCh  wAd  raw  LED fader scr rep repS inh 1:1
    {Writer::TypedLevel, "TypedLevel", {100, 50, 180, 100, 100, 100, 155, 0, 100, 3, 3, 40, 2}},
    {Writer::DirectLevel, "DirectLevel", {100, 50, 100, 150, 100, 100, 155, 39, 100, 2, 3, 40, 1}},
    {Writer::Playscreen, "Playscreen", {100, 50, 180, 100, 150, 100, 155, 0, 7, 2, 2, 40, 2}},
    {Writer::FadeStep, "FadeStep", {100, 50, 180, 100, 100, 100, 155, 39, 100, 2, 2, 40, 2}},
    {Writer::MasterFade, "MasterFade", {100, 50, 180, 150, 100, 100, 155, 0, 100, 2, 2, 40, 2}},
    {Writer::WarmUp, "WarmUp", {100, 100, 100, 100, 150, 100, 100, 0, 100, 2, 2, 100, 2}},
    {Writer::LampHunt, "LampHunt", {100, 50, 100, 150, 100, 100, 100, 0, 100, 2, 2, 100, 2}},
};

}  // namespace

TEST(DmxOutWriter, EachWriterAppliesItsRulesAndNoOthers) {
  // Six writers are raw and are checked in the next test. The table must therefore cover every
  // other writer, and a new writer fails here until it is placed in one of the two groups.
  ASSERT_EQ(kRows.size() + 6, size_t(dmxout::kWriterCount));
  for (const Row& row : kRows) {
    ASSERT_EQ(row.expected.size(), situations().size()) << row.name;
    for (size_t i = 0; i < situations().size(); ++i) {
      const Situation& s = situations()[i];
      // A fresh state for every cell keeps one situation from leaking into the next.
      ConsoleState S = baseState();
      s.arrange(S);
      dmxout::writeChannel(S, row.writer, 1, 100);
      EXPECT_EQ(s.readout(S), row.expected[i]) << row.name << " in situation \"" << s.name << "\"";
    }
  }
}

TEST(DmxOutWriter, RawWritersNeverPatchAChannel) {
  for (Writer w : {Writer::ColourPreset, Writer::FixtureMix, Writer::Network, Writer::Clear,
                   Writer::Submaster, Writer::DimmerCheck}) {
    const dmxout::Rules r = dmxout::rulesOf(w);
    EXPECT_EQ(r.patch, dmxout::AddressSource::Raw);
    dmxout::Rules channelRules = r;  // everything that shapes a channel's level is off
    // withinChannelCount and keepsCurrentLevel may be set on a raw writer. Once both are cleared,
    // every remaining rule must be off, which equality with a default Rules proves.
    channelRules.withinChannelCount = channelRules.keepsCurrentLevel = false;
    EXPECT_EQ(channelRules, dmxout::Rules{});
    ConsoleState S = baseState();
    dmxout::writeChannel(S, w, 1, 100);
    // Given a channel, a raw writer writes no address at all.
    EXPECT_EQ(firstWritten(S), 0);
  }
}

// Writer x rule for one byte on one address: address 5 and address 9 (above the channel count of 8)
// receive 200; the readouts are the two bytes and the fade engine's level of address 5.
TEST(DmxOutWriter, EachWriterPutsOneByteByItsRules) {
  struct ByteRow {
    Writer writer;
    const char* name;
    int onAddress5, currentLevel5, onAddress9;
  };
  const std::vector<ByteRow> rows = {
      {Writer::TypedLevel, "TypedLevel", 200, 0, 200},   {Writer::DirectLevel, "DirectLevel", 200, 0, 200},
      {Writer::Playscreen, "Playscreen", 200, 0, 200},   {Writer::FadeStep, "FadeStep", 200, 0, 200},
      {Writer::MasterFade, "MasterFade", 200, 0, 200},   {Writer::WarmUp, "WarmUp", 200, 0, 200},
      {Writer::ColourPreset, "ColourPreset", 200, 0, 0}, {Writer::FixtureMix, "FixtureMix", 200, 0, 0},
      {Writer::Network, "Network", 200, 200, 200},       {Writer::Clear, "Clear", 200, 200, 0},
      {Writer::LampHunt, "LampHunt", 200, 0, 0},         {Writer::Submaster, "Submaster", 200, 0, 0},
      {Writer::DimmerCheck, "DimmerCheck", 200, 0, 0},
  };
  ASSERT_EQ(rows.size(), size_t(dmxout::kWriterCount));
  for (const ByteRow& row : rows) {
    ConsoleState S = baseState();
    // An LED curve, a 10 % share and a 250 warm-up floor are set on address 5, so applying any one
    // of them would change the 200 that was written.
    S.LedChannels[5] = true;
    S.Patch.PatchPercent[5] = 10;
    S.Fixtures.WarmUpLevels[5] = 250;
    dmxout::writeAddress(S, row.writer, 5, 200);
    // Address 9 is past the channel count of 8. A 0 in the table means the writer kept to the
    // channel count.
    dmxout::writeAddress(S, row.writer, 9, 200);
    EXPECT_EQ(S.DmxOutBuffer[4], row.onAddress5) << row.name << ": no share, no curve, no floor";
    // Of all the writers, only Network and Clear also set the fade engine's level for address 5.
    EXPECT_EQ(S.CurrentLevels[5], float(row.currentLevel5)) << row.name;
    EXPECT_EQ(S.DmxOutBuffer[8], row.onAddress9) << row.name;
  }
}

TEST(DmxOutWriter, WriteAddressPutsTheByteAsItIsWithinTheBuffer) {
  ConsoleState S = baseState();
  S.LedChannels[5] = true;
  S.Patch.PatchPercent[5] = 10;
  dmxout::writeAddress(S, Writer::Network, 5, 200);
  EXPECT_EQ(S.DmxOutBuffer[4], 200) << "no share, no curve";
  // The highest address accepted is kChannelSlots - 1, at index kChannelSlots - 2. kChannelSlots
  // itself is ignored below.
  dmxout::writeAddress(S, Writer::Network, kChannelSlots - 1, 9);
  EXPECT_EQ(S.DmxOutBuffer[size_t(kChannelSlots - 2)], 9);
  const auto before = S.DmxOutBuffer;
  dmxout::writeAddress(S, Writer::Network, 0, 1);
  dmxout::writeAddress(S, Writer::Network, kChannelSlots, 1);
  dmxout::writeAddress(S, Writer::Network, -3, 1);
  EXPECT_EQ(S.DmxOutBuffer, before) << "addresses outside the buffer are ignored";
}

TEST(DmxOutWriter, DoneSeesEveryAddressInPatchOrderWithTheFlooredLevel) {
  ConsoleState S = baseState();
  // Channel 1 feeds addresses 4, 9 and 2 in that order, and the callback must report them in the
  // same order.
  S.Patch.PatchTable.set(1, "|4|9|2|", S.MaxChannels);
  S.Patch.PatchPercent[4] = 50;
  S.Fixtures.WarmUpLevels[1] = 120;
  std::vector<dmxout::Written> seen;
  // Level 30 is first raised to the channel's warm-up floor of 120, and only then is the share
  // applied, so address 4 at 50 % gets 60.
  dmxout::writeChannel(S, Writer::DirectLevel, 1, 30, [&](const dmxout::Written& w) { seen.push_back(w); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].address, 4);
  EXPECT_EQ(seen[0].level, 120);
  EXPECT_EQ(seen[0].byte, 60);
  EXPECT_EQ(seen[1].address, 9);
  EXPECT_EQ(seen[1].byte, -1) << "a submaster fader is moved, not written";
  // Address 9 moves fader index 0, where 120 of 255 is 47 %.
  EXPECT_EQ(S.SubFaders.level(0), 47);
  EXPECT_EQ(seen[2].address, 2);
  EXPECT_EQ(seen[2].byte, 120);
}

TEST(DmxOutWriter, LevelsAreLimitedNeverWrapped) {
  ConsoleState S = baseState();
  // 300 does not fit in a byte. It must clamp to 255 and not wrap around to 44.
  S.Fixtures.WarmUpLevels[2] = 300;  // out of range in a damaged map
  dmxout::writeChannel(S, Writer::WarmUp, 1, 0);
  EXPECT_EQ(S.DmxOutBuffer[1], 255);
  // 999 clamps to 255 and -20 clamps to 0 in the same way.
  dmxout::writeChannel(S, Writer::FadeStep, 1, 999);
  EXPECT_EQ(S.DmxOutBuffer[1], 255);
  dmxout::writeChannel(S, Writer::FadeStep, 1, -20);
  EXPECT_EQ(S.DmxOutBuffer[1], 0);
}
