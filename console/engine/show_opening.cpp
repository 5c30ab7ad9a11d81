/*
 * Wraps the cue-file open and read calls with the console state they need. openShow runs
 * OpenCueFile and restores the previous load state when the operator declines. readShow and
 * followShowChange build their read settings from the state. The newShow helpers reset the
 * playback rows and the cue count for a fresh show.
 */
#include "console/engine/show_opening.h"

#include "console/engine/cue_file.h"
#include "console/engine/show_lock.h"

ShowOpening openShow(ConsoleState& S, CueFile& file, CueOpenHost& host, Operator& op) {
  ShowOpening opening;
  const bool wasLoaded = S.Cues.CuesLoaded;
  // The path is taken before OpenCueFile runs on the same file object.
  opening.previous = file.isOpen() ? file.path() : QString();
  CueOpenSettings settings;
  settings.FileSource = S.FileSource;
  settings.MaxChannels = S.MaxChannels;
  opening.result = OpenCueFile(S.CueFileName, file, S.Cues, settings, host, op);
  const CueOpenStatus status = opening.result.Status;
  // A declined open while a show was already open keeps that show: CuesLoaded goes back to its
  // earlier value and the lock is not reapplied. With no previous show, a decline falls through
  // and nothing is restored.
  if ((status == CueOpenStatus::SettingsDeclined || status == CueOpenStatus::ChannelCountDeclined) &&
      !opening.previous.isEmpty()) {
    opening.keptPrevious = true;
    S.Cues.CuesLoaded = wasLoaded;
    return opening;
  }
  // Only a successful open takes the lock from the file; any other status leaves CueChangesAllowed
  // as it was.
  if (status == CueOpenStatus::Opened) showlock::opened(S, opening.result.Locked);
  return opening;
}

namespace {
CueReadSettings readSettings(const ConsoleState& S, const QString& decimalSeparator,
                             const QString& programFolder) {
  CueReadSettings settings;
  settings.StepsPerSecond = S.StepsPerSecond;
  settings.MaxChannels = S.MaxChannels;
  settings.DecimalSeparator = decimalSeparator;
  settings.UseRepPlot = S.UseRepPlot;
  settings.ProgramFolder = programFolder;
  settings.WarmUpLevel = S.WarmUp;
  return settings;
}
}  // namespace

CueReadStatus readShow(ConsoleState& S, CueFile& file, const QString& decimalSeparator,
                       const QString& programFolder, CueReadHost& host, Operator& op,
                       const std::optional<CueRowMap>& moved) {
  return readCueFile(S.CueFileName, file, S.Cues, S.Rows, readSettings(S, decimalSeparator, programFolder),
                     host, op, moved);
}

CueReadStatus followShowChange(ConsoleState& S, CueFile& file, const CueFileChange& change,
                               const QString& decimalSeparator, const QString& programFolder,
                               CueReadHost& host, Operator& op) {
  return followOwnCueFileChange(S.CueFileName, file, S.Cues, S.Rows, change,
                                readSettings(S, decimalSeparator, programFolder), host, op);
}

void newShowRows(EngineState& S) { S.Rows = CuePlaybackRows{}; }

// Only the count is zeroed here; the cue texts in S.Cues are not cleared.
void newShowCues(EngineState& S) { S.Cues.CueCount = 0; }
