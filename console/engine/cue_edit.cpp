/*
 * Turns the cue editor's Save into a write of the cue file. captureCueEditTarget records, by cue
 * identity, where an editor was opened. checkCueEdit and applyCueEdit run the same field checks.
 * applyCueEdit then finds the place through placeOf, asks or tells the operator, writes or inserts
 * one record, and returns the change that the caller's tables must follow. nextCueEditTarget
 * belongs after that step, because a new cue has no identity until its row is in the tables.
 */
#include "console/engine/cue_edit.h"

#include <algorithm>

#include "console/engine/cue_file.h"
#include "console/engine/cue_file_restructure.h"
#include "console/engine/cue_tables.h"
#include "platform/operator.h"

CueEditTarget captureCueEditTarget(const ConsoleState& state, CueEditorMode mode, int listRow) {
  CueEditTarget target;
  target.mode = mode;
  target.cueFile = state.CueFileName;
  target.listRow = listRow;
  const CueTables& t = state.Cues;
  const int row = state.Rows.CurrentCue();
  const auto& numbers = t.CueTable[CueColumn::Number];
  // Any other row (no selection, or a row beyond the table) leaves cue 0, and Save later reports
  // that no cue was selected.
  if (row >= 1 && row <= t.CueCount && row < int(numbers.size())) {
    target.cue = t.idOf(row);
    target.number = numbers[size_t(row)];
  }
  return target;
}

qint64 editedCueIndex(const CueEditTarget& target, const ConsoleState& state, qint64 records) {
  // Uses the cue's current row, not its row at opening: if two cues were inserted above row 3, the
  // cue is now row 5 and index 4 is written.
  if (target.cue == 0 || target.cueFile != state.CueFileName) return -1;
  const int row = state.Cues.rowOf(target.cue);
  return row >= 1 && row <= records ? row - 1 : -1;
}

CueEditTarget nextCueEditTarget(const CueEditOutcome& outcome, const CueTables& tables) {
  CueEditTarget next = outcome.next;
  // 0 marks an inserted or appended cue; its identity is read from the tables, so they must
  // already have followed outcome.change.
  if (next.cue == 0) next.cue = tables.idOf(outcome.row);
  return next;
}

namespace {

CueEditCheck refused(const QString& title, const QString& text, const QString& field) {
  CueEditCheck c;
  c.title = title;
  c.text = text;
  c.field = field;
  return c;
}

// The fields' checks without remembering anything.
CueEditCheck checkFields(const CueEditorFields& f) {
  // Only the number is trimmed, so a description made only of spaces passes.
  if (f.number.trimmed().isEmpty() || f.description.isEmpty())
    return refused("Could not Save", "You need both a Cue Call and a Description.", "cuedesc");
  const CueEditorConversion converted = convertCueEditorFields(f);
  if (!converted.ok)
    return refused("Could not Save", "\"" + converted.badText + "\" is not a number.", converted.badField);
  if (f.kind == kCueOscCommand && !f.command.startsWith('/'))
    return refused("Check Command syntax", "OSC commands must start with a \"/\".", "osccmd");
  if (f.kind == kCueCompanionMessage && !f.command.startsWith("play"))
    return refused("Check Command syntax", "The only command is \"play #\".", "osccmd");
  CueEditCheck c;
  c.ok = true;
  c.values = converted.values;
  return c;
}

struct Place {
  CueEditResult result = CueEditResult::Written;
  qint64 index = -1;  // 0-based
  bool insert = false;
};

Place placeOf(const CueEdit& edit, const CueEditorValues& v, ConsoleState& S, qint64 records, Operator& op) {
  const CueEditTarget& target = edit.target;
  Place p;
  if (target.cueFile != S.CueFileName) {
    p.result = CueEditResult::ListReplaced;
    return p;
  }
  switch (target.mode) {
    case CueEditorMode::EditSelected:
      p.index = editedCueIndex(target, S, records);
      if (p.index < 0) p.result = CueEditResult::CueGone;
      return p;
    case CueEditorMode::Add:
      p.index = records;
      return p;
    case CueEditorMode::SaveAs: {
      const CueTables& t = S.Cues;
      const auto& numbers = t.CueTable[CueColumn::Number];
      // rows is bounded by the table, CueCount and the file's records, so numbers[rows] is the
      // last cue all of them know.
      const int rows = std::min<int>(std::min<int>(t.CueCount, int(numbers.size()) - 1), int(records));
      p.index = records;
      // Numbers are in hundredths. With cues 100, 200, 300: typed 150 stops at k=2 and is inserted
      // at index 1. Typed 200 matches at k=2 and, once confirmed, overwrites index 1. Typed 400
      // skips this block and is appended at index 3.
      if (rows > 0 && v.number <= numbers[size_t(rows)]) {
        int k = 1;
        while (k <= rows && numbers[size_t(k)] < v.number) ++k;
        p.index = k - 1;
        if (k <= rows && numbers[size_t(k)] == v.number) {
          if (op.ask("Same Cue Call number",
                     "Cue Call number " + edit.fields.number +
                         " already exists.\n\rDo you want to overwrite it?",
                     DialogIcon::Confirmation, Answers::YesNo) != DialogResult::Yes)
            p.result = CueEditResult::Declined;
        } else {
          p.insert = true;
        }
      }
      return p;
    }
    case CueEditorMode::Insert: {
      // With scroller changes pending, the cue goes before the row that last took levels.
      if (S.ScrollerChanged && edit.recordedRow >= 1 && edit.recordedRow <= records)
        p.index = edit.recordedRow - 1;
      else
        p.index = edit.insertBefore ? target.listRow - 1 : target.listRow;
      // With list row 3, inserting before gives index 2, so the new cue becomes row 3; inserting
      // after gives index 3. List row 0 with before gives -1, which is clamped to 0.
      p.index = std::clamp<qint64>(p.index, 0, records);
      p.insert = true;
      // The pending scroller changes are cleared as soon as the place is chosen, before the room
      // check, whether or not a record is then written.
      S.ScrollerChanged = false;
      return p;
    }
  }
  p.result = CueEditResult::CueGone;
  return p;
}

// A target with cue 0 means none was selected when the editor opened; otherwise the cue is named
// by its number at opening.
void tellNotSaved(Operator& op, const CueEdit& edit, CueEditResult result) {
  QString text;
  if (result == CueEditResult::ListReplaced)
    text = "Another cue list was opened while the cue was being edited. The edit was not saved.";
  else if (edit.target.cue == 0)
    text = "No cue was selected when the editor opened. The edit was not saved.";
  else
    text =
        "Cue " + cueNumberText(edit.target.number) + " is no longer in the cue list. The edit was not saved.";
  op.tell("Could not Save", text, DialogIcon::Warning);
}

}  // namespace

CueEditCheck checkCueEdit(const CueEditorFields& fields, ConsoleSettings& settings) {
  const CueEditCheck c = checkFields(fields);
  // numbersGood also holds when the refusal names the osccmd field, so the OSC address and port
  // are kept even when the command is refused.
  const bool numbersGood = c.ok || c.field == "osccmd";
  if (numbersGood && fields.kind == kCueOscCommand) {
    settings.OSCHost = fields.address;
    settings.OSCSend = fields.port;
  }
  return c;
}

CueEditOutcome applyCueEdit(const CueEdit& edit, ConsoleState& S, CueFile& file, Operator& op) {
  CueEditOutcome out;
  // The checks run again here without checkCueEdit, so settings are not touched, and a refused
  // edit returns Invalid without a message.
  const CueEditCheck check = checkFields(edit.fields);
  if (!check.ok) return out;
  const qint64 n = file.count();
  const Place place = placeOf(edit, check.values, S, n, op);
  out.result = place.result;
  if (place.result == CueEditResult::CueGone || place.result == CueEditResult::ListReplaced)
    tellNotSaved(op, edit, place.result);
  // Declined returns here with nothing said, because the operator chose it.
  if (place.result != CueEditResult::Written) return out;
  // Only a write that adds a record (an insert, or an append at index n) needs room for n + 1
  // records; an overwrite keeps the count.
  if ((place.insert || place.index >= n) && !cueFileHasRoom(n + 1)) {
    out.result = CueEditResult::CueFileFull;
    op.tell(cueFileFullTitle(), cueFileFullText(), DialogIcon::Warning);
    return out;
  }

  // The new record is built on the record now at that index, or on an empty record past the end.
  const CueRecord base = place.index < n ? file.readRecord(place.index) : CueRecord{};
  out.record =
      buildEditedCueRecord(base, edit.fields, check.values, edit.levels, S.MaxChannels, S.FileSource);
  if (place.insert) {
    out.change = insertCueRecords(file, place.index, {out.record}, &S.Cues).change;
  } else {
    file.writeRecord(place.index, out.record);
    // An append is a new cue after the last.
    if (place.index >= n) out.change.moved = CueRowMap::inserted(int(n) + 1, 1);
  }
  out.inserted = place.insert;
  out.row = int(place.index) + 1;
  out.change.written = {{out.row, out.record}};
  // A second Save overwrites the cue just written: the one it was opened on, the one "Save as"
  // overwrote, or the new one.
  S.EditorMode = CueEditorMode::EditSelected;
  out.next = edit.target;
  out.next.mode = CueEditorMode::EditSelected;
  // Only an overwrite of an existing cue has its identity now; an insert or an append leaves 0 for
  // nextCueEditTarget to fill.
  out.next.cue = place.index < n && !place.insert ? S.Cues.idOf(out.row) : 0;
  out.next.number = out.record.cueNumber;
  return out;
}
