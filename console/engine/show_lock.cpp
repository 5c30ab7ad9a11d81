/*
 * Keeps the in-memory cue-change permission and the lock byte in cue record 0 in step.
 */
#include "console/engine/show_lock.h"

#include "console/engine/cue_file.h"

namespace showlock {

Stored set(EngineState& S, CueFile& file, bool locked) {
  // This is set before the file is touched, so the session follows the choice even when nothing
  // can be written.
  S.CueChangesAllowed = !locked;
  if (!file.isOpen() || file.count() < 1) return {Stored::How::NoCues, {}};
  try {
    CueRecord first = file.readRecord(0);
    first.lock = locked ? 1 : 0;
    file.writeRecord(0, first);
  } catch (const CueFileError& e) {
    return {Stored::How::Failed, QString::fromStdString(e.what())};
  }
  return {};
}

void opened(EngineState& S, bool locked) { S.CueChangesAllowed = !locked; }

}  // namespace showlock
