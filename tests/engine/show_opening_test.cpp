// Opening a show into the console's state: the show's lock, a declined show leaving the open one in
// place, and the cues read at the console's own fade steps.

#include "console/engine/show_opening.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/engine/cue_file.h"
#include "tests/engine/cue_test_util.h"
#include "tests/support/dialog_recorder.h"

namespace {

using namespace cue_test;

struct ShowOpeningTest : ::testing::Test {
  // Writes a two-cue show into the temporary directory and returns its path. Only the first record
  // carries the given channel count field and lock, which is where openShow reads them.
  QString show(const QString& name, int16_t channelCountField, int16_t lock = 0) {
    CueRecord first = cue(100, "a", 20, 10);  // tenths of a second
    first.channelCountField = channelCountField;
    first.lock = lock;
    const QString p = dir.filePath(name);
    writeCueFile(p, {first, cue(200, "b")});
    return p;
  }

  CurrentDirGuard cwd;
  QTemporaryDir dir;
  ConsoleState S;
  CueFile file;
  CueOpenHost openHost;
  CueReadHost readHost;
  DialogRecorder dialogs;
};

// The same CueFile is opened twice, and each open replaces CueChangesAllowed with the new show's
// lock: 1 locks, 0 unlocks.
TEST_F(ShowOpeningTest, AnOpenedShowTakesItsLock) {
  S.FileSource = true;
  S.CueChangesAllowed = true;
  S.CueFileName = show("locked.lcue", 2560, 1);
  ShowOpening opening = openShow(S, file, openHost, testOperator());
  EXPECT_EQ(opening.result.Status, CueOpenStatus::Opened);
  EXPECT_FALSE(opening.keptPrevious);
  EXPECT_FALSE(S.CueChangesAllowed);

  S.CueFileName = show("open.lcue", 2560, 0);
  opening = openShow(S, file, openHost, testOperator());
  EXPECT_EQ(opening.result.Status, CueOpenStatus::Opened);
  EXPECT_TRUE(S.CueChangesAllowed);
}

TEST_F(ShowOpeningTest, ADeclinedShowLeavesTheOpenShowInPlace) {
  S.FileSource = true;
  const QString first = show("first.lcue", 2560);
  S.CueFileName = first;
  ASSERT_EQ(openShow(S, file, openHost, testOperator()).result.Status, CueOpenStatus::Opened);
  S.Cues.CuesLoaded = true;
  S.CueChangesAllowed = false;

  // Written while files followed the cue file: the operator declines to load it.
  S.CueFileName = show("second.lcue", 2561, 0);
  // With the field 2561, openShow asks a question. The recorded No makes it decline and report the
  // path that stays open in previous.
  dialogs.answer(DialogResult::No);
  const ShowOpening opening = openShow(S, file, openHost, testOperator());
  EXPECT_EQ(opening.result.Status, CueOpenStatus::SettingsDeclined);
  EXPECT_TRUE(opening.keptPrevious);
  EXPECT_EQ(opening.previous, first);
  EXPECT_TRUE(S.Cues.CuesLoaded);
  EXPECT_FALSE(S.CueChangesAllowed);  // the lock of the show that stays
}

// With no show opened before, a decline has nothing to keep. keptPrevious is false, and
// CuesLoaded, set by hand beforehand, is cleared.
TEST_F(ShowOpeningTest, ADeclinedFirstShowLeavesNothingLoaded) {
  S.FileSource = true;
  S.Cues.CuesLoaded = true;
  S.CueFileName = show("second.lcue", 2561, 0);
  dialogs.answer(DialogResult::No);
  const ShowOpening opening = openShow(S, file, openHost, testOperator());
  EXPECT_EQ(opening.result.Status, CueOpenStatus::SettingsDeclined);
  EXPECT_FALSE(opening.keptPrevious);
  EXPECT_FALSE(S.Cues.CuesLoaded);
}

// The same file read at 10 and then at 40 steps per second gives four times the fade-up ticks for
// row 1, since ticks are counted in fade steps. The greater-than check stops 0 equals 4 times 0
// from passing.
TEST_F(ShowOpeningTest, CuesAreReadAtTheConsolesFadeSteps) {
  S.FileSource = true;
  S.CueFileName = show("show.lcue", 2560);
  ASSERT_EQ(openShow(S, file, openHost, testOperator()).result.Status, CueOpenStatus::Opened);
  S.StepsPerSecond = 10;
  ASSERT_EQ(readShow(S, file, ".", dir.path(), readHost, testOperator()), CueReadStatus::Loaded);
  EXPECT_EQ(S.Cues.CueCount, 2);
  const int tenStepsTicks = S.Cues.CueTable[CueColumn::FadeUpTicks][1];
  S.StepsPerSecond = 40;
  ASSERT_EQ(readShow(S, file, ".", dir.path(), readHost, testOperator()), CueReadStatus::Loaded);
  EXPECT_EQ(S.Cues.CueTable[CueColumn::FadeUpTicks][1], 4 * tenStepsTicks);
  EXPECT_GT(tenStepsTicks, 0);
}

}  // namespace

namespace {

// Rows are set to current 3, running 2 and last selected 4. newShowRows puts all three to 0 but
// leaves the cue count, which only newShowCues clears.
TEST(NewShow, NoRowOfTheOldShowStaysCurrentRunningOrSelected) {
  ConsoleState S;
  S.Rows.setCurrent(3);
  // CuePlaybackRows is rebuilt from the current, running and last selected rows to change one of
  // them while keeping the rest.
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), 2, S.Rows.LastSelectedRow());
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), S.Rows.RunningCue(), 4);
  S.Cues.CueCount = 5;
  newShowRows(S);
  EXPECT_EQ(S.Rows.CurrentCue(), 0);
  EXPECT_EQ(S.Rows.RunningCue(), 0);
  EXPECT_EQ(S.Rows.LastSelectedRow(), 0);
  EXPECT_EQ(S.Cues.CueCount, 5);  // the old cues go when the new file's are read
  newShowCues(S);
  EXPECT_EQ(S.Cues.CueCount, 0);
}

}  // namespace
