#pragma once

// A show's cue file, opened and read into the tables, as the console has it while its cue list is
// edited.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "console/engine/console_state.h"
#include "console/engine/cue_file.h"
#include "console/engine/cue_reader.h"
#include "tests/engine/cue_test_util.h"
#include "tests/support/scripted_operator.h"

struct OpenCueShow {
  QTemporaryDir dir;
  QString path;
  CueFile file;
  ConsoleState S;
  ScriptedOperator op;  // the questions the edits ask

  explicit OpenCueShow(const std::vector<CueRecord>& cues) {
    path = dir.filePath("show.lcue");
    S.CueFileName = path;
    S.MaxChannels = 16;
    write(cues);
  }
  // Replaces the file's cues from outside the console and reads the tables again.
  void write(const std::vector<CueRecord>& cues) {
    file.close();
    cue_test::writeCueFile(path, cues);
    ASSERT_TRUE(file.open(path));
    read();
  }
  // `moved`: where the console's own change put each cue (none: written outside the console).
  void read(const std::optional<CueRowMap>& moved = std::nullopt) {
    cue_test::CurrentDirGuard guard;
    CueReadHost quiet;
    ScriptedOperator reading;
    readCueFile(path, file, S.Cues, S.Rows, CueReadSettings{}, quiet, reading, moved);
  }
  // The console's own change of the file: the tables follow what it wrote. Not a record of the
  // file is read for it, and the tables are then those a reading of the file gives (identities
  // aside).
  void follow(const CueFileChange& change) {
    cue_test::CurrentDirGuard guard;
    CueReadHost quiet;
    ScriptedOperator reading;
    const qint64 readBefore = file.recordsRead();
    followOwnCueFileChange(path, file, S.Cues, S.Rows, change, CueReadSettings{}, quiet, reading);
    EXPECT_EQ(file.recordsRead(), readBefore) << "the file is not read back";
    expectTablesAsInFile(S.Cues, path);
  }
  // `t` holds what a reading of the cue file `path` gives, row for row.
  static void expectTablesAsInFile(const CueTables& t, const QString& path) {
    cue_test::CurrentDirGuard guard;
    CueFile other;
    ASSERT_TRUE(other.open(path));
    CueTables read;
    CuePlaybackRows rows;
    CueReadHost quiet;
    ScriptedOperator reading;
    readCueFile(path, other, read, rows, CueReadSettings{}, quiet, reading);
    ASSERT_EQ(t.CueCount, read.CueCount);
    EXPECT_EQ(t.CueFileRecords, read.CueFileRecords);
    EXPECT_EQ(t.CuesLoaded, read.CuesLoaded);
    for (int c = 0; c < CueColumn::Count; ++c) EXPECT_EQ(t.CueTable[c], read.CueTable[c]) << "column " << c;
    EXPECT_EQ(t.CueTexts[CueTextColumn::Description], read.CueTexts[CueTextColumn::Description]);
    EXPECT_EQ(t.CueTexts[CueTextColumn::Levels], read.CueTexts[CueTextColumn::Levels]);
    for (int r = 0; r <= read.CueCount + 1; ++r) {
      EXPECT_EQ(t.messageText(r), read.messageText(r)) << "row " << r;
      EXPECT_EQ(t.host(r), read.host(r)) << "row " << r;
      EXPECT_EQ(t.timeText(r), read.timeText(r)) << "row " << r;
    }
    EXPECT_EQ(t.Ids.size(), read.Ids.size());
    EXPECT_EQ(t.CueOrderProblem, read.CueOrderProblem);
    EXPECT_EQ(t.CueOrderNumber, read.CueOrderNumber);
    EXPECT_EQ(t.CueOrderText, read.CueOrderText);
    EXPECT_EQ(t.CueOrderRow, read.CueOrderRow);
  }
};
