#pragma once

// Playback decisions that belong to the show rather than to the screen: whether GO may start, which
// cue it starts ("Advance then Play"), what the end of a cue selects or starts next, which cue
// counts as played, and the level a channel's output carries. The window carries out what comes
// back (selecting rows, painting the cue list) and never reads these facts back from the screen.

#include <QString>
#include <vector>

#include "console/engine/console_state.h"
#include "platform/question.h"

class Operator;

// How a cue row's number cell stands: plain, the cue fading, the cue that last finished, or a loop
// file's loop-back step.
enum class CueMark { Plain, Fading, Played, LoopStep };

class Playback {
 public:
  // It takes the whole console state: besides the engine state it reads ETCmode from the settings
  // and the session's Unrecorded and CueListByMouse.
  Playback(ConsoleState& state, Operator& op);

  // ---- Marks of the cue rows ----
  CueMark mark(int row) const;
  void setMark(int row, CueMark mark);
  // A new cue list: every row plain.
  void clearMarks();
  bool played(int row) const { return mark(row) == CueMark::Played; }

  // ---- GO ----
  enum class Go {
    Refused,          // nothing is played (no interface while live, no cue)
    AskFirst,         // changes are unrecorded: the unrecorded-changes prompt runs instead
    Start,            // start the selected cue
    SelectThenStart,  // select (and load) row CurrentCue first, then start it
  };
  // Decides GO for the selected cue; the "Communications Error" warning is put to the operator here.
  // CurrentCue has moved on when "Advance then Play" steps to the next cue.
  Go go();

  // The question put before GO, selection, back, add and insert while changes are unrecorded: Yes
  // records them into the cue they were made on, No replays the selected cue, OK ("Save New") adds
  // a cue.
  static Question unrecordedChangesQuestion();

  // ---- End of a cue ----
  struct Done {
    int unmarked = 0;  // the row that finished before (0: none): its number cell turns plain
    int played = 0;    // the row that finished now (0: none)
    enum class Next { Nothing, Select, SelectAndStart } next = Next::Nothing;
    int nextRow = 0;
    // A follow cue picked by a right-click is not started by its selection: it is started after it.
    bool startAfterSelection = false;
    bool replyDone = false;  // the remote clients are answered "done": the cue has run
  };
  // The selected cue counts as played; says what the next row does by its follow setting, auto
  // advance and "Advance then Play".
  Done cueDone();

  // ---- Starting a cue ----
  // A follow cue selected under the operator's auto-advance choice starts by itself, unless it was
  // picked for editing by a right-click.
  bool followsWhenSelected(int row) const;
  // The same rule as the selection applies it: auto advance takes the operator's choice first.
  bool startsWhenSelected(int row);
  // The selected cue starts: its row is marked fading.
  void cueStarted(int row) { setMark(row, CueMark::Fading); }
  // The advance delay moves on to this row (0: none after the last cue).
  int advanceDelayRow() const;
  // Replaying a cue that just finished does not advance after it.
  void replayStarting(int row);
  // The advance delay ran out: the next cue becomes the selected one. Returns its row (0: none
  // after the last cue, nothing changes).
  int advanceByDelay();
  // GO's Ctrl and Shift as held at the cue list's last mouse release: they replay the cue that just
  // ran instead of stepping on.
  void setGoModifiers(bool ctrl, bool shift);

  // ---- Editing the cue list ----
  // A cue is edited blind: the output stays as it is while the editor is open.
  void editingStarted();
  // The editor closed: live mode and auto advance are the operator's choices again.
  void editingEnded();
  // While cues are pasted nothing advances by itself; the advance is put back as it was at the end.
  class AdvanceHold {
   public:
    explicit AdvanceHold(EngineState& state);
    ~AdvanceHold();
    AdvanceHold(const AdvanceHold&) = delete;
    AdvanceHold& operator=(const AdvanceHold&) = delete;

   private:
    EngineState& S;
    bool was_;
  };
  AdvanceHold holdAdvance() { return AdvanceHold(S); }
  // "Save New" answered the unrecorded-changes question: a new cue is to be added before anything
  // else is selected. The cue editor's Save and Exit end the wait, as does a new cue the file has
  // no room for.
  bool recordPending() const { return recordPending_; }
  void setRecordPending(bool pending) { recordPending_ = pending; }
  // The cue selected, or the kind chosen for the cue being edited, is a follow-spot alert.
  bool followSpotCue() const { return followSpotCue_; }
  void setFollowSpotCue(bool alert) { followSpotCue_ = alert; }

  // ---- The output ----
  // The level the output carries for `channel`, in the channel's own units (percent, or DMX for a
  // raw channel), as a remote reads it: the first address of the channel's patch (of its fixture's
  // intensity channel for a fixture channel). -1 when the channel drives no output address.
  int outputLevel(int channel) const;

 private:
  bool validRow(int row) const;
  ConsoleState& S;
  Operator& operator_;
  std::vector<CueMark> marks_;
  bool recordPending_ = false;
  bool followSpotCue_ = false;
};
