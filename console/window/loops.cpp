// The cue player and the loops on the main window: both engine objects are made here; the cue player
// reports its ticks and the cues it selects, the loops their marks, through the events and hooks wired
// here, and the window paints what they report.

#include "console/engine/loops.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "console/editors/submaster_window.h"
#include "console/engine/console_colours.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "platform/operator.h"

void Tform1::createLoops() {
  CuePlayer::Events events;
  events.send = [this] { sendDMX(); };
  events.starting = [this](int row) { showStarting(row); };
  events.started = [this](const CuePlayer::Start& started, int row) { showStart(started, row); };
  events.armed = [this] { fadeArmed(); };
  events.ticked = [this](const CuePlayer::Ticked& ticked) { fadeTicked(ticked); };
  events.log = [this](const QString& line) { toolLog(line); };
  events.moved = [this](int row) { selectRow(row); };
  // The question may replay the cue selected before, which moves the cursor: its row goes on.
  events.unrecorded = [this](int) -> std::optional<int> {
    SaveDirty();
    if (playback_->recordPending()) return std::nullopt;
    return currentRow();
  };
  events.selected = [this](const CuePlayer::Selected& sel, int row, bool presets) {
    showSelected(sel, row, presets);
  };
  events.followSpotAlert = [this](int row) {
    if (followSpotSender_) followSpotSender_(row);
  };

  Loops::Hooks h;
  h.markRow = [this](int row, CueMark mark) {
    if (mark != CueMark::Plain) {
      markRow(row, mark, 0);
      return;
    }
    if (const int description = cueListModel->background(row, 1); description >= 0)
      markRow(row, CueMark::Plain, description);
  };
  h.loopFileDone = [this] { btnPlay->setEnabled(true); };
  h.progressCleared = [this] {
    fadeProgressBar->setValue(0);
    fadeSecondsLabel->clear();
  };
  h.log = [this](const QString& line) { toolLog(line); };
  loops_ = &core_.createLoops(std::move(events), std::move(h));
  player_ = core_.player();
}

void Tform1::btnstoploopClick() {
  const bool fading = !S.FadeIdle;
  loops_->stop();
  // A fade stopped where it stands: the edits show the levels on stage, and a record stores them.
  if (fading && S.FadeIdle) showLevelsOnStage();
}
