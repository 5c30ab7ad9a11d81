/*
 * Checks storeRecordedCue, which writes a recorded cue into the cue file and its levels into the
 * cue table. Table rows count from 1 and file records from 0, so row n is record n - 1. The
 * fixture writes three cues, and `recorded` copies a file record with its first level changed.
 */
#include "console/engine/recorded_cue.h"

#include <gtest/gtest.h>

#include "console/engine/cue_file.h"
#include "tests/engine/cue_test_util.h"

namespace {

struct RecordedCueTest : ::testing::Test {
  QTemporaryDir dir;
  QString path;
  ConsoleState S;
  CueFile file;

  void SetUp() override {
    path = dir.filePath("show.cue");
    cue_test::writeCueFile(path, {cue_test::cue(100, "one"), cue_test::cue(200, "two"), cue_test::cue(300, "three")});
    ASSERT_TRUE(file.open(path));
    S.Cues.resize(3);
  }

  CueRecord recorded(int row, int level) {
    CueRecord r = file.readRecord(row - 1);
    r.levels[0] = char(level);
    return r;
  }
};

TEST_F(RecordedCueTest, TheFileAndTheTableHoldTheRecordedLevels) {
  storeRecordedCue(S, file, 2, recorded(2, 200), false);
  const CueRecord back = file.readRecord(1);
  EXPECT_EQ(back.cueNumber, 200);
  EXPECT_EQ(uint8_t(back.levels[0]), 200);
  EXPECT_EQ(S.Cues.CueTexts[CueTextColumn::Levels][2], back.levels);
  EXPECT_EQ(uint8_t(file.readRecord(0).levels[0]), 0) << "only the recorded cue is written";
  EXPECT_TRUE(S.Cues.CueTexts[CueTextColumn::Levels][1].isEmpty() ||
              uint8_t(S.Cues.CueTexts[CueTextColumn::Levels][1][0]) == 0);
}

TEST_F(RecordedCueTest, TheLockFollowsWhetherCueChangesAreAllowedOnlyWhenAsked) {
  CueRecord r = recorded(1, 10);
  r.lock = 0;
  S.CueChangesAllowed = false;
  storeRecordedCue(S, file, 1, r, false);
  EXPECT_EQ(file.readRecord(0).lock, 0);
  // With the last argument true, the lock follows CueChangesAllowed: locked when changes are not
  // allowed, unlocked when they are. With false, the record's own lock is written.
  storeRecordedCue(S, file, 1, r, true);
  EXPECT_EQ(file.readRecord(0).lock, 1);
  S.CueChangesAllowed = true;
  r.lock = 1;
  storeRecordedCue(S, file, 1, r, true);
  EXPECT_EQ(file.readRecord(0).lock, 0);
}

TEST_F(RecordedCueTest, AFailedWriteLeavesTheTable) {
  const CueRecord r = recorded(3, 50);
  file.close();
  S.Cues.CueTexts[CueTextColumn::Levels][3] = QByteArray("old");
  // The closed file makes the write throw, and the table keeps its old levels, so the table
  // changes only after a successful write.
  EXPECT_THROW(storeRecordedCue(S, file, 3, r, false), CueFileError);
  EXPECT_EQ(S.Cues.CueTexts[CueTextColumn::Levels][3], QByteArray("old"));
}

}  // namespace
