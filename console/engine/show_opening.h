#pragma once

// Opening a show into the console's state: its cue file, taken with the settings the console runs
// on, its lock, and its cues read into the tables and the playback rows. The window carries out the
// rest (the side files, the patch, the cue list on screen).

#include <QString>

#include "console/engine/console_state.h"
#include "console/engine/cue_file_open.h"
#include "console/engine/cue_reader.h"

class CueFile;
class Operator;

struct ShowOpening {
  CueOpenResult result;
  // The operator declined the show (its settings or its channel count) while another show was
  // open: that show stays the show, under its path `previous`, and the tables say loaded as before.
  bool keptPrevious = false;
  QString previous;
};

// Opens S.CueFileName into `file`. An opened show's lock decides whether cue changes are allowed.
ShowOpening openShow(ConsoleState& S, CueFile& file, CueOpenHost& host, Operator& op);

// Reads the cues of S.CueFileName into the tables and the playback rows, at the console's fade steps
// and channel count. `decimalSeparator` writes the Time column (the user's locale); `programFolder`
// holds the rep plot's submasters; `moved` says where the console's own change of the file put each
// cue when the file is read again (readCueFile).
CueReadStatus readShow(ConsoleState& S, CueFile& file, const QString& decimalSeparator,
                       const QString& programFolder, CueReadHost& host, Operator& op,
                       const std::optional<CueRowMap>& moved = std::nullopt);

// The same after a change the console made to S.CueFileName itself: the tables follow `change`
// without the file being read back (followOwnCueFileChange).
CueReadStatus followShowChange(ConsoleState& S, CueFile& file, const CueFileChange& change,
                               const QString& decimalSeparator, const QString& programFolder,
                               CueReadHost& host, Operator& op);

// A new show was created in place of the open one: no row of the old show stays the current, the
// running or the last selected cue.
void newShowRows(EngineState& S);
// The new show has no cues until its file is read.
void newShowCues(EngineState& S);
