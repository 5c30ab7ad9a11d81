#pragma once

// What the engine does when the console closes: nothing may move a level after the frame the rig is
// left with, and that frame reaches the wire whatever the operator had chosen.

#include <QString>
#include <functional>

#include "console/engine/console_state.h"

class BumpEngine;
class CuePlayer;

namespace closing {

// The cue fade stops where it stands, the bumps' timers stop, a dimmer check ends and no channel
// keeps a step. Either part may be missing (closing before it was made).
void stopLevels(EngineState& S, CuePlayer* player, BumpEngine* bumps);

// The closing frame goes out live, even from blind: `send` puts the output buffer on the wire.
void sendLive(EngineState& S, const std::function<void()>& send);

// What the closing says of live changes that have no cue to go into (no cue selected, or no cue
// at all): "N unrecorded changes were not recorded because no cue was selected", N counting the
// channels changed live; empty when nothing is unrecorded or a cue is selected to record into.
QString unrecordedWithoutCue(const EngineState& S, bool unrecorded);

// A show that holds nothing (a new show with no cue recorded) is not kept: its empty cue file is
// removed and leaves the recent shows. A file that holds bytes but no whole cue is damaged and is
// kept for whoever can mend it. The cue file must be closed. True when the show was removed.
bool removeEmptyShow(ConsoleSettings& settings);

}  // namespace closing
