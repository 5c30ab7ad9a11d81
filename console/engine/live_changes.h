#pragma once

// The live changes: levels changed on stage (typed, stepped, set from outside, a scene bumped into
// the edits) since the selected cue was shown, and not yet recorded. They belong to the cue that was
// selected when they were made, held by its identity, so that an edit of the cue list never makes
// them another cue's. They end in one of two ways: recorded (into their cue or a new one), or
// dropped (replayed over, let go by a control that takes the stage over, or left with no cue to go
// into).
//
// This object is their one owner: nothing else keeps the flag, and everyone who changes, records or
// drops live levels says so through its operations.

#include "console/engine/cue_tables.h"
#include "platform/question.h"

// What the operator's answer to the "Unrecorded Changes" question does.
struct UnrecordedAnswer {
  enum class Then {
    Nothing,  // no answer to act on (a remote client was asked instead)
    Record,   // record the live levels into `row`, the cue the changes were made in
    CueGone,  // "Yes", but that cue is no longer in the list: nothing is recorded, the operator is told
    Replay,   // "No": the selected cue is replayed at once, dropping the changes
    SaveNew,  // "Save New": a new cue is to be added with them
  } then = Then::Nothing;
  int row = 0;
  // Record: the submaster faders go down for good, since their levels are no part of the cue.
  bool fadersDown = false;
};

class LiveChanges {
 public:
  bool pending() const { return pending_; }
  explicit operator bool() const { return pending_; }
  // The cue the changes were made in (0: none was selected).
  CueId cue() const { return pending_ ? cue_ : 0; }
  // Its row in `tables` (0: none, or no longer in the list).
  int row(const CueTables& tables) const { return tables.rowOf(cue()); }

  // A level was changed live while `rows` had the cue of `LastSelectedRow` selected. Changes already
  // pending keep the cue they were made in.
  void changed(const CueTables& tables, const CuePlaybackRows& rows) {
    if (!pending_) cue_ = tables.idOf(rows.LastSelectedRow());
    pending_ = true;
  }
  // The live levels went into a cue.
  void recorded() { pending_ = false; }
  // The live levels are no longer changes to keep.
  void dropped() { pending_ = false; }

  // Whether there is anything to ask about before another cue is chosen: with no cue list, or no
  // cue selected, the changes have nowhere to go and are dropped at once (false).
  bool needsQuestion(const CueTables& tables, const CuePlaybackRows& rows);
  // The operator answered the question (Cancel: a remote client was asked instead): what is to be
  // done with the changes. `submasterWindowShown`: the submasters' faders are in view, and go down
  // on a record. Once that is done, `settled` ends them.
  UnrecordedAnswer answered(DialogResult answer, const CueTables& tables, bool submasterWindowShown) const;
  // What the answer asked for was done: recorded into their cue, or dropped whatever else it was.
  void settled(const UnrecordedAnswer& answer) {
    if (answer.then == UnrecordedAnswer::Then::Record)
      recorded();
    else
      dropped();
  }

 private:
  bool pending_ = false;
  CueId cue_ = 0;
};
