/*
 * Holds the helpers used when the console closes. They stop the cue player's and bumps' timers and
 * clear the fade state. They switch to live and send the output. They word a notice when changes
 * were left unrecorded with no cue selected. They delete a zero-length show file and drop it from
 * the recent-files list.
 */
#include "console/engine/closing.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "console/engine/bump_engine.h"
#include "console/engine/console_colours.h"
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

QString unrecordedWithoutCue(const EngineState& S, bool unrecorded) {
  // An empty string means there is nothing to report: either no unrecorded change, or a selected
  // cue that can take it.
  if (!unrecorded || (S.Cues.CueCount > 0 && S.Rows.CurrentCue() > 0)) return {};
  // The clamp keeps the count inside ChannelColors even when MaxChannels exceeds it or is
  // negative.
  const int channels = std::clamp(S.MaxChannels, 0, int(S.ChannelColors.size()));
  const auto changed =
      std::count(S.ChannelColors.begin(), S.ChannelColors.begin() + channels, kChangedColour);
  // A change that left no channel marked (a scroller, a fader) is still one change.
  const qsizetype n = std::max<qsizetype>(1, changed);
  return QString::number(n) + (n == 1 ? " unrecorded change was" : " unrecorded changes were") +
         " not recorded because no cue was selected";
}

bool removeEmptyShow(ConsoleSettings& settings) {
  const QString& show = settings.CueFileName;
  if (show.isEmpty()) return false;
  const QFileInfo file(show);
  // The show is dropped from the recent list only after it is removed. A file that is missing, not
  // empty or fails to delete leaves the list unchanged and returns false.
  if (!file.exists() || file.size() != 0 || !QFile::remove(show)) return false;
  settings.MostRecentFiles1.RemoveFile(show);
  return true;
}

}  // namespace closing
