#pragma once

// Writing a cue whose levels were just recorded: the record goes back to the cue file, and the cue
// table keeps the levels the file now holds, so the cue selected again shows them without the file
// being read again.

#include "console/engine/console_state.h"
#include "console/engine/cue_record.h"

class CueFile;

// Writes `record` as the cue of `row` (1-based). `setLock`: the record also takes the show's lock
// against cue changes as it stands now. Throws CueFileError when the file cannot be written; the
// table is then left as it was.
void storeRecordedCue(EngineState& S, CueFile& file, int row, CueRecord record, bool setLock);
