#pragma once

// The cue tables following an edit the console made to its own cue file. The console knows what it
// wrote (CueFileChange): where the cues went and the records it wrote. The tables take that over
// without the file being read back, and every cue that stayed keeps its identity and its row's
// entries.

#include <cstdint>
#include <map>

#include "console/engine/cue_tables.h"

// Applies `change` to `t` (the tables of the file before the change) at `stepsPerSecond` fade
// steps, and keeps the playback rows `rows` on their cues (followPlaybackRows). The order check is
// made again. ShowLock and ChannelCountField stay those of the last reading.
void followCueFileChange(CueTables& t, CuePlaybackRows& rows, const CueFileChange& change,
                         int stepsPerSecond);

// Numbering a list anew: row r becomes r x increment whole cues, and a loop target that names a
// cue number follows the first cue of the list that had that number.
class CueRenumbering {
 public:
  explicit CueRenumbering(int increment) : increment_(increment) {}
  // The cue of row `row` (rows in order from 1) had `number`.
  void add(int row, int32_t number) { renumbered_.emplace(number, this->number(row)); }
  int32_t number(int row) const { return int32_t(row) * increment_ * 100; }
  int32_t loopTarget(int32_t target) const {
    if (target == 0) return 0;
    const auto it = renumbered_.find(target);
    return it == renumbered_.end() ? target : it->second;
  }

 private:
  int increment_;
  std::map<int32_t, int32_t> renumbered_;  // old number -> new number
};
