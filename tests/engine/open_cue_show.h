#pragma once

// A show's cue file, opened and read into the tables, as the console has it while its cue list is
// edited.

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
};
