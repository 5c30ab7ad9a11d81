#include "console/engine/cue_player.h"

#include "console/engine/cue_record.h"
#include "console/engine/fade_engine.h"
#include "console/engine/loops.h"
#include "console/engine/stage_composition.h"
#include "console/engine/tavro_utils.h"
#include "platform/pumped_wait.h"

namespace {
fade::CueTiming timingOf(const CueTables& t, int row) {
  fade::CueTiming c;
  c.fadeUpTicks = t.CueTable[CueColumn::FadeUpTicks][row];
  c.fadeDownTicks = t.CueTable[CueColumn::FadeDownTicks][row];
  c.upDelayTicks = t.CueTable[CueColumn::UpDelayTicks][row];
  c.downDelayTicks = t.CueTable[CueColumn::DownDelayTicks][row];
  c.timingMode = t.CueTable[CueColumn::TimingMode][row];
  return c;
}
}  // namespace

CuePlayer::CuePlayer(ConsoleState& state, Clock& clock, Playback& playback, Events events)
    : S(state),
      clock_(clock),
      playback_(playback),
      ev_(std::move(events)),
      timer_(std::make_unique<ClockTimer>(clock)) {
  timer_->setObjectName("FadeTimer");
  timer_->setInterval(S.FadeInterval);
  QObject::connect(timer_.get(), &ClockTimer::timeout, [this] { timerFired(); });
}

CuePlayer::~CuePlayer() = default;

bool CuePlayer::validRow(int row) const {
  return row >= 1 && row <= S.Cues.CueFileRecords && row <= S.Cues.CueCount;
}

void CuePlayer::send() {
  if (ev_.send) ev_.send();
}

void CuePlayer::log(const QString& line) {
  if (S.LogLevel > 0 && ev_.log) ev_.log(line);
}

bool CuePlayer::running() const { return timer_->isActive(); }

void CuePlayer::startTimer() {
  timer_->start(S.FadeInterval);
  nextTickDue_ = clock_.nowMs() + timer_->interval();
  ++timerStarts_;
}

void CuePlayer::timerFired() {
  // The fade's ticks fall due one interval apart from the timer's start. The timer does not make up
  // for a tick it fires late (a busy machine): the next comes an interval after the late one. So
  // a tick that comes half an interval or more late runs the ticks missed as well, each sending its
  // frame as it would have (every step reaches the wire), and the fade ends on time; a tick a little
  // late or early runs alone, as it always did. A tick already run that way is not run again when
  // the timer comes for it.
  const qint64 interval = std::max(1, timer_->interval());
  const qint64 late = clock_.nowMs() - nextTickDue_;
  if (late < -(3 * interval) / 4) return;
  constexpr qint64 kMostCaughtUp = 1000;  // a longer stall is not worth stepping through
  const int count =
      1 + int(late >= interval / 2 ? std::min(kMostCaughtUp, (late + interval / 2) / interval) : 0);
  const quint64 starts = timerStarts_;
  for (int i = 0; i < count; ++i) {
    nextTickDue_ += interval;
    tick();
    if (!timer_->isActive() || timerStarts_ != starts) break;
  }
}

void CuePlayer::stopTimer() { timer_->stop(); }

void CuePlayer::arm(int up, int down) {
  log("Fade- " + QString::number(up) + " " + QString::number(down) + " " +
      QString::number(S.Rows.CurrentCue()));
  fade::armFade(S, up, down);
  startTimer();
  if (ev_.armed) ev_.armed();
}

void CuePlayer::tick() {
  Ticked ticked;
  switch (fade::tick(S, [this] { send(); })) {
    case fade::Tick::MasterWait:
      if (S.MasterFadeDelay <= 0) masterFadeStep(ticked);
      break;
    case fade::Tick::Stepped:
      send();
      ticked.stepped = true;
      if (loops_) loops_->subLoopTick();
      break;
    case fade::Tick::Ended:
      send();
      ticked.stepped = true;
      if (loops_) loops_->subLoopTick();
      if (S.SubLoopActive) {
        // The submaster loop keeps the timer; later ticks only step until the next cue's fade.
        S.FadeTotalTicks = -1;
      } else {
        stopTimer();
      }
      // A loop file goes on with its next step instead.
      if (loops_ && loops_->fadeEnded()) break;
      ticked.end = Ticked::End::Fade;
      ticked.done = playback_.cueDone();
      break;
  }
  if (ev_.ticked) ev_.ticked(ticked);
}

void CuePlayer::masterFadeStep(Ticked& ticked) {
  const bool done = fade::masterFadeStep(S);
  send();
  if (!done) return;
  ticked.masterFadeEnded = true;
  // The master fade ends through the same end-of-fade path as every fade.
  stopTimer();
  S.FadeIdle = true;
  S.GoWithCtrl = false;
  S.GoWithShift = false;
  if (loops_) loops_->StopLoop();
  ticked.end = Ticked::End::MasterFade;
  ticked.done = playback_.cueDone();
}

CuePlayer::Start CuePlayer::start(int row, How how) {
  Start started;
  if (how == How::Back) {
    S.AutoAdvance = false;
    started = startCue(row);
    S.AutoAdvance = S.AutoAdvanceChosen;
  } else if (how == How::Replay) {
    // Replaying runs the cue at once; a cue that just finished does not advance after it.
    clock_.waitPumped(25);
    playback_.replayStarting(row);
    S.GoWithCtrl = true;
    S.ScrollerChanged = false;
    started = startCue(row);
    S.GoWithCtrl = false;
  } else {
    started = startCue(row);
  }
  if (started.kind != Start::Kind::None && ev_.started) ev_.started(started, row);
  return started;
}

CuePlayer::Start CuePlayer::startCue(int r) {
  Start started;
  if (!validRow(r)) return started;
  const CueTables& t = S.Cues;
  playback_.cueStarted(r);
  if (ev_.starting) ev_.starting(r);
  const int kind = t.CueTable[CueColumn::CueKind][r];
  S.MasterFadeActive = t.CueTable[CueColumn::TimingMode][r] == 2;
  if (S.MasterFadeActive) {
    const int down = t.CueTable[CueColumn::FadeDownTicks][r];
    S.MasterFadeStep = down == 0 ? -1.0f : -1.0f / float(down);
    S.MasterFadeDelay = t.CueTable[CueColumn::DownDelayTicks][r];
    arm(2, down + S.MasterFadeDelay);
    started.kind = Start::Kind::MasterFade;
    return started;
  }
  // A message cue runs a short fade of its own, then fades its levels like any cue.
  if (kind == kCueOscCommand) {
    started.oscCommand = true;
    arm(2, 2);
  } else if (kind == kCueCompanionMessage) {
    started.companion = S.PeerConnected;
    arm(2, 2);
  }
  if (loops_ && loops_->sendLoopCue(r)) {
    started.kind = Start::Kind::Loop;
    return started;
  }
  started.kind = Start::Kind::Levels;
  S.AutoAdvance = S.AutoAdvanceChosen;
  S.UpDelayText.clear();
  S.DownDelayText.clear();
  log("C " + QString::number(r) + "= " + QString::fromLatin1(HexDump(S.CueLevels)));
  const bool followSpot = kind == kCueFollowspotAlert;
  const fade::FadeLength length = fade::startCue(S, timingOf(t, r), followSpot);
  started.followSpot = followSpot;
  arm(length.up, length.down);
  // The advance delay moves on to the next cue only when there is one.
  if (S.AutoAdvance && t.CueTable[CueColumn::AdvanceAfter][r] == 1 && r < t.CueFileRecords)
    started.advanceDelayMs = t.CueTable[CueColumn::AdvanceDelay][r] * 100;
  return started;
}

CuePlayer::Selected CuePlayer::select(int row) {
  Selected sel;
  if (!validRow(row)) return sel;
  sel.valid = true;
  const CueTables& t = S.Cues;
  const int remembered = S.Rows.select(row);
  sel.last = validRow(remembered) ? remembered : 0;
  if (sel.last && playback_.mark(sel.last) == CueMark::LoopStep) {
    // Leaving a loop file's step: its fade stops here.
    stopTimer();
    S.FadeIdle = true;
    S.CueChanging = true;
  }
  if (sel.last) sel.previous = t.CueTexts[CueTextColumn::Levels][sel.last];
  playback_.setMark(row, row == S.Rows.RunningCue() ? CueMark::Played : CueMark::Plain);
  fade::foldMasterFade(S);
  if (loops_ && loops_->cueSelected(row)) {
    sel.loopFile = true;
    return sel;
  }
  const int kind = t.CueTable[CueColumn::CueKind][row];
  sel.followSpot = kind == kCueFollowspotAlert;
  sel.oscCommand = kind == kCueOscCommand;
  S.CueLevels = t.CueTexts[CueTextColumn::Levels][row];
  if (S.CueLevels.size() < kMaxChannelLimit)
    S.CueLevels.append(QByteArray(kMaxChannelLimit - S.CueLevels.size(), '\0'));
  return sel;
}

bool CuePlayer::selectionShown(int row, bool followSpot) {
  if (loops_) loops_->loopCueSelected(row);
  if (!playback_.startsWhenSelected(row)) return false;
  if (followSpot) {
    arm(2, 2);
    return true;
  }
  start(row);
  return false;
}

void CuePlayer::choose(int row, bool presets) {
  if (S.Cues.CueCount == 0) return;
  if (S.Unrecorded && ev_.unrecorded) {
    const std::optional<int> answered = ev_.unrecorded(row);
    if (!answered) return;
    row = *answered;
  }
  const Selected sel = select(row);
  if (!sel.valid) return;
  if (ev_.selected) ev_.selected(sel, row, presets);
  if (sel.loopFile) return;
  if (selectionShown(row, sel.followSpot) && ev_.followSpotAlert) ev_.followSpotAlert(row);
}

void CuePlayer::moveCursor(int row) {
  if (ev_.moved) ev_.moved(row);
}

void CuePlayer::selectRow(int row, bool presets) {
  moveCursor(row);
  choose(row, presets);
}

void CuePlayer::moveOn(const Playback::Done& done) {
  if (done.next == Playback::Done::Next::Nothing) return;
  selectRow(done.nextRow);
  // A follow cue picked for editing was not started by its selection: it starts now.
  if (done.next == Playback::Done::Next::SelectAndStart && done.startAfterSelection)
    start(S.Rows.CurrentCue());
}

int CuePlayer::back() {
  if (!validRow(S.Rows.CurrentCue())) return 0;
  S.SubLoopActive = false;
  S.CueChanging = true;
  // The tick under way lands before the fade stops.
  clock_.waitPumped(2 * S.FadeInterval);
  stopTimer();
  S.FadeIdle = true;
  if (S.Rows.CurrentCue() > 1) S.Rows.setCurrent(S.Rows.CurrentCue() - 1);
  return S.Rows.CurrentCue();
}

int CuePlayer::reset() {
  if (!validRow(S.Rows.LastSelectedRow()) || !validRow(S.Rows.CurrentCue())) return 0;
  S.Unrecorded = false;
  return S.Rows.LastSelectedRow();
}

void CuePlayer::endKey() {
  if (loops_ && loops_->keyEnd()) return;
  if (running()) fade::finishNow(S);
}

bool CuePlayer::toggleAutoAdvance() {
  S.AutoAdvance = !S.AutoAdvance;
  S.AutoAdvanceChosen = S.AutoAdvance;
  return S.AutoAdvanceChosen;
}

void CuePlayer::prepareReplay(int row) {
  playback_.replayStarting(row);
  if (!loops_ || !(loops_->state().LoopRunning || loops_->state().LoopCueActive)) return;
  S.FadeTick = S.FadeTotalTicks + 1;
  while (running() && !clock_.terminating()) clock_.waitPumped(10);
}

void CuePlayer::landFadeForEdit() { S.FadeTick = S.FadeTotalTicks; }

void CuePlayer::stopFade() {
  stopTimer();
  S.FadeIdle = true;
  S.LevelSteps.fill(0.0f);
  S.FadeTotalTicks = 0;
  S.FadeTick = 0;
  S.ShownSeconds = 0;
}

int CuePlayer::secondsToShow() {
  const int s = fade::remainingSeconds(S);
  if (s == S.ShownSeconds) return -1;
  S.ShownSeconds = s;
  return s;
}

bool CuePlayer::toggleLive() {
  S.LiveMode = !S.LiveMode;
  S.LiveChosen = S.LiveMode;
  return S.LiveMode;
}

void CuePlayer::wentLive() { S.AutoAdvance = S.AutoAdvanceChosen; }

bool CuePlayer::blackOut() {
  stopTimer();
  S.DimmerCheckRunning = false;
  S.FadeIdle = true;
  stage::blackOut(S);
  if (!S.InterfaceOpen) return false;
  S.LiveMode = S.LiveChosen = true;
  S.FadeTotalTicks = 0;
  S.FadeTick = 0;
  S.ShownSeconds = 0;
  return true;
}

void CuePlayer::goKeys(bool ctrl, bool shift) {
  S.GoWithCtrl = ctrl;
  S.GoWithShift = shift;
}

void CuePlayer::goCtrl(bool ctrl) { S.GoWithCtrl = ctrl; }

void CuePlayer::landFadeOnNextTick() { S.FadeTick = S.FadeTotalTicks + 1; }

void CuePlayer::setCurrentCue(int row) { S.Rows.setCurrent(row); }
