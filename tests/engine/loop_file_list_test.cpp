/*
 * Tests of LoopFileList, the show's numbered list of loop files. The list sits beside the cue file
 * with .lcue swapped for .loop, and it is created by the first search for a free key with an empty
 * key 0. Keys are handed out lowest first from 1. A key set to an empty name is free again. Once
 * keys 1 to kMaxLoopFiles all hold names, the search returns 0.
 */
#include "console/engine/loop_file_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/engine/cue_loop_file.h"
#include "tests/engine/cue_test_util.h"

namespace {

TEST(LoopFileList, CreatedWithKeyZeroAndFirstFreeKeyOne) {
  QTemporaryDir dir;
  LoopFileList list(dir.filePath("show.lcue"));
  EXPECT_EQ(list.path(), dir.filePath("show.loop"));
  EXPECT_FALSE(list.exists());
  EXPECT_EQ(list.findFreeKey(), 1);
  ASSERT_TRUE(list.exists());
  // simplified() folds the line breaks, so this checks for one [Files] section holding only an
  // empty key 0.
  EXPECT_EQ(QString::fromUtf8(cue_test::readBytes(list.path())).simplified(), "[Files] 0=");
}

TEST(LoopFileList, KeysAreFilledInOrderFreedAndReused) {
  QTemporaryDir dir;
  const QString cueFile = dir.filePath("show.lcue");
  LoopFileList list(cueFile);
  ASSERT_TRUE(list.setFile(1, "/shows/a.lcue"));
  ASSERT_TRUE(list.setFile(2, "/shows/b.lcue"));
  EXPECT_EQ(list.findFreeKey(), 3);
  EXPECT_EQ(LookupFile(cueFile, 2), "/shows/b.lcue") << "the engine finds what the editor wrote";
  ASSERT_TRUE(list.setFile(1, QString()));
  // Emptying key 1 makes it the lowest free key again, ahead of 3.
  EXPECT_EQ(list.findFreeKey(), 1);
  EXPECT_TRUE(QString::fromUtf8(cue_test::readBytes(list.path())).contains("1=")) << "a freed key stays";
}

TEST(LoopFileList, TwentyFilesAtMost) {
  QTemporaryDir dir;
  LoopFileList list(dir.filePath("show.lcue"));
  for (int key = 1; key <= LoopFileList::kMaxLoopFiles; ++key) {
    ASSERT_EQ(list.findFreeKey(), key);
    ASSERT_TRUE(list.setFile(key, QString("/shows/loop%1.lcue").arg(key)));
  }
  // 0 is the answer when every key from 1 to kMaxLoopFiles holds a name.
  EXPECT_EQ(list.findFreeKey(), 0);
}

}  // namespace
