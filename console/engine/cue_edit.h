#pragma once

// Saving what the cue editor hands back. The editor takes the cue it is opened on when it opens and,
// on Save, hands back an edit: that place, the fields as typed and the levels to store. Applying the
// edit writes that place of the cue file, whatever cue is selected or playing by then; an edit
// whose cue has gone from the list, or whose cue list is no longer the open one, writes nothing and
// tells the operator so.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "console/engine/console_state.h"
#include "console/engine/cue_editor_fields.h"
#include "console/engine/cue_record.h"
#include "console/engine/cue_tables.h"

class CueFile;
class Operator;

// The cue an editor was opened on, taken as it opens: its Save writes there, whatever cue is
// selected (by the operator, a remote command, a fade) by the time Save is pressed.
struct CueEditTarget {
  CueEditorMode mode = CueEditorMode::EditSelected;
  QString cueFile;     // the show's cue file
  CueId cue = 0;       // the cue selected when it opened (0 none), wherever it has moved since
  int32_t number = 0;  // that cue's number (hundredths) when it opened, to name it to the operator
  int listRow = 0;     // the cue list's current row when it opened (where an insert goes)
};

// Takes the target of an editor opening in `mode` on the selected cue of `state`.
CueEditTarget captureCueEditTarget(const ConsoleState& state, CueEditorMode mode, int listRow);

// The record an edit of `target` writes over (0-based): the row the cue holds now, wherever edits of
// the list moved it and whatever number it has now; -1 when it is no longer in the list or another
// cue file is open.
qint64 editedCueIndex(const CueEditTarget& target, const ConsoleState& state, qint64 records);

// What Save hands back.
struct CueEdit {
  CueEditTarget target;
  CueEditorFields fields;
  QByteArray levels;          // the stored levels of channels 1..levels.size() (cueEditorLevels)
  bool insertBefore = false;  // an insert goes before the target's list row (else after it)
  int recordedRow = 0;        // the row that last received levels while scroller changes were pending
};

// The checks Save makes before anything is touched: a number and a description, every number field
// a number, the command of a message cue. An OSC cue's address and port become the defaults of the
// next new cue once its numbers are good, even when its command is refused (kept in `settings`).
struct CueEditCheck {
  bool ok = false;
  CueEditorValues values;
  QString title, text;  // why the save is refused
  QString field;        // the control that holds the fault (its object name)
};
CueEditCheck checkCueEdit(const CueEditorFields& fields, ConsoleSettings& settings);

enum class CueEditResult {
  Written,
  Invalid,       // a field failed checkCueEdit
  Declined,      // the operator kept the cue that has the typed number
  CueGone,       // the cue edited is no longer in the list (or none was selected)
  ListReplaced,  // another cue list is open now
  CueFileFull,   // a new cue would make the cue file larger than the console reads (operator told)
};

struct CueEditOutcome {
  CueEditResult result = CueEditResult::Invalid;
  int row = 0;       // Written: the row (1-based) now holding the cue
  CueRecord record;  // Written: what was written there
  bool inserted = false;
  // Written: where each cue of the list went and the record written (for the tables to follow).
  CueFileChange change;
  // Written: where a second Save of the same editor writes (that cue). A new cue takes its
  // identity when the tables follow the change: `cue` is then the identity of row `row`
  // (nextTarget).
  CueEditTarget next;
};

// The target of the editor's next Save once the tables followed `outcome`.
CueEditTarget nextCueEditTarget(const CueEditOutcome& outcome, const CueTables& tables);

// Writes the edit into `file` at its place and keeps `state`'s rows on the cues they were on (an
// insert before the running cue moves it down). The tables do not follow yet: the caller has them
// follow outcome.change. Asks `op` before a "Save as" overwrites the cue that already has the typed number,
// and tells it why an edit whose cue has gone writes nothing. Throws CueFileError when the file cannot be
// written.
CueEditOutcome applyCueEdit(const CueEdit& edit, ConsoleState& state, CueFile& file, Operator& op);
