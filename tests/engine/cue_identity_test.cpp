// Every edit of the cue list keeps each cue's identity: whoever remembers a cue (the selection, the
// cue that ran, the cue the unrecorded changes belong to, the cue editor, a marked range) still
// names that cue afterwards, also where other cues share its number.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "console/engine/bulk_channel_change.h"
#include "console/engine/cue_edit.h"
#include "console/engine/cue_file_restructure.h"
#include "console/engine/recorded_cue.h"
#include "console/engine/show_files.h"
#include "tests/engine/open_cue_show.h"

namespace cue_identity {

using namespace cue_test;

// A show whose cue "b1" (row 2) shares its number with "b3" (row 3), as a single paste leaves it.
struct Show : OpenCueShow {
  Show() : OpenCueShow({cue(100, "a"), cue(300, "b1"), cue(300, "b3"), cue(400, "d"), cue(500, "e")}) {}
  // An editor's Save of `mode`, opened on the selected cue.
  CueEditOutcome save(CueEditorMode mode, const QString& number, int listRow) {
    CueEdit edit;
    edit.target = captureCueEditTarget(S, mode, listRow);
    edit.fields.number = number;
    edit.fields.description = "new";
    edit.fields.fade = "2";
    edit.levels = QByteArray(16, char(10));
    return applyCueEdit(edit, S, file, op);
  }
};

// What one edit does to the file, and what it says it wrote.
using Edit = std::function<CueFileChange(Show&)>;

TEST(CueIdentity, EveryEditKeepsEveryHolderOnItsCue) {
  struct Case {
    const char* what;
    Edit edit;
    bool b1Gone = false;  // the edit removed the remembered cue itself
    bool reread = false;  // the file is read again (the console did not change it itself)
  } cases[] = {
      {"record into it",
       [](Show& s) {
         CueRecord r = s.file.readRecord(1);
         r.levels[0] = char(200);
         storeRecordedCue(s.S, s.file, 2, r, true);
         return CueFileChange{};
       }},
      {"add a cue at the end", [](Show& s) { return s.save(CueEditorMode::Add, "6", 5).change; }},
      {"insert before it", [](Show& s) { return s.save(CueEditorMode::Insert, "0.5", 0).change; }},
      {"save as a new cue before it", [](Show& s) { return s.save(CueEditorMode::SaveAs, "2", 2).change; }},
      {"save as over another cue's number",
       [](Show& s) {
         s.op.answers = {DialogResult::Yes};
         return s.save(CueEditorMode::SaveAs, "4", 2).change;
       }},
      {"paste a copy of it above it",
       [](Show& s) {
         CueRecord copy = s.file.readRecord(1);
         copy.cueNumber = 300;
         copy.setDescriptionText("copy");
         return insertCueRecords(s.file, 1, {copy}).change;
       }},
      {"paste a range after it",
       [](Show& s) {
         return insertCueRecords(s.file, 2, {cue(300, "p1"), cue(300, "p2")}).change;
       }},
      {"delete the cue above it", [](Show& s) { return deleteCueRecords(s.file, 0, 1).change; }},
      {"cut its twin", [](Show& s) { return deleteCueRecords(s.file, 2, 1).change; }},
      {"delete a range holding it", [](Show& s) { return deleteCueRecords(s.file, 0, 2).change; }, true},
      {"move it down past its twin", [](Show& s) { return swapCueRecords(s.file, 1, 2).change; }},
      {"move its twin up past it", [](Show& s) { return swapCueRecords(s.file, 2, 1).change; }},
      {"renumber the cues",
       [](Show& s) {
         EXPECT_TRUE(renumberCues(s.file, 5));
         CueFileChange renumbered;
         renumbered.renumberedBy = 5;
         return renumbered;
       }},
      {"bulk change of a channel in its number",
       [](Show& s) {
         BulkChangeRequest q;
         q.mode = BulkMode::AddTo;
         q.channel = "3";
         q.newLevel = "50";
         q.cues = "3";
         const BulkOutcome out = applyBulkChange(s.file, s.S, q);
         EXPECT_EQ(out.status, BulkStatus::Done);
         return out.change;
       }},
      {"the editor's save of another cue",
       [](Show& s) {
         const CuePlaybackRows kept = s.S.Rows;
         s.S.Rows.setCurrent(3);
         const CueFileChange written = s.save(CueEditorMode::EditSelected, "3", 3).change;
         s.S.Rows = kept;
         return written;
       }},
      {"a backup read again", [](Show&) { return CueFileChange{}; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show show;
    ConsoleState& S = show.S;
    ASSERT_EQ(S.Cues.description(2), "b1");
    // Every holder names "b1": selected, run, selected before (the unrecorded changes' cue), the
    // editor opened on it, a range from it.
    S.Rows = CuePlaybackRows(2, 2, 2);
    S.Unrecorded.changed(S.Cues, S.Rows);  // a level changed live in it
    const CueEditTarget editing = captureCueEditTarget(S, CueEditorMode::EditSelected, 2);
    // A Shift range from "b1" to the last cue, "e".
    const CueId rangeFirst = S.Cues.idOf(2);
    const CueId rangeEnd = S.Cues.idOf(5);

    const CueFileChange change = c.edit(show);
    if (c.reread)
      show.read(change.moved);
    else
      show.follow(change);

    const int editorRow = int(editedCueIndex(editing, S, show.file.count())) + 1;
    const struct {
      const char* holder;
      int row;
    } held[] = {
        {"CurrentCue", S.Rows.CurrentCue()},
        {"RunningCue", S.Rows.RunningCue()},
        {"LastSelectedRow (the unrecorded changes' cue)", S.Rows.LastSelectedRow()},
        {"the cue editor's target", editorRow},
        {"the unrecorded changes' cue", S.Unrecorded.row(S.Cues)},
        {"the marked range's start", S.Cues.rowOf(rangeFirst)},
    };
    for (const auto& h : held) {
      SCOPED_TRACE(h.holder);
      if (c.b1Gone) continue;
      EXPECT_EQ(S.Cues.description(h.row).toStdString(), "b1") << "row " << h.row;
    }
    EXPECT_EQ(S.Cues.description(S.Cues.rowOf(rangeEnd)).toStdString(), "e") << "the marked range's end";
    if (c.b1Gone) {
      EXPECT_EQ(S.Rows.LastSelectedRow(), 0) << "no other cue takes the unrecorded changes";
      EXPECT_EQ(S.Unrecorded.row(S.Cues), 0) << "no other cue takes the unrecorded changes";
      EXPECT_EQ(editorRow, 0) << "no other cue takes the editor's Save";
      EXPECT_EQ(S.Cues.rowOf(rangeFirst), 0);
    }
  }
}

// A file the console did not write itself is read by cue numbers; of several cues of one number
// the one nearest the row the cue held is taken.
TEST(CueIdentity, AFileChangedOutsideIsFollowedByNumberNearestFirst) {
  Show show;
  show.S.Rows = CuePlaybackRows(4, 4, 4);  // cue 400 "d"
  const CueEditTarget editing = captureCueEditTarget(show.S, CueEditorMode::EditSelected, 4);
  show.file.close();
  writeCueFile(show.path,
               {cue(400, "x"), cue(100, "a"), cue(200, "b"), cue(300, "c"), cue(400, "d"), cue(500, "e")});
  ASSERT_TRUE(show.file.open(show.path));
  show.read(std::nullopt);
  EXPECT_EQ(show.S.Rows.CurrentCue(), 5);
  EXPECT_EQ(show.S.Rows.LastSelectedRow(), 5);
  EXPECT_EQ(editedCueIndex(editing, show.S, show.file.count()), 4);
}

// Another show read in the same tables: no cue of it is taken for a cue of the show before.
TEST(CueIdentity, AnotherShowsCuesAreNewCues) {
  Show show;
  const CueId b1 = show.S.Cues.idOf(2);
  const QString other = show.dir.filePath("other.lcue");
  writeCueFile(other, {cue(100, "a"), cue(300, "b1")});
  CurrentDirGuard guard;
  CueReadHost quiet;
  ScriptedOperator reading;
  readCueFile(other, show.file, show.S.Cues, show.S.Rows, CueReadSettings{}, quiet, reading,
              CueRowMap::same());
  EXPECT_EQ(show.S.Cues.rowOf(b1), 0);
  EXPECT_NE(show.S.Cues.idOf(1), 0u);
  EXPECT_NE(show.S.Cues.idOf(1), show.S.Cues.idOf(2));
}

TEST(CueIdentity, RowMapsSayWhereEachCueCameFrom) {
  struct Case {
    const char* what;
    CueRowMap map;
    std::vector<int> before;  // rowBefore of rows 1..n
  } cases[] = {
      {"same", CueRowMap::same(), {1, 2, 3, 4}},
      {"two inserted at 2", CueRowMap::inserted(2, 2), {1, 0, 0, 2}},
      {"two deleted from 2", CueRowMap::deleted(2, 2), {1, 4, 5, 6}},
      {"2 and 3 swapped", CueRowMap::swapped(2, 3), {1, 3, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> got;
    for (int r = 1; r <= int(c.before.size()); ++r) got.push_back(c.map.rowBefore(r));
    EXPECT_EQ(got, c.before);
  }
}

}  // namespace cue_identity
