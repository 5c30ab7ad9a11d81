#pragma once

// Playing the cue list: selecting a cue, what starting it does for each kind of cue (the master
// fade, an OSC or companion message, the loops, a level fade and its advance delay), the fade timer
// and each of its ticks, the master fade's steps, going back and replaying. It owns the fade timer on
// the clock it is given and says what happened; the window paints from what comes back and from its
// events, and sends the messages the outcome names.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "console/engine/console_state.h"
#include "console/engine/playback.h"
#include "platform/clock.h"

class Loops;

class CuePlayer {
 public:
  // What one tick of the fade timer did (the output was sent already).
  struct Ticked {
    bool stepped = false;  // levels moved: the submaster faders follow S.SubFaders
    // The master fade reached 0: the submaster strips are zeroed, the progress display stops.
    bool masterFadeEnded = false;
    // The cue's fade (Fade) or its master fade (MasterFade) ended and the cue is done: `done` says
    // what the cue list does.
    enum class End { None, Fade, MasterFade } end = End::None;
    Playback::Done done;
  };

  // Starting a cue (`SendCue`): how it is started and what it did.
  enum class How {
    Go,      // GO, a follow cue, the remote
    Back,    // going back: no advance after the cue
    Replay,  // replaying the selected cue at once (Ctrl): no advance after a cue that just finished
  };
  struct Start {
    // Nothing (no such row), a master fade, a loop took the cue over, or the cue's level fade.
    enum class Kind { None, MasterFade, Loop, Levels } kind = Kind::None;
    bool oscCommand = false;  // the cue's OSC command is to be sent
    bool companion = false;   // the cue's message is to be sent to the companion program
    bool followSpot = false;  // the follow-spot display is to be told of the cue
    int advanceDelayMs = -1;  // the advance delay runs this long (-1: none)
  };

  struct Selected;  // what selecting a cue did (below)

  // What the fade reports. `send` puts the output buffer on the wire; `starting`: a cue row starts
  // and is marked fading; `started`: what its start did (the window sends the messages named and
  // paints the rest; a loop may have started other rows in between); `armed`: a fade was armed (the progress
  // display starts); `ticked`: after every tick of the fade timer; `log`: a line for the tool log
  // (LogLevel > 0). Unset ones do nothing.
  struct Events {
    std::function<void()> send;
    std::function<void(int row)> starting;
    std::function<void(const Start& started, int row)> started;
    std::function<void()> armed;
    std::function<void(const Ticked&)> ticked;
    std::function<void(const QString& line)> log;
    // The cue list's selection. `moved`: the cue list's cursor goes to `row` (nothing is selected by
    // it). `unrecorded`: cue `row` is about to be selected while the live levels hold unrecorded
    // changes; the operator is asked, and the answer names the row to select: the cursor's row (an
    // answer that replays the cue selected before moves the cursor), or none, which holds the
    // selection back (a record is pending). `selected`:
    // the cue of `row` was selected (`sel.valid`), to paint; its level edits are shown there, with
    // the LED fixtures' colours when `presets`. `followSpotAlert`: a follow-spot alert cue was
    // shown: the follow-spot display is to be told.
    std::function<void(int row)> moved;
    std::function<std::optional<int>(int row)> unrecorded;
    std::function<void(const Selected& sel, int row, bool presets)> selected;
    std::function<void(int row)> followSpotAlert;
  };

  // It takes the whole console state: besides the engine state it reads the log level and reads and
  // writes the session's CueChanging, Unrecorded, ScrollerChanged and PeerConnected.
  CuePlayer(ConsoleState& state, Clock& clock, Playback& playback, Events events);
  ~CuePlayer();
  // The loops a cue start and the fade's end hand on to (set once, right after both exist).
  void setLoops(Loops& loops) { loops_ = &loops; }

  Playback& playback() { return playback_; }

  // ---- Selecting a cue (`CueListClicked`) ----
  struct Selected {
    bool valid = false;       // false: no cue on the row, nothing changed
    int last = 0;             // the row selected before (0: none); it loses the highlight
    QByteArray previous;      // the levels of the cue selected before (empty: none)
    bool loopFile = false;    // a loop-file cue loaded its file: the selection goes no further
    bool followSpot = false;  // a follow-spot alert cue
    bool oscCommand = false;  // an OSC command cue: its socket is to be prepared
  };
  // The cue of `row` is selected: it becomes the current cue and its levels the next fade target; a
  // loop file's step that was showing stops its fade; a loop-file cue loads its file. The row's
  // number cell is marked played when it is the cue that last finished, else plain.
  Selected select(int row);
  // After the level edits show the cue: a loop cue arms its repetitions, and a follow cue under auto
  // advance starts by itself. True when that cue is a follow-spot alert: it runs a short fade of its
  // own and the follow-spot display is to be told.
  bool selectionShown(int row, bool followSpot);
  // `CueListClicked`: the cue of `row` is selected as the cue list's click or load does it. The
  // operator is asked first about unrecorded changes (`unrecorded`); then `select`, reported as
  // `selected`, and unless a loop file took it, `selectionShown` (`followSpotAlert`). `presets`: a
  // load, not a plain click.
  void choose(int row, bool presets);
  // Every move that names its row (the engine's own, GO's, a remote's): the cursor goes to `row`,
  // then that row's cue is chosen; the cursor is not read back, whatever moved it meanwhile.
  void selectRow(int row, bool presets = true);
  // The cursor alone goes to `row` (a loop cue's jump waits for its timer).
  void moveCursor(int row);
  // After a cue's end was painted: the cue list moves on as `done` says (selects the next cue and,
  // for a follow cue, starts it).
  void moveOn(const Playback::Done& done);

  // ---- The fade timer ----
  // The fade timer runs.
  bool running() const;
  // `Fadetiming`: arms a fade of `up`/`down` ticks and starts the timer.
  void arm(int up, int down);
  // The timer alone, for the loops' steps.
  void startTimer();
  void stopTimer();

  // ---- Starting a cue ----
  // Starts the cue of `row` (the selected cue): marks it fading, arms its fade, reports `starting`
  // and `started`.
  Start start(int row, How how = How::Go);

  // ---- Going back and resetting ----
  // `GoBack` after the unrecorded-changes prompt: the fade stops, the selection moves back one cue.
  // Returns the row to select and start with How::Back (0: no cue).
  int back();
  // `mreset`: the live changes are dropped. Returns the row to select, then start with
  // How::Replay (0: nothing to reset).
  int reset();

  // The End key: the loops' when a loop cue counts, else the running fade lands on the next tick.
  void endKey();

  // ---- Picking a cue from the list ----
  // A double click replays `row`: a cue that just finished does not advance after it, and a running
  // loop's fade lands first (waited for on the clock).
  void prepareReplay(int row);
  // The operator stops the running fade to edit a cue: it lands on the next tick.
  void landFadeForEdit();
  // The running fade stops where it stands and is dropped: no channel moves on, no time is left of
  // it, and it never ends as a cue (the stop button, Pause, the remote "stop"; the cue picked for
  // editing being the selected one).
  void stopFade();

  // ---- The progress display ----
  // The fade's remaining whole seconds when they changed since they were last shown, else -1.
  int secondsToShow();

  // ---- Auto advance ----
  // The advance button: flips the operator's choice and returns it.
  bool toggleAutoAdvance();

  // ---- Live and blind, black-out ----
  // The live button: live becomes blind and blind live, as the operator's choice. Returns live.
  bool toggleLive();
  // Back live, once the cells' levels are on stage: the advance is the operator's choice again.
  void wentLive();
  // Black-out: the fade and the dimmer check stop. With the output open the console goes live and
  // the fade's ticks and shown time start over. Returns whether the output is open (the levels then
  // go to their warm-up levels).
  bool blackOut();

  // ---- The operator's keys ----
  // The modifiers held with GO or Back shape the cue they start, until its fade ends: Ctrl plays it
  // at once, without its delays; Shift gives it its own length rather than what is left of a fade
  // still running.
  void goKeys(bool ctrl, bool shift);
  // Enter records or adds with Ctrl as it was held: only Ctrl is taken.
  void goCtrl(bool ctrl);
  // Delete while a fade runs: the fade lands on its next tick, its levels stepping as they were.
  void landFadeOnNextTick();
  // The cue the next selection and GO work on: the arrow keys over the cue list and a remote "play"
  // name it before the cue is selected (an unrecorded-changes prompt then already sees it).
  void setCurrentCue(int row);

 private:
  // The benchmarks drive and time the fade timer itself through the main window's test seam.
  friend class MainWindowProbe;
  // The fade timer fired: the tick due, and those missed when it fires late.
  void timerFired();
  void tick();
  void masterFadeStep(Ticked& ticked);
  Start startCue(int row);
  bool validRow(int row) const;
  void send();
  void log(const QString& line);

  ConsoleState& S;
  Clock& clock_;
  Playback& playback_;
  Events ev_;
  Loops* loops_ = nullptr;
  std::unique_ptr<ClockTimer> timer_;
  qint64 nextTickDue_ = 0;   // on the clock: when the next tick of the fade falls due
  quint64 timerStarts_ = 0;  // counts the timer's starts: a tick that restarts it ends a catching up
};
