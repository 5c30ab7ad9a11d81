#pragma once

// The show lock ("Lock out Cue changes"): while a show is locked nothing may change its cues. The
// lock is kept in the first record of the cue file, so a show opens locked as it was left.

#include <QString>

#include "console/engine/console_state.h"

class CueFile;

namespace showlock {

// What became of the operator's choice in the cue file.
struct Stored {
  enum class How {
    Written,  // record 0 holds the lock
    NoCues,   // the show has no cues yet: the lock holds for this session only
    Failed,   // the record could not be written: `error` says why
  } how = How::Written;
  QString error;
};

// The operator locks or unlocks the show: cue changes follow at once, then the lock is written to
// the show's first record when it has one.
Stored set(EngineState& S, CueFile& file, bool locked);

// A show was opened with the lock its first record holds: cue changes follow it.
void opened(EngineState& S, bool locked);

}  // namespace showlock
