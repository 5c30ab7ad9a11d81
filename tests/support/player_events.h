#pragma once

// Cue player events for tests that never leave unrecorded changes to ask about: the question the
// player cannot be made without answers by selecting the cue asked for.

#include <optional>

#include "console/engine/cue_player.h"

inline CuePlayer::Events playerEvents() {
  CuePlayer::Events ev;
  ev.unrecorded = [](int row) { return std::optional<int>(row); };
  return ev;
}
