/*
 * Tests channel selection over twelve grid cells: selecting, locking, clearing, dragging runs and
 * applying channel groups. Each test builds its own Cells and calls selection() afresh for each
 * step, so only the console state S and the painted marks carry between calls. Groups hold 1-based
 * channel numbers separated by commas and select the 0-based cells below them. The last test reads
 * the groups from a group file instead.
 */
#include "console/engine/channel_selection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "tests/support/levels_fixture.h"

namespace {

constexpr int kChannels = 12;
using Mark = ChannelSelection::Mark;
using Result = ChannelSelection::GroupApplied::Result;

// Twelve channel cells; every mark the selection paints is kept, as the grid would show it.
struct Cells : LevelsFixture {
  std::map<int, Mark> marks;

  // Levels shown here are not sent anywhere.
  ChannelLevels::EditsUpdate quiet{*levels};

  Cells() : LevelsFixture(kChannels) {}

  // The painter callback only records the last mark for each cell, so a test sees what the grid
  // would end up showing.
  ChannelSelection selection() {
    return ChannelSelection(S, kChannels, [this](int i, Mark m) { marks[i] = m; });
  }
  // Returns 0-based indices, looking only at the first kChannels entries of ChannelSelected.
  std::vector<int> selected() const {
    std::vector<int> out;
    for (int i = 0; i < kChannels; ++i)
      if (S.ChannelSelected[size_t(i)]) out.push_back(i);
    return out;
  }
};

}  // namespace

TEST(ChannelSelection, DeselectingAChannelUnlocksIt) {
  Cells c;
  c.selection().lock(3);
  EXPECT_TRUE(c.S.ChannelLocked[3]);
  EXPECT_TRUE(c.S.ChannelSelected[3]);
  EXPECT_EQ(c.marks[3], Mark::Locked);
  c.selection().deselect(3);
  EXPECT_FALSE(c.S.ChannelLocked[3]);
  EXPECT_FALSE(c.S.ChannelSelected[3]);
  EXPECT_EQ(c.marks[3], Mark::None);
}

TEST(ChannelSelection, ClearingStopsAtTheShowsChannelsAndUnlocks) {
  Cells c;
  c.S.MaxChannels = 8;
  // Clearing with MaxChannels 8 visits indices 0 to 7, so channel 9 keeps both its selection and
  // its lock.
  for (int i : {1, 7, 9}) c.selection().lock(i);
  c.selection().clear();
  EXPECT_EQ(c.selected(), std::vector<int>{9});  // past MaxChannels: left alone
  EXPECT_FALSE(c.S.ChannelLocked[1]);
  EXPECT_FALSE(c.S.ChannelLocked[7]);
  EXPECT_TRUE(c.S.ChannelLocked[9]);
}

TEST(ChannelSelection, ChannelsOutsideTheCellsAreNeitherSelectedNorPainted) {
  Cells c;
  // Index 12 is one past the cells and -1 is before them; neither changes state or paints, though
  // ChannelSelected still has an entry at 12.
  c.selection().select(kChannels);
  c.selection().lock(-1);
  EXPECT_TRUE(c.selected().empty());
  EXPECT_TRUE(c.marks.empty());
  EXPECT_FALSE(c.S.ChannelSelected[size_t(kChannels)]);
}

TEST(ChannelSelection, FirstSelectedLooksOnlyAtTheFirstCount) {
  Cells c;
  c.selection().select(6);
  c.selection().select(2);
  // Selected are 2 and 6; with a count of 2 only indices 0 and 1 are looked at, so none is found.
  EXPECT_EQ(c.selection().firstSelected(kChannels), 2);
  EXPECT_EQ(c.selection().firstSelected(2), -1);
}

TEST(ChannelSelection, ADragThatSkipsCellsFillsTheRun) {
  Cells c;
  int from = 2;
  bool filled = false;
  // Moving from 2 onto the next cell, 3, skips nothing, so no fill happens. Moving on to 6 fills 4
  // and 5, and the start cell 2 is never selected.
  c.selection().dragOnto(from, filled, 3);
  EXPECT_FALSE(filled);
  c.selection().dragOnto(from, filled, 6);
  EXPECT_TRUE(filled);
  EXPECT_EQ(from, 6);
  EXPECT_EQ(c.selected(), (std::vector<int>{3, 4, 5, 6}));
}

TEST(ChannelSelection, AFilledRunDraggedBackDropsItsStartButKeepsItsLock) {
  Cells c;
  c.selection().lock(5);
  int from = 5;
  bool filled = true;
  // Because the run had filled a gap, dragging back from 5 onto 4 deselects 5 and repaints it as
  // None, but its lock stays.
  c.selection().dragOnto(from, filled, 4);
  EXPECT_EQ(c.selected(), std::vector<int>{4});
  EXPECT_EQ(c.marks[5], Mark::None);
  EXPECT_TRUE(c.S.ChannelLocked[5]);
  EXPECT_EQ(from, 4);

  // A run that never filled a gap keeps its start when dragged back.
  c.selection().select(8);
  int start = 8;
  bool none = false;
  c.selection().dragOnto(start, none, 7);
  EXPECT_TRUE(c.S.ChannelSelected[8]);
  EXPECT_EQ(c.marks[8], Mark::Selected);
}

TEST(ChannelSelection, AGroupReplacesTheSelectionUnlessAdded) {
  Cells c;
  // Entries "2,4" select cells 1 and 3; last holds the last cell selected and element holds the
  // last entry read.
  c.S.ChannelGroups[1] = "2,4";
  c.selection().select(0);
  ChannelSelection::GroupApplied g = c.selection().applyGroup(1, false, *c.levels);
  EXPECT_EQ(g.result, Result::Selected);
  EXPECT_EQ(g.last, 3);
  EXPECT_EQ(g.element, "4");
  EXPECT_EQ(c.selected(), (std::vector<int>{1, 3}));

  c.selection().select(0);
  c.S.ChannelGroups[2] = "6";
  g = c.selection().applyGroup(2, true, *c.levels);
  // With adding on, 0, 1 and 3 stay selected and group entry 6 adds cell 5.
  EXPECT_EQ(c.selected(), (std::vector<int>{0, 1, 3, 5}));
}

TEST(ChannelSelection, ALockedShowKeepsItsSelection) {
  Cells c;
  c.S.ChannelGroups[1] = "2";
  c.selection().select(0);
  c.S.CueChangesAllowed = false;
  EXPECT_EQ(c.selection().applyGroup(1, false, *c.levels).result, Result::Refused);
  EXPECT_EQ(c.selected(), std::vector<int>{0});
}

TEST(ChannelSelection, AnEmptyGroupClearsAndSaysSo) {
  Cells c;
  c.selection().select(0);
  // Group 4 was never set, so the selection is cleared and the result is Empty.
  EXPECT_EQ(c.selection().applyGroup(4, false, *c.levels).result, Result::Empty);
  EXPECT_TRUE(c.selected().empty());
}

TEST(ChannelSelection, AGroupEntryNamingNoChannelEndsTheGroupThere) {
  Cells c;
  // Entry 40 lies past the twelve cells, so reading stops there: cells 0 and 2 are selected and 5
  // is never reached.
  c.S.ChannelGroups[0] = "1,3,40,5";
  const ChannelSelection::GroupApplied g = c.selection().applyGroup(0, false, *c.levels);
  EXPECT_EQ(g.result, Result::NotAvailable);
  EXPECT_EQ(g.element, "40");
  EXPECT_EQ(c.selected(), (std::vector<int>{0, 2}));
}

TEST(ChannelSelection, GroupNineNineNineSelectsTheChannelsAboveTheirWarmUp) {
  Cells c;
  c.S.Fixtures.WarmUpLevels[2] = 10;  // channel 2 warms at 10
  c.S.RawChannels[3] = true;
  c.levels->show(0, "5");   // channel 1: above 0
  c.levels->show(1, "10");  // channel 2: at its warm-up level
  c.levels->show(2, "0");   // channel 3: raw, dark
  c.levels->show(3, "1");   // channel 4: above
  // Group 999 selects cells shown above their warm-up level and skips raw channels. Here that is
  // cells 0 and 3, with last left at -1.
  const ChannelSelection::GroupApplied g = c.selection().applyGroup(999, false, *c.levels);
  EXPECT_EQ(g.result, Result::Selected);
  EXPECT_EQ(g.last, -1);
  EXPECT_EQ(c.selected(), (std::vector<int>{0, 3}));
}

TEST(ChannelSelection, TheGroupsAreReadFromTheGroupFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.lgrp");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Key g1 fills group 1 and gb fills group 11.
    f.write("[Groups]\r\ng1=2,4\r\ngb=7\r\n");
  }
  ConsoleState S;
  S.ChannelGroups[5] = "9";
  // An empty return means the load succeeded. Loading replaces every group, so group 5 set
  // beforehand is cleared.
  EXPECT_TRUE(loadChannelGroups(S, path).isEmpty());
  EXPECT_EQ(S.ChannelGroups[1], "2,4");
  EXPECT_EQ(S.ChannelGroups[11], "7");
  EXPECT_TRUE(S.ChannelGroups[5].isEmpty()) << "the groups before are replaced";

  S.ChannelGroups[1] = "3";
  EXPECT_TRUE(loadChannelGroups(S, dir.filePath("none.lgrp")).isEmpty());
  EXPECT_TRUE(S.ChannelGroups[1].isEmpty()) << "no group file: no groups";
}
