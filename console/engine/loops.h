#pragma once

// The loops of a show: a loop cue sends the cue list back to an earlier cue a number of times, a
// "Cue is a File" cue plays the steps of its loop cue file, and a submaster can play a loop file
// scaled by its fader. This object owns the loop state and the loop cue's jump timer (on the clock
// it is given) and decides every rule; its steps run on the cue player's fade timer, the cue player
// selects and starts the cues it moves to, and the output goes through its hooks, which the window
// fills in and paints from. Errors are put to the operator.

#include <QString>
#include <functional>
#include <memory>

#include "console/engine/console_state.h"
#include "console/engine/cue_loop_file.h"
#include "console/engine/cue_player.h"
#include "console/engine/playback.h"
#include "platform/clock.h"

class Operator;

// The loop state, by the names the console gives it.
struct LoopState {
  int LoopFileIndex = 0;       // loop-file key of the selected cue (0: none)
  bool LoopRunning = false;    // a loop file is loaded for the cue list, or its steps play
  bool LoopCueActive = false;  // a loop cue's repetitions are counting
  int LoopPosition = 0;        // repetitions left; 999999 for ever
  LoopTables Loops;            // the steps of the loaded loop file
  QString LoopFileName;
  int LoopRepeat = 0;     // the last step played (0: none yet)
  int LoopStepCount = 0;  // the loop-back step met first
  int LoopReturnRow = 0;  // the row of the loop cue or loop-file cue that started the loop
  double SubLoopScale = 1.0;
  int SubFadeStep = 0;
  int SubFadeTicks = 0;
  bool SubLoopLoaded = false;  // a submaster's loop file is being read
};

class Loops {
 public:
  // What the loops do around them. Unset hooks do nothing.
  struct Hooks {
    // The number cell of a row took a mark (to paint; a plain cell takes the colour of its
    // description cell).
    std::function<void(int row, CueMark mark)> markRow;
    // A loop file has ended: GO may be pressed again.
    std::function<void()> loopFileDone;
    // The loops were stopped: the fade's progress display is emptied.
    std::function<void()> progressCleared;
    std::function<void()> send;                    // `sendDMX`
    std::function<void(const QString& line)> log;  // the tool log (LogLevel > 0)
    // A submaster's loop file is being read (true) or has been (false): its faders stay still.
    std::function<void(bool loading)> subLoopLoading;
  };

  // The loop steps fade on `player`'s fade timer, which the cue fades share.
  //
  // It takes the whole console state: besides the engine state it reads the show's file name, ETCmode
  // and the log level, reads and writes the session's CueChanging and reads CueListByMouse.
  Loops(ConsoleState& state, Clock& clock, Operator& op, CuePlayer& player, Hooks hooks);
  ~Loops();

  const LoopState& state() const { return st_; }
  // The loop cue's jump (`looptimer`), 10 ms after the loop cue is played.
  const ClockTimer& timer() const { return *looptimer_; }
  // A loop cue's repetitions count from a played loop cue, or a loop file's steps play.
  bool active() const;

  // ---- The cue list ----
  // A cue row was selected. A loop-file cue loads its file (unless a right-click edit picked it) and
  // the selection goes no further: true. Otherwise no loop file plays: false.
  bool cueSelected(int row);
  // The selected cue's levels are shown: a loop cue arms its repetitions unless a loop cue counts.
  void loopCueSelected(int row);
  // `SendCue` of row `row`: a loop-file cue starts its steps, a loop cue jumps back; true when the
  // row was one of them and the cue's own fade is not to start.
  bool sendLoopCue(int row);
  // The cue fade came to its end: true when a loop file goes on with its next step instead of the
  // cue being done.
  bool fadeEnded();
  // The next loop step.
  void playLoopStep(bool fromSubmaster = false);
  // `StopLoop`: the running fade lands, then the loop ends at the next chance.
  void StopLoop();
  // `btnstoploopClick`: the stop button, Pause and the remote "stop". The fade stops where it
  // stands; a running loop file goes on after its loop-back step, a loop cue ends on the cue after
  // it. With no loop running nothing is selected.
  void stop();
  // The End key: true when it belongs to the loops (an active loop cue, stopped unless a submaster
  // loop runs); false leaves it to finish the fade.
  bool keyEnd();

  // ---- A submaster's loop file ----
  // Loads the file a strip plays.
  void readSubmasterLoop(const QString& path);
  // The fader came up: the loaded file starts, scaled by `scale`.
  void startSubmasterLoop(double scale);
  void setSubLoopScale(double scale) { st_.SubLoopScale = scale; }
  // The fader went down.
  void submasterLoopStopped();
  // One tick of the fade timer while a submaster loop runs: true when it played the next step.
  bool subLoopTick();

 private:
  void selectLoopFile(int row);
  void looptimerTimer();
  void LoopDone();
  void submasterStepTiming(int uptime, int downtime);
  // Selects `row` and starts it, unless its selection already started it (a follow cue).
  void startRow(int row);
  void loopError(const QString& text);
  bool validRow(int row) const;
  void mark(int row, CueMark mark);

  ConsoleState& S;
  Clock& clock_;
  Operator& operator_;
  CuePlayer& player_;
  Hooks h_;
  LoopState st_;
  std::unique_ptr<ClockTimer> looptimer_;
  // The cues the loops remember, wherever edits of the cue list move them: the loop cue's target, the
  // cue a loop returns after, the cue whose loop file the loop tables hold.
  CueId loopTargetCue_ = 0;
  CueId returnCue_ = 0;
  bool loopFilePlaying_ = false;
  bool subLoopReady_ = false;
  CueId loopFileCue_ = 0;
};
