// Recording live levels into cues and the unrecorded-changes prompt.

#include <QLabel>
#include <QTableView>

#include "console/editors/cue_list_editing.h"
#include "console/editors/submaster_window.h"
#include "console/engine/cue_record.h"
#include "console/engine/recorded_cue.h"
#include "console/engine/tavro_utils.h"
#include "console/remote/remote_control.h"
#include "console/remote/remote_dispatcher.h"
#include "console/window/main_window.h"
#include "platform/operator.h"
#include "platform/timer_list.h"

QByteArray Tform1::recordLiveLevels(const QByteArray& recorded) {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) ChannelMarks[ch - 1]->hide();
  return levels_->record(recorded);
}

bool Tform1::recordInto(int row, bool setLock) {
  if (!validRow(row) || !cueFile_.isOpen()) return false;
  CueRecord record = cueFile_.readRecord(row - 1);
  const QByteArray levels = recordLiveLevels(record.levels);
  record.levels = levels;
  core_.storeRecordedCue(cueFile_, row, record, setLock);
  if (recordok) recordok->show();
  timerList_->arm("showok");
  if (S.LogLevel > 0)
    toolLog("Save[" + QString::number(row - 1) + "] " +
            QString::fromLatin1(HexDump(levels.left(S.MaxChannels))));
  return true;
}

void Tform1::SaveDirty() {
  if (S.Cues.CueCount == 0 || S.Rows.CurrentCue() == 0) {
    Session.Unrecorded = false;
    return;
  }
  // Commands from outside that arrive while the question is open also wait for what the answer
  // does (the replay of "No", the record of "Yes"): the pumped waits in those would otherwise run
  // them halfway through, and the replay would then take the cue a command had just chosen.
  const RemoteDispatcher::Hold held(remote_ ? &remote_->dispatcher() : nullptr);
  DialogResult answer;
  if (RemoteEdited && remoteSaveRequest_ && remoteSaveRequest_()) {
    // A remote client that made the changes is asked instead, over its own connection.
    RemoteEdited = false;
    answer = DialogResult::Cancel;
  } else {
    answer = operator_.ask(Playback::unrecordedChangesQuestion().over(this));
  }
  if (answer == DialogResult::Yes && !validRow(S.Rows.LastSelectedRow())) {
    // The cue the changes were made in was deleted meanwhile: they go into no other cue.
    operator_.tell("Unrecorded Changes",
                   "The cue the changes were made in is no longer in the cue list. Nothing was recorded.",
                   DialogIcon::Warning);
  } else if (answer == DialogResult::Yes) {
    // The submasters' levels are no part of the cue: their faders go down for good.
    if (submasterWindow_ && submasterWindow_->isVisible())
      for (int k = 0; k < kSubmasterCount; ++k) submasterWindow_->setFader(k, 0);
    recordInto(S.Rows.LastSelectedRow(), false);
    if (S.ScrollerChanged) editing_->noteRecorded(S.Rows.LastSelectedRow());
  } else if (answer == DialogResult::No) {
    mreset();
  } else if (answer == DialogResult::Ok) {
    playback_->setRecordPending(true);
  }
  Session.Unrecorded = false;
  if (playback_->recordPending() && addCue_) addCue_();
  if (S.ScrollerChanged && S.Scrollprompt) editing_->SaveScroller();
}
