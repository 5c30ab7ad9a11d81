/*
 * Tests applyCueEdit, which writes a cue editor's fields into the cue file, and checkCueEdit,
 * which refuses bad fields before anything is written. Show opens a temporary show whose cue
 * numbers are stored in hundredths (100 for cue 1). It builds CueEdit values as an open editor
 * holds them, with the target captured when the editor opens. That lets tests move the selection,
 * rewrite the file or switch shows before saving. Each case checks the outcome's result and row,
 * the file's bytes, and the dialogs asked through the fake operator in show.op.
 */
#include "console/engine/cue_edit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/engine/open_cue_show.h"

namespace {

using namespace cue_test;

// A show whose cues are numbered `numbers`, as the console has it while an editor is open.
struct Show : OpenCueShow {
  explicit Show(std::initializer_list<int> numbers) : OpenCueShow(numbered(numbers)) {}
  // Cue n gets the description "cue n", so records no edit touched can be recognised by their
  // text.
  static std::vector<CueRecord> numbered(std::initializer_list<int> numbers) {
    std::vector<CueRecord> cues;
    for (int n : numbers) cues.push_back(cue(n, "cue " + QString::number(n)));
    return cues;
  }
  // Replaces the file's cues (as the cue list's own editing does) and reads the tables again.
  void write(std::initializer_list<int> numbers) { OpenCueShow::write(numbered(numbers)); }
  // The raw bytes of the record at zero-based `index`, read from disk rather than from the open
  // file's tables.
  QByteArray recordBytes(int index) { return readBytes(path).mid(index * kCueRecordSize, kCueRecordSize); }
  std::vector<int> numbers() {
    std::vector<int> all;
    const QByteArray bytes = readBytes(path);
    // Decodes every whole record in the file; a trailing partial record is not read.
    for (int at = 0; at + kCueRecordSize <= bytes.size(); at += kCueRecordSize)
      all.push_back(CueRecord::decode(bytes.mid(at, kCueRecordSize)).cueNumber);
    return all;
  }
  // An editor opened in `mode` on the cue of `row` (also the cue list's row), typing `number`.
  CueEdit editOf(int row, CueEditorMode mode, const QString& number, const QString& description) {
    // Setting the current row first makes the captured target the one an editor opened on `row`
    // gets; row 0 leaves nothing selected.
    S.Rows.setCurrent(row);
    CueEdit edit;
    edit.target = captureCueEditTarget(S, mode, row);
    edit.fields.number = number;
    edit.fields.description = description;
    edit.fields.fade = "2";
    // Levels for sixteen channels, all 40. The tests check that the sixteenth is stored and the
    // seventeenth stays 0.
    edit.levels = QByteArray(16, char(40));
    return edit;
  }
};

// Every editor opens on row 2 (cue 200); before Save, the selection moves to row 5 and EditorMode
// changes, yet the write follows the captured target. EditSelected overwrites row 2, renumbering
// it to 220 for "2.2". Insert puts 2.5 after row 2 (row 3), or 1.5 before it (row 2) with
// insertBefore. Add appends as row 6, and SaveAs 3.5 lands on row 4, between cues 300 and 400.
TEST(CueEdit, WritesTheCueItWasOpenedOnWhateverIsSelectedAtSave) {
  struct Case {
    CueEditorMode mode;
    bool insertBefore;
    QString number;
    int writtenRow;
    std::vector<int> numbers;
  } cases[] = {
      {CueEditorMode::EditSelected, false, "2", 2, {100, 200, 300, 400, 500}},
      {CueEditorMode::EditSelected, false, "2.2", 2, {100, 220, 300, 400, 500}},
      {CueEditorMode::Insert, false, "2.5", 3, {100, 200, 250, 300, 400, 500}},
      {CueEditorMode::Insert, true, "1.5", 2, {100, 150, 200, 300, 400, 500}},
      {CueEditorMode::Add, false, "6", 6, {100, 200, 300, 400, 500, 600}},
      {CueEditorMode::SaveAs, false, "3.5", 4, {100, 200, 300, 350, 400, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    Show show{100, 200, 300, 400, 500};
    CueEdit edit = show.editOf(2, c.mode, c.number, "edited");
    edit.insertBefore = c.insertBefore;
    // Cue 500's record as it was before Save, to prove the cue selected at Save is never written.
    const QByteArray fifth = show.recordBytes(4);
    show.S.Rows.setCurrent(5);  // a remote goto, a click or a fade moved the selection meanwhile
    show.S.EditorMode = CueEditorMode::EditSelected;

    const CueEditOutcome out = applyCueEdit(edit, show.S, show.file, show.op);
    ASSERT_EQ(out.result, CueEditResult::Written);
    EXPECT_EQ(out.row, c.writtenRow);
    EXPECT_EQ(show.numbers(), c.numbers);
    const CueRecord written = CueRecord::decode(show.recordBytes(c.writtenRow - 1));
    EXPECT_EQ(written.descriptionText(), "edited");
    EXPECT_EQ(uint8_t(written.levels[15]), 40) << "the levels handed back are stored";
    EXPECT_EQ(uint8_t(written.levels[16]), 0);
    // Where cue 500 sits afterwards. It is at index 5 when a sixth record went in at row 5 or
    // above. Otherwise it stays at index 4, as with Add, which appends after it.
    const int fifthNow = c.numbers.size() == 6 && c.writtenRow <= 5 ? 5 : 4;
    EXPECT_EQ(show.recordBytes(fifthNow), fifth) << "the cue selected at Save is untouched";
    EXPECT_TRUE(show.op.asked.empty());
    EXPECT_EQ(out.next.mode, CueEditorMode::EditSelected) << "a second Save overwrites the cue written";
    EXPECT_EQ(out.next.number, written.cueNumber);
    // Once the change is applied to the show's tables, the follow-up target resolves to the row
    // just written, so a second Save hits the same cue.
    show.follow(out.change);
    const CueEditTarget next = nextCueEditTarget(out, show.S.Cues);
    EXPECT_EQ(show.S.Cues.rowOf(next.cue), c.writtenRow);
  }
}

// The editor on row 3 holds cue 300. Once the first record is removed, that cue is on row 2 and
// the edit goes there by its number, leaving cue 200 on row 1 untouched.
TEST(CueEdit, AMovedCueIsFoundByItsNumber) {
  Show show{100, 200, 300};
  const CueEdit edit = show.editOf(3, CueEditorMode::EditSelected, "3", "found");
  show.write({200, 300});  // the first cue was deleted: cue 3 is on row 2 now
  const CueEditOutcome out = applyCueEdit(edit, show.S, show.file, show.op);
  ASSERT_EQ(out.result, CueEditResult::Written);
  EXPECT_EQ(out.row, 2);
  EXPECT_EQ(CueRecord::decode(show.recordBytes(1)).descriptionText(), "found");
  EXPECT_EQ(CueRecord::decode(show.recordBytes(0)).descriptionText(), "cue 200");
}

// The cue edited went away, or another show was opened, while the editor was open: nothing is
// written (no other cue takes the edit) and the operator is told why.
TEST(CueEdit, NothingIsWrittenOnceTheCueOrItsListHasGone) {
  struct Case {
    const char* what;
    std::function<void(Show&)> meanwhile;
    CueEditResult result;
    QString told;
  } cases[] = {
      {"cue deleted",
       [](Show& s) {
         s.write({100, 300});
       },
       CueEditResult::CueGone, "Cue 2 is no longer in the cue list. The edit was not saved."},
      {"all cues deleted", [](Show& s) { s.write({}); }, CueEditResult::CueGone,
       "Cue 2 is no longer in the cue list. The edit was not saved."},
      {"another show opened",
       [](Show& s) {
         // Pointing the console at another file name gives ListReplaced, even though the new list
         // has the same cue numbers.
         s.S.CueFileName = s.dir.filePath("other.lcue");
         s.write({100, 200, 300});
       },
       CueEditResult::ListReplaced,
       "Another cue list was opened while the cue was being edited. The edit was not saved."},
      {"the same show opened again with other cues",
       [](Show& s) {
         // Same file name with cue 200 replaced by 250: this counts as CueGone, not ListReplaced.
         s.write({100, 250, 300});
       },
       CueEditResult::CueGone, "Cue 2 is no longer in the cue list. The edit was not saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show show{100, 200, 300};
    const CueEdit edit = show.editOf(2, CueEditorMode::EditSelected, "2", "lost");
    c.meanwhile(show);
    // Snapshot taken after the change made meanwhile, so only bytes written by applyCueEdit would
    // differ.
    const QByteArray before = readBytes(show.path);
    const CueEditOutcome out = applyCueEdit(edit, show.S, show.file, show.op);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(readBytes(show.path), before);
    ASSERT_EQ(show.op.asked.size(), 1u);
    EXPECT_EQ(show.op.asked[0].title, "Could not Save");
    // The operator is told the cue's number as the editor shows it, so stored 200 appears as "Cue
    // 2".
    EXPECT_EQ(show.op.asked[0].text, c.told);
  }
  // An editor opened with no cue selected has nothing to overwrite.
  Show show{100, 200};
  const CueEdit edit = show.editOf(0, CueEditorMode::EditSelected, "1", "none");
  const QByteArray before = readBytes(show.path);
  EXPECT_EQ(applyCueEdit(edit, show.S, show.file, show.op).result, CueEditResult::CueGone);
  EXPECT_EQ(readBytes(show.path), before);
}

// SaveAs "3" while cue 300 exists asks "Same Cue Call number" once. No leaves the file byte for
// byte; Yes overwrites row 3 in place, so no record is added and the numbers stay 100, 200, 300.
TEST(CueEdit, SaveAsOverAnExistingNumberAsksFirst) {
  for (const DialogResult answer : {DialogResult::No, DialogResult::Yes}) {
    Show show{100, 200, 300};
    const CueEdit edit = show.editOf(1, CueEditorMode::SaveAs, "3", "copy");
    show.op.answers = {answer};
    const QByteArray before = readBytes(show.path);
    const CueEditOutcome out = applyCueEdit(edit, show.S, show.file, show.op);
    ASSERT_EQ(show.op.asked.size(), 1u);
    EXPECT_EQ(show.op.asked[0].title, "Same Cue Call number");
    EXPECT_EQ(show.numbers(), (std::vector<int>{100, 200, 300}));
    if (answer == DialogResult::No) {
      EXPECT_EQ(out.result, CueEditResult::Declined);
      EXPECT_EQ(readBytes(show.path), before);
    } else {
      EXPECT_EQ(out.result, CueEditResult::Written);
      EXPECT_EQ(CueRecord::decode(show.recordBytes(2)).descriptionText(), "copy");
    }
  }
}

// Row 2 is made the running cue. Inserting 1.5 after row 1 puts the new record on row 2, and after
// the tables are read again the running cue is row 3, still cue 200.
TEST(CueEdit, InsertsKeepTheRunningCueAndTheCueRecordedIntoWithScrollerChanges) {
  Show show{100, 200, 300};
  show.S.Rows = CuePlaybackRows(show.S.Rows.CurrentCue(), 2, show.S.Rows.LastSelectedRow());
  CueEdit edit = show.editOf(1, CueEditorMode::Insert, "1.5", "inserted");
  ASSERT_EQ(applyCueEdit(edit, show.S, show.file, show.op).result, CueEditResult::Written);
  show.read();
  EXPECT_EQ(show.S.Rows.RunningCue(), 3) << "the running cue moved down with its record";

  // With ScrollerChanged set and recordedRow 3, the insert lands on row 3, before the recorded cue
  // 300, instead of after row 1 where the editor was opened. The outcome reports an insert and the
  // flag is cleared.
  Show scrolled{100, 200, 300};
  scrolled.S.ScrollerChanged = true;
  edit = scrolled.editOf(1, CueEditorMode::Insert, "2.5", "before the recorded cue");
  edit.recordedRow = 3;
  const CueEditOutcome out = applyCueEdit(edit, scrolled.S, scrolled.file, scrolled.op);
  EXPECT_EQ(out.row, 3);
  EXPECT_TRUE(out.inserted);
  EXPECT_EQ(scrolled.numbers(), (std::vector<int>{100, 200, 250, 300}));
  EXPECT_FALSE(scrolled.S.ScrollerChanged);
}

// checkCueEdit returns the id of the field at fault and a message. A blank number counts as
// missing, and both missing cases name the description field. applyCueEdit with the same fields
// returns Invalid, writes nothing and asks nothing.
TEST(CueEdit, RefusedFieldsWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(CueEditorFields&)> type;
    QString field;
    QString text;
  } cases[] = {
      {"no description", [](CueEditorFields& f) { f.description.clear(); }, "cuedesc",
       "You need both a Cue Call and a Description."},
      {"no number", [](CueEditorFields& f) { f.number = " "; }, "cuedesc",
       "You need both a Cue Call and a Description."},
      {"bad fade", [](CueEditorFields& f) { f.fade = "1..2"; }, "cuetime", "\"1..2\" is not a number."},
      {"OSC without a slash",
       [](CueEditorFields& f) {
         f.kind = kCueOscCommand;
         f.command = "go";
       },
       "osccmd", "OSC commands must start with a \"/\"."},
      {"companion without play",
       [](CueEditorFields& f) {
         f.kind = kCueCompanionMessage;
         f.command = "stop";
       },
       "osccmd", "The only command is \"play #\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show show{100, 200};
    CueEdit edit = show.editOf(1, CueEditorMode::EditSelected, "1", "typed");
    c.type(edit.fields);
    const CueEditCheck check = checkCueEdit(edit.fields, show.S);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.field, c.field);
    EXPECT_EQ(check.text, c.text);
    const QByteArray before = readBytes(show.path);
    EXPECT_EQ(applyCueEdit(edit, show.S, show.file, show.op).result, CueEditResult::Invalid);
    EXPECT_EQ(readBytes(show.path), before);
    EXPECT_TRUE(show.op.asked.empty());
  }
}

// checkCueEdit stores the OSC address and port in the console state even when the command fails
// its check. When a numeric field is bad they are not stored, so the second address is dropped.
TEST(CueEdit, AnOscCuesDestinationIsKeptEvenWhenItsCommandIsRefused) {
  ConsoleState S;
  CueEditorFields f;
  f.number = "1";
  f.description = "osc";
  f.kind = kCueOscCommand;
  f.command = "no slash";
  f.address = "10.0.0.9";
  f.port = "9000";
  EXPECT_FALSE(checkCueEdit(f, S).ok);
  EXPECT_EQ(S.OSCHost, "10.0.0.9");
  EXPECT_EQ(S.OSCSend, "9000");
  f.fade = "x";
  f.address = "10.0.0.10";
  EXPECT_FALSE(checkCueEdit(f, S).ok);
  EXPECT_EQ(S.OSCHost, "10.0.0.9") << "not while a number is bad";
}

}  // namespace
