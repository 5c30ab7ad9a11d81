/*
 * Writes a recorded cue to file position row - 1, then copies its levels into the 1-based cue
 * table.
 */
#include "console/engine/recorded_cue.h"

#include "console/engine/cue_file.h"

void storeRecordedCue(EngineState& S, CueFile& file, int row, CueRecord record, bool setLock) {
  if (setLock) record.lock = S.CueChangesAllowed ? 0 : 1;
  file.writeRecord(row - 1, record);
  S.Cues.CueTexts[CueTextColumn::Levels][row] = record.levels;
}
