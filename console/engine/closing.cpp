#include "console/engine/closing.h"

#include "console/engine/bump_engine.h"
#include "console/engine/cue_player.h"

namespace closing {

void stopLevels(EngineState& S, CuePlayer* player, BumpEngine* bumps) {
  if (player) player->stopTimer();
  if (bumps) bumps->stopTimers();
  S.FadeIdle = true;
  S.DimmerCheckRunning = false;
  S.LevelSteps.fill(0);
}

void sendLive(EngineState& S, const std::function<void()>& send) {
  S.LiveMode = true;
  if (send) send();
}

}  // namespace closing
