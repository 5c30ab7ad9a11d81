/*
 * Decides whether pending live changes need the question, and turns the operator's answer into an
 * action without changing the pending state.
 */
#include "console/engine/live_changes.h"

bool LiveChanges::needsQuestion(const CueTables& tables, const CuePlaybackRows& rows) {
  // With no cues or no current cue the changes are dropped here, so the result is false.
  if (tables.CueCount == 0 || rows.CurrentCue() == 0) dropped();
  return pending_;
}

UnrecordedAnswer LiveChanges::answered(DialogResult answer, const CueTables& tables,
                                       bool submasterWindowShown) const {
  UnrecordedAnswer a;
  switch (answer) {
    case DialogResult::Yes:
      a.row = row(tables);
      // A cue deleted since the changes were made gives row 0, hence CueGone.
      a.then = a.row ? UnrecordedAnswer::Then::Record : UnrecordedAnswer::Then::CueGone;
      a.fadersDown = a.row && submasterWindowShown;
      break;
    case DialogResult::No:
      a.then = UnrecordedAnswer::Then::Replay;
      break;
    case DialogResult::Ok:
      a.then = UnrecordedAnswer::Then::SaveNew;
      break;
    default:
      break;
  }
  return a;
}
