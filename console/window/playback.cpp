// Cue playback on the main window: GO, going back, replaying, finishing at once and auto advance
// are decided by the cue player (engine/cue_player) and playback (engine/playback); the window paints
// what they report, sends the messages they name and runs the progress display.

#include <QLabel>
#include <QProgressBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include "console/editors/cue_list_editing.h"
#include "console/editors/submaster_window.h"
#include "console/engine/console_colours.h"
#include "console/engine/level_math.h"
#include "console/engine/tavro_utils.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/pumped_wait.h"
#include "platform/timer_list.h"

// Shows cue playback on the main window: the cue player and playback decide GO, back, replay, end
// and auto advance, and these methods act on their answers. btnPlayClick asks playback whether to
// go and starts the current cue. The player then reports through showStarting, showStart,
// fadeArmed and fadeTicked, and showCueDone recolours the number cells, enables GO again and lets
// the player move on. Rows are numbered from 1 and are valid up to the smaller of the record count
// and the cue count. displayTimer drives the progress display.
bool Tform1::validRow(int row) const {
  return row >= 1 && row <= S.Cues.CueFileRecords && row <= S.Cues.CueCount;
}

int Tform1::cueColumn(int column, int row) const { return validRow(row) ? S.Cues.CueTable[column][row] : 0; }

void Tform1::markRow(int row, CueMark mark, int plainColour) {
  playback_->setMark(row, mark);
  // A plain mark is the only one that uses the colour passed in, so the 0 that showStarting passes
  // with Fading is never used.
  const int colour = mark == CueMark::Played     ? kPlayedColour
                     : mark == CueMark::Fading   ? kFadingColour
                     : mark == CueMark::LoopStep ? kLoopStepColour
                                                 : plainColour;
  cueListModel->setNumberBackground(row, colour);
}

int Tform1::numberCellColour(int row) const { return cueListModel->background(row, 0); }

bool Tform1::autoAdvanceHint() const { return S.AutoAdvanceChosen; }

void Tform1::btnPlayClick() {
  const Playback::Go go = playback_->go();
  if (go == Playback::Go::Refused) return;
  // AskFirst runs SaveDirty and stops there, so no cue starts on this press.
  if (go == Playback::Go::AskFirst) {
    SaveDirty();
    return;
  }
  // Log level -2 times each cue: the time is taken here and written as the "CT" line in fadeTicked
  // when the fade ends.
  if (S.LogLevel == -2) CueStartTime_ = clock_.nowMs();
  if (go == Playback::Go::SelectThenStart) LoadCue(S.Rows.CurrentCue());
  SendCue();
}

void Tform1::SendCue() { player_->start(S.Rows.CurrentCue()); }

void Tform1::showStarting(int r) {
  timecodeCueStarted();
  markRow(r, CueMark::Fading, 0);
  cueNumberLabel->setText(cueNumberText(S.Cues.CueTable[CueColumn::Number][r]));
  cueDescriptionLabel->setText(S.Cues.description(r));
}

void Tform1::showStart(const CuePlayer::Start& started, int r) {
  const CueTables& t = S.Cues;
  if (started.oscCommand && oscCueSender_) oscCueSender_(r);
  if (started.companion && peerSender_) peerSender_(t.messageText(r) + "\r\n");
  if (started.kind != CuePlayer::Start::Kind::Levels) return;
  // The channels count from 1 while the vectors count from 0; locked channels keep their marks on
  // view.
  for (int ch = 1; ch <= S.MaxChannels; ++ch)
    if (!S.ChannelLocked[ch - 1]) ChannelMarks[ch - 1]->hide();
  if (started.followSpot && followSpotSender_) followSpotSender_(r);
  editing_->Scroll();
  if (started.advanceDelayMs >= 0) timerList_->arm("advdelaytimer", started.advanceDelayMs);
}

void Tform1::fadeArmed() {
  displayTimer.start(S.DisplayInterval);
  // A fade of 300 ticks at 100 steps per second gives a maximum of 3. A fade that rounds to 0
  // seconds still gets 1, so the bar always has a range.
  fadeProgressBar->setMaximum(qMax(1, roundEven(double(S.FadeTotalTicks) / S.StepsPerSecond)));
}

void Tform1::fadeTicked(const CuePlayer::Ticked& ticked) {
  if (ticked.stepped || ticked.masterFadeEnded) syncSubmasterFaders();
  if (ticked.masterFadeEnded) {
    if (Submasters* strips = core_.submasters()) strips->allFadersDown();
    displayTimer.stop();
    DisplayValues();
  }
  // Only a tick that ends the cue goes on to the done handling.
  if (ticked.end == CuePlayer::Ticked::End::None) return;
  if (ticked.end == CuePlayer::Ticked::End::Fade && S.LogLevel == -2)
    WriteLog("CT " +
             QTime::fromMSecsSinceStartOfDay(int(clock_.nowMs() - CueStartTime_)).toString("hh:mm:ss.zzz"));
  showCueDone(ticked.done);
}

void Tform1::CueDone() { showCueDone(playback_->cueDone()); }

void Tform1::showCueDone(const Playback::Done& done) {
  if (done.unmarked) {
    // The number cell takes the colour of the row's description cell again; a negative colour
    // leaves the row as it is.
    const int description = cueListModel->background(done.unmarked, 1);
    if (description >= 0) markRow(done.unmarked, CueMark::Plain, description);
  }
  if (done.played) markRow(done.played, CueMark::Played, 0);
  fadeSecondsLabel->clear();
  btnPlay->setEnabled(true);
  player_->moveOn(done);
  if (done.replyDone && replySender_) replySender_("done");
}

void Tform1::keyend() { player_->endKey(); }

void Tform1::GoBack() {
  if (!validRow(S.Rows.CurrentCue())) return;
  if (S.Unrecorded) SaveDirty();
  const int row = player_->back();
  // A 0 from the player means there is no cue to go back to.
  if (row == 0) return;
  LoadCue(row);
  player_->start(S.Rows.CurrentCue(), CuePlayer::How::Back);
}

void Tform1::mreset() {
  const int row = player_->reset();
  if (row == 0) return;
  LoadCue(row);
  player_->start(S.Rows.CurrentCue(), CuePlayer::How::Replay);
}

void Tform1::btnadvanceClick() {
  const bool chosen = player_->toggleAutoAdvance();
  btnAdvance->setToolTip(chosen ? "Auto Advance is ON - F3" : "Auto Advance is OFF - F3");
  btnAdvance->setText(chosen ? "Auto" : "Manual");
  btnAdvance->repaint();
  playscreen();
}

void Tform1::advanceDelayEnded() {
  const int row = playback_->advanceByDelay();
  if (row != 0) CueListClicked(row, 1);
}

void Tform1::displayTimerTimer() {
  if (S.FadeIdle) {
    displayTimer.stop();
    DisplayValues();
  }
  DisplayValues();
}

void Tform1::DisplayValues() {
  if (const int s = player_->secondsToShow(); s >= 0) {
    // The seconds are capped at the maximum set in fadeArmed; a negative count leaves the bar and
    // the labels unchanged.
    fadeProgressBar->setValue(qMin(s, fadeProgressBar->maximum()));
    fadeSecondsLabel->setText(QString::number(s));
    const QString delays = S.UpDelayText + " : " + S.DownDelayText;
    // When both delay texts are empty the label would read " : ", so it is cleared.
    cueDelaysLabel->setText(delays.trimmed() == ":" ? QString() : delays);
  }
  if (S.ShowProgress) showLevelsOnStage();
}

void Tform1::showLevelsOnStage() {
  // The fading levels are shown, not committed.
  const ChannelLevels::EditsUpdate updating = levels_->updateEdits();
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    const int level = roundEven(S.CurrentLevels[ch]);
    // Raw channels show the DMX level and the other channels show it as a percentage.
    levels_->show(ch - 1, QString::number(S.RawChannels[ch] ? level : dmxToPercent(level)));
    if (S.Patch.ChannelFixture[ch] > 0) {
      const int intensity = S.Patch.IntensityChannel[ch];
      // A channel that belongs to a fixture shows the text of its intensity channel's cell
      // instead, when that index lies within the cells.
      if (intensity >= 0 && intensity < levels_->count()) levels_->show(ch - 1, levels_->text(intensity));
    }
  }
}
