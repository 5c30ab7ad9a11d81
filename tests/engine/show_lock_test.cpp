// The show lock: cue changes follow the operator's choice at once, and the choice is kept in the
// first record of the cue file when the show has one.

#include "console/engine/show_lock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/engine/cue_file.h"
#include "tests/engine/cue_test_util.h"

namespace {

using namespace cue_test;

// Only record 0 holds the lock: record 1 keeps 0 after locking, and unlocking writes 0 back into
// record 0.
TEST(ShowLock, LockingStopsCueChangesAndIsWrittenToTheFirstRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.lcue");
  writeCueFile(path, {cue(100, "a"), cue(200, "b")});
  CueFile file;
  ASSERT_TRUE(file.open(path));
  ConsoleState S;
  S.CueChangesAllowed = true;

  // set reports through Stored::how whether the choice reached the file.
  EXPECT_EQ(showlock::set(S, file, true).how, showlock::Stored::How::Written);
  EXPECT_FALSE(S.CueChangesAllowed);
  EXPECT_EQ(file.readRecord(0).lock, 1);
  EXPECT_EQ(file.readRecord(1).lock, 0);

  EXPECT_EQ(showlock::set(S, file, false).how, showlock::Stored::How::Written);
  EXPECT_TRUE(S.CueChangesAllowed);
  EXPECT_EQ(file.readRecord(0).lock, 0);
}

TEST(ShowLock, AShowWithoutCuesIsLockedForTheSessionOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.lcue");
  QFile created(path);
  ASSERT_TRUE(created.open(QIODevice::WriteOnly));
  created.close();
  CueFile file;
  ASSERT_TRUE(file.open(path));
  ConsoleState S;
  // A file with no records still has its choice applied to CueChangesAllowed, but set reports
  // NoCues and writes nothing, so count stays 0.
  EXPECT_EQ(showlock::set(S, file, true).how, showlock::Stored::How::NoCues);
  EXPECT_FALSE(S.CueChangesAllowed);
  EXPECT_EQ(file.count(), 0);

  // A CueFile that was never opened is treated the same way, as NoCues.
  CueFile closed;
  EXPECT_EQ(showlock::set(S, closed, false).how, showlock::Stored::How::NoCues);
  EXPECT_TRUE(S.CueChangesAllowed);
}

TEST(ShowLock, AShowOpensAsItsFirstRecordLeftIt) {
  ConsoleState S;
  // opened takes the lock flag as read from the file and sets CueChangesAllowed to its opposite,
  // without touching any file.
  showlock::opened(S, true);
  EXPECT_FALSE(S.CueChangesAllowed);
  showlock::opened(S, false);
  EXPECT_TRUE(S.CueChangesAllowed);
}

}  // namespace
