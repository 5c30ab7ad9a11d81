// The fixture map in memory and the channel facts it gives: warm-up levels, raw, direct and mover
// channels, the hints of the cells, and the problems met, all without a window.

#include "console/engine/channel_hints.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_map.h"
#include "console/patch/soft_patch_file.h"
#include "platform/record_file.h"
#include "tests/support/bump_tables_setup.h"

namespace {

// Six channels, each patched to the address of its own number, with one grid row per channel. The
// map and library paths point into a fresh temporary directory, so a test has no map on disk until
// it calls writeMap.
struct ChannelHintsTest : ::testing::Test {
  QTemporaryDir dir;
  ConsoleState S;
  PatchGrid grid;
  // The map's four records, zeroed by the braces and written in this order. A test sets single
  // entries, indexed by number, before writing.
  FixtureMap::Table start{}, warmUp{}, types{}, attributes{};

  void SetUp() override {
    S.MaxChannels = 6;
    for (int ch = 1; ch <= S.MaxChannels; ++ch) {
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
      grid.rows.push_back(
          {ch, QString::number(ch), QString::number(ch), QString(), "  chan " + QString::number(ch)});
    }
    S.FixtureMapFile = dir.filePath("show.fmap");
    S.FixtureLibraryFile = dir.filePath("show.lfix");
  }
  // Writes the first `records` tables in the fixed order start, warm-up, types, attributes, so
  // `records` runs from 0 to 4. Writing fewer leaves the later records out of the file.
  void writeMap(int records) {
    QFile f(S.FixtureMapFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const FixtureMap::Table* tables[] = {&start, &warmUp, &types, &attributes};
    for (int r = 0; r < records; ++r) f.write(encodeMapRecord(*tables[r]));
  }
  // The default of 64 cells is more than the six channels, so every channel gets a hint unless a
  // test passes fewer cells. Channel tables are looked up under the temporary directory.
  ChannelHints load(int cells = 64) { return loadChannelHints(S, grid, cells, dir.path()); }
};

TEST_F(ChannelHintsTest, WithoutAMapNothingChanges) {
  bump_setup::tag(S.Bumps, 0, 3);
  S.RawChannels[2] = true;
  const ChannelHints hints = load();
  EXPECT_FALSE(hints.mapExists);
  EXPECT_TRUE(S.Bumps.member(0, 3));
  EXPECT_TRUE(S.RawChannels[2]);
}

// Warm-up and raw come from the second record and direct from the fourth. Flags set before the
// load on channels the map does not mark are cleared, because a read map replaces them. The
// warm-up tables count channels from 1, while DirectChannels and MoverChannels count from 0.
TEST_F(ChannelHintsTest, TheMapGivesWarmUpRawAndDirectChannels) {
  warmUp[1] = 40;
  warmUp[2] = 300;    // above one byte: full
  warmUp[3] = -1;     // raw
  attributes[4] = 1;  // direct
  writeMap(4);
  S.RawChannels[1] = true;
  S.DirectChannels[0] = true;
  S.MoverChannels[0] = true;
  const ChannelHints hints = load();
  ASSERT_TRUE(hints.mapRead);
  ASSERT_EQ(hints.channels.size(), 6u);
  EXPECT_EQ(S.Fixtures.WarmUpLevels[1], 40);
  EXPECT_EQ(S.Fixtures.WarmUpLevels[2], 255);
  EXPECT_EQ(S.Fixtures.WarmUpLevels[3], 0);
  EXPECT_FALSE(S.RawChannels[1]);
  EXPECT_TRUE(S.RawChannels[3]);
  EXPECT_FALSE(S.DirectChannels[0]);
  EXPECT_FALSE(S.MoverChannels[0]);
  EXPECT_TRUE(S.DirectChannels[3]);  // channel 4, 0-based
  EXPECT_EQ(hints.channels[3].labelColour, 0x0000FF);
  EXPECT_EQ(hints.channels[0].labelColour, -1);
  EXPECT_EQ(hints.channels[0].editTip, "chan 1");
  EXPECT_EQ(hints.channels[0].panelTip, "chan 1");
  EXPECT_TRUE(hints.channels[0].problems.empty());
}

// With six channels and four cells, the hints stop at the cell count.
TEST_F(ChannelHintsTest, OnlyAsManyChannelsAsThereAreCells) {
  writeMap(4);
  EXPECT_EQ(load(4).channels.size(), 4u);
}

// The load pads the three-record file to the full record count. The attributes entry set in memory
// is never written, so the added record gives channel 2 no attribute.
TEST_F(ChannelHintsTest, AMapOfThreeRecordsGainsItsFourth) {
  attributes[2] = 1;  // not written: the fourth record is all zero
  writeMap(3);
  load();
  RecordFile map(kFixtureMapRecordSize);
  ASSERT_TRUE(map.open(S.FixtureMapFile));
  EXPECT_EQ(map.count(), kFixtureMapRecords);
  EXPECT_EQ(S.Fixtures.FixtureAttributes[2], 0);
}

// Each pass writes three records followed by a tail of a few bytes. Unlike the exact three-record
// file above, the map must still read and keep every byte it had before the load.
TEST_F(ChannelHintsTest, AMapOfAnotherLengthIsReadAndLeftAsItIs) {
  attributes[2] = 1;
  for (const int extra : {1, 2047, 2049}) {
    writeMap(3);
    {
      QFile f(S.FixtureMapFile);
      ASSERT_TRUE(f.open(QIODevice::Append));
      f.write(QByteArray(extra, '\x07'));
    }
    // Keeps the file's bytes before loading, so the comparison after the load catches any write to
    // the map.
    QFile f(S.FixtureMapFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_TRUE(load().mapRead) << extra;
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << extra;
  }
}

// Channel 5 is patched nowhere but names fixture 3. Its hint marks it as naming a fixture, its raw
// flag is cleared and it has no edit tip.
TEST_F(ChannelHintsTest, AnUnpatchedFixtureChannelIsNamedByTheWindow) {
  writeMap(4);
  S.Patch.PatchTable.set(5, "||", S.MaxChannels);
  S.Patch.ChannelFixture[5] = 3;
  S.RawChannels[5] = true;
  const ChannelHints hints = load();
  EXPECT_TRUE(hints.channels[4].namesFixture);
  EXPECT_FALSE(S.RawChannels[5]);
  EXPECT_TRUE(hints.channels[4].editTip.isEmpty());
}

// Both addresses map to type 7, which the library names "Spot". Its channel table gives row 1 Pan
// and row 2 Dimmer. A channel's panel tip is the type name, a space and the row's function, and
// only the Pan row makes a mover channel.
TEST_F(ChannelHintsTest, PanAndTiltMakeMoverChannelsAndTheFunctionIsTheHint) {
  start[1] = 1;
  start[2] = 1;
  types[1] = 7;
  types[2] = 7;
  writeMap(4);
  FixtureTypeRecord mover;
  mover.name = "Spot";
  mover.id = 7;
  ASSERT_TRUE(writeFixtureLibrary(S.FixtureLibraryFile, {mover}).ok());
  FixtureChannelTable table = FixtureChannelTable::blank();
  table.setChannel(1, "0-255", "Pan");
  table.setChannel(2, "0-255", "Dimmer");
  const QString file = channelTablePath(dir.path(), "Spot");
  // The table's folder is made before the table is written into it.
  QDir().mkpath(QFileInfo(file).absolutePath());
  ASSERT_TRUE(writeChannelTable(file, table).ok());
  const ChannelHints hints = load();
  EXPECT_TRUE(S.MoverChannels[0]);
  EXPECT_FALSE(S.MoverChannels[1]);
  EXPECT_EQ(hints.channels[0].panelTip, "Spot Pan");
  EXPECT_EQ(hints.channels[1].panelTip, "Spot Dimmer");
  EXPECT_TRUE(hints.channels[0].problems.empty());
}

TEST_F(ChannelHintsTest, ChannelsBeyondTheTablesRowsHaveNoFunctionAndNoProblem) {
  // A 30-channel type as the type editor saves it: its table names the first 24 channels.
  S.MaxChannels = 30;
  // The setup patched only six channels; these lines add channels 7 to 30 and their grid rows so
  // the hints cover all 30.
  for (int ch = 7; ch <= 30; ++ch) {
    S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
    grid.rows.push_back(
        {ch, QString::number(ch), QString::number(ch), QString(), "chan " + QString::number(ch)});
  }
  // Every address maps to type 9, the 30-channel type, which the library file below defines.
  for (int a = 1; a <= 30; ++a) {
    start[a] = 1;
    types[a] = 9;
  }
  writeMap(4);
  FixtureTypeRecord wide;
  wide.name = "Wide";
  wide.id = 9;
  wide.channelCount = 30;
  ASSERT_TRUE(writeFixtureLibrary(S.FixtureLibraryFile, {wide}).ok());
  FixtureChannelTable table = FixtureChannelTable::blank();
  for (int row = 1; row <= kFixtureTableChannels; ++row)
    table.setChannel(row, "0-255", QString("F%1").arg(row));
  table.setChannel(24, "0-255", "Tilt");
  const QString file = channelTablePath(dir.path(), "Wide");
  QDir().mkpath(QFileInfo(file).absolutePath());
  ASSERT_TRUE(writeChannelTable(file, table).ok());
  // The mover flag on channel index 24 (channel 25) is set before the load so the test can show
  // that a row past the table clears it.
  S.MoverChannels[24] = true;
  const ChannelHints hints = load();
  ASSERT_EQ(hints.channels.size(), 30u);
  for (const ChannelHint& h : hints.channels) EXPECT_TRUE(h.problems.empty()) << h.panelTip.toStdString();
  EXPECT_EQ(hints.channels[0].panelTip, "Wide F1");
  EXPECT_EQ(hints.channels[23].panelTip, "Wide Tilt");
  EXPECT_TRUE(S.MoverChannels[23]);
  EXPECT_EQ(hints.channels[24].panelTip, "Wide ");
  EXPECT_EQ(hints.channels[29].panelTip, "Wide ");
  EXPECT_FALSE(S.MoverChannels[24]);
}

// Two channels of type 7 and no library file. Only the first channel carries the problem; the
// second, of the same missing type, gets none.
TEST_F(ChannelHintsTest, AMissingLibraryIsReportedOncePerLoad) {
  types[1] = 7;
  types[2] = 7;
  start[1] = 1;
  start[2] = 1;
  writeMap(4);
  const ChannelHints hints = load();
  ASSERT_EQ(hints.channels[0].problems.size(), 1u);
  EXPECT_EQ(hints.channels[0].problems[0].first, ChannelHint::Problem::FixtureList);
  EXPECT_EQ(hints.channels[0].problems[0].second,
            "The fixture number 7 does not appear in the list of fixtures.");
  EXPECT_TRUE(hints.channels[1].problems.empty());
}

// reloadFixtureMap copies the tables into S.Fixtures as they are on disk. A warm-up of 300 stays
// 300, where the hint load above turns it into full, while -2 reads as 0.
TEST_F(ChannelHintsTest, ReloadingTakesTheMapAsAToolLeftIt) {
  start[3] = 1;
  types[3] = 9;
  attributes[3] = 1;
  warmUp[3] = 300;  // kept as written
  warmUp[4] = -2;
  writeMap(4);
  ASSERT_TRUE(reloadFixtureMap(S));
  EXPECT_EQ(S.Fixtures.FixtureStart[3], 1);
  EXPECT_EQ(S.Fixtures.FixtureTypes[3], 9);
  EXPECT_EQ(S.Fixtures.FixtureAttributes[3], 1);
  EXPECT_EQ(S.Fixtures.WarmUpLevels[3], 300);
  EXPECT_EQ(S.Fixtures.WarmUpLevels[4], 0);
  // With no file at the new path, the reload fails and the tables read before stay.
  S.FixtureMapFile = dir.filePath("none.fmap");
  EXPECT_FALSE(reloadFixtureMap(S));
  EXPECT_EQ(S.Fixtures.FixtureTypes[3], 9);
}

}  // namespace
