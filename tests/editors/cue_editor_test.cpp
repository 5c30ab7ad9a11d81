/*
 * Drives the cue editor dialog (TEditCue) against a FakeMainWindow whose cue file is built from
 * numbered records, while a DialogRecorder answers every message box with answers queued
 * beforehand. The Editor helper builds that pair from a list of cue numbers in hundredths and
 * opens the dialog by caption. Each test then types into the dialog's fields and calls its save,
 * exit, move, type or colour handlers. Results are read back from the file with numbersIn,
 * recordIn and readBytes, and from the main window's tables, rows and flags.
 */
#include "console/editors/cue_editor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "console/engine/loop_file_list.h"
#include "tests/editors/editor_test_support.h"

namespace {

using namespace editor_test;

// Each number is a cue call in hundredths (100 shows as "1", 250 as "2.5"), described as "cue "
// plus the raw number. For example, 100 gives "cue 100", the name the scene request at the end
// expects.
std::vector<CueRecord> cuesNumbered(std::initializer_list<int> numbers) {
  std::vector<CueRecord> cues;
  for (int n : numbers) cues.push_back(levelCue(n, "cue " + QString::number(n), 10));
  return cues;
}

// Members are built in declaration order, so main, with its cue file, exists before edit takes it
// by reference. The recorder sits in between and lives as long as the dialog.
struct Editor {
  FakeMainWindow main;
  DialogRecorder dialogs;
  TEditCue edit{main};

  // Editor e{} passes an empty list, so the main window starts on a cue file with no records.
  explicit Editor(std::initializer_list<int> numbers) : main(cuesNumbered(numbers)) {}

  // Opens the dialog the way the main window's openers do; "Edit Light Cue" is the caption of a
  // dialog that was never opened before (it edits the selected cue).
  void open(const QString& caption, int mode) {
    // Hiding first means every open starts from a hidden dialog, whatever an earlier open in the
    // same test left showing.
    edit.hide();
    // This caption skips openAs: only the mode is set and show() fills the dialog, so the title
    // and EditorMode checks below do not apply to it.
    if (caption == "Edit Light Cue") {
      edit.EditCueMode = mode;
      edit.show();
      return;
    }
    // The caption's first word picks the mode ("Inserting a New Cue" counts as Insert). Any other
    // caption, such as "Edit existing Cue", edits the selected cue.
    const CueEditorMode editorMode = caption.startsWith("Add")      ? CueEditorMode::Add
                                     : caption.startsWith("Save")   ? CueEditorMode::SaveAs
                                     : caption.startsWith("Insert") ? CueEditorMode::Insert
                                                                    : CueEditorMode::EditSelected;
    edit.openAs(editorMode, QString());
    // These asserts end only this helper, not the calling test. They check that openAs set the
    // caption, the dialog mode and the main window's EditorMode to agree.
    ASSERT_EQ(edit.windowTitle(), caption);
    ASSERT_EQ(edit.EditCueMode, mode);
    ASSERT_EQ(main.S.EditorMode, editorMode);
  }
  // Sets the texts directly rather than through key events; the test near the end types keys
  // instead to see what the fields accept.
  void typeNew(const QString& number, const QString& description) {
    edit.cuenum->setText(number);
    edit.cuedesc->setText(description);
  }
};

// Three cues (100, 200, 300) and a typed number in whole cues. Editing row 2 as "2.2" rewrites
// index 1 as 220. Saving as "0.5" gives 50, which sorts to index 0. Saving as "25" gives 2500,
// which lands last at index 3. Adding "4" appends 400 at index 3.
TEST(CueEditor, EachCaptionWritesAtItsPlace) {
  struct Case {
    const char* caption;
    int mode;
    int selected;
    QString number;
    std::vector<int> numbers;
    // A zero-based record index in the file; rows in the main window count from 1, hence written +
    // 1 below.
    int written;  // index of the new record
  } cases[] = {
      {"Edit existing Cue", TEditCue::EditSelected, 2, "2.2", {100, 220, 300}, 1},
      {"Edit Light Cue", TEditCue::EditSelected, 3, "3", {100, 200, 300}, 2},
      {"Add a New Cue", TEditCue::NewCue, 1, "4", {100, 200, 300, 400}, 3},
      {"Save Cue as ...", TEditCue::SaveSelectedAs, 1, "1.5", {100, 150, 200, 300}, 1},
      {"Save Cue as ...", TEditCue::SaveSelectedAs, 1, "0.5", {50, 100, 200, 300}, 0},
      {"Save Cue as ...", TEditCue::SaveSelectedAs, 1, "25", {100, 200, 300, 2500}, 3},
  };
  // A fresh Editor per case, so no file, selection or backup count carries over from the case
  // before.
  for (const Case& c : cases) {
    Editor e{100, 200, 300};
    e.main.select(c.selected);
    e.main.edits[1] = "50";
    e.open(c.caption, c.mode);
    e.typeNew(c.number, "written");
    // editsaveClick answers true only when the record was written; refused saves elsewhere return
    // false.
    ASSERT_TRUE(e.edit.editsaveClick()) << c.caption;
    EXPECT_EQ(numbersIn(e.main.path), c.numbers) << c.caption << " " << c.number.toStdString();
    const CueRecord r = recordIn(e.main.path, c.written);
    EXPECT_EQ(r.descriptionText(), "written") << c.caption;
    EXPECT_EQ(uint8_t(r.levels[0]), 127) << "the grid's levels are the cue's levels";
    // CueCount matching the file shows the tables were read again after the write, not patched.
    EXPECT_EQ(e.main.S.Cues.CueCount, int(c.numbers.size())) << "tables read again";
    EXPECT_EQ(e.main.S.Rows.CurrentCue(), c.written + 1) << "the saved cue is selected";
    EXPECT_FALSE(e.edit.isVisible());
    // One backup per save: the count starts at zero with each fresh Editor.
    EXPECT_EQ(e.main.backups, 1);
    // After a save the dialog is retitled as an edit, so pressing Save again rewrites the same
    // record instead of adding another.
    EXPECT_TRUE(e.edit.windowTitle().startsWith("Edit")) << "a second Save overwrites the cue just written";
  }
}

// The operator (or a command) selects and plays other cues while the dialog is open: Save still
// writes where the dialog was opened, and every other record keeps its bytes.
TEST(CueEditor, SaveWritesWhereTheDialogWasOpenedWhateverIsSelectedByThen) {
  // With insertAfter 0, "2.5" lands at index 2, behind the selected cue 200. With 1, "1.5" lands
  // at index 1, ahead of it. Editing rewrites index 1 in place, and adding appends 600 at index 5.
  struct Case {
    const char* caption;
    int mode;
    int insertAfter;
    QString number;
    int written;  // index of the record written
    std::vector<int> numbers;
  } cases[] = {
      {"Edit existing Cue", TEditCue::EditSelected, 0, "2", 1, {100, 200, 300, 400, 500}},
      {"Inserting a New Cue", TEditCue::NewCue, 0, "2.5", 2, {100, 200, 250, 300, 400, 500}},
      {"Inserting a New Cue", TEditCue::NewCue, 1, "1.5", 1, {100, 150, 200, 300, 400, 500}},
      {"Add a New Cue", TEditCue::NewCue, 0, "6", 5, {100, 200, 300, 400, 500, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Editor e{100, 200, 300, 400, 500};
    e.main.select(2);
    e.edit.InsertAfter = c.insertAfter;
    e.open(c.caption, c.mode);
    // Keeps the bytes of the fifth record (index 4, cue 500) before the selection moves onto it at
    // the next step.
    const QByteArray fifth = readBytes(e.main.path).mid(4 * kCueRecordSize, kCueRecordSize);
    // Selecting row 5 stands for the operator or a command moving on while the dialog stays open.
    e.main.select(5);
    e.typeNew(c.number, "saved");
    ASSERT_TRUE(e.edit.editsaveClick());
    EXPECT_EQ(numbersIn(e.main.path), c.numbers);
    EXPECT_EQ(recordIn(e.main.path, c.written).descriptionText(), "saved");
    // Inserting at or before index 4 pushes cue 500 to index 5. Editing, or appending at index 5,
    // leaves it at index 4. For example, "2.5" written at index 2 gives fifthNow 5, while Add
    // writing index 5 gives 4.
    const int fifthNow = c.written <= 4 && c.mode == TEditCue::NewCue ? 5 : 4;
    EXPECT_EQ(readBytes(e.main.path).mid(fifthNow * kCueRecordSize, kCueRecordSize), fifth)
        << "the cue selected meanwhile is untouched";
    // The selection follows the record just saved, not row 5 chosen meanwhile.
    EXPECT_EQ(e.main.S.Rows.CurrentCue(), c.written + 1) << "the saved cue is selected";
    // A second Save writes the same cue again, wherever the selection went.
    e.main.select(1);
    e.edit.cuedesc->setText("again");
    ASSERT_TRUE(e.edit.editsaveClick());
    EXPECT_EQ(recordIn(e.main.path, c.written).descriptionText(), "again");
    EXPECT_EQ(numbersIn(e.main.path), c.numbers);
  }
}

// First block: row 3 (cue 300) is opened and the file is rewritten as 200, 300, so cue 300 is now
// at index 1. The save finds it there by its number and leaves cue 200's description alone.
TEST(CueEditor, AnEditedCueIsFoundByItsNumberAndNothingIsWrittenOnceItHasGone) {
  {
    Editor e{100, 200, 300};
    e.main.select(3);
    e.open("Edit existing Cue", TEditCue::EditSelected);
    // The first cue goes away meanwhile: cue 3 is now on row 2.
    e.main.file.close();
    writeCueFile(e.main.path, cuesNumbered({200, 300}));
    ASSERT_TRUE(e.main.file.open(e.main.path));
    // Reloads the tables from the file changed outside the console, as the console would on
    // noticing the change.
    e.main.read(std::nullopt);  // changed outside the console
    e.main.select(1);
    e.edit.cuedesc->setText("found");
    ASSERT_TRUE(e.edit.editsaveClick());
    EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{200, 300}));
    EXPECT_EQ(recordIn(e.main.path, 1).descriptionText(), "found");
    EXPECT_EQ(recordIn(e.main.path, 0).descriptionText(), "cue 200");
  }
  {
    // Second block: the cue being edited (200) is removed from the file, so no record has its
    // number. The save returns false, leaves every byte as it was, and shows one Ok message naming
    // the cue as "Cue 2".
    Editor e{100, 200, 300};
    e.main.select(2);
    e.open("Edit existing Cue", TEditCue::EditSelected);
    e.main.file.close();
    writeCueFile(e.main.path, cuesNumbered({100, 300}));
    ASSERT_TRUE(e.main.file.open(e.main.path));
    e.main.read(std::nullopt);  // changed outside the console
    const QByteArray before = readBytes(e.main.path);
    e.edit.cuedesc->setText("lost");
    // Answers are queued before the call that shows the dialog; the recorder replies with them in
    // turn.
    e.dialogs.answers = {DialogResult::Ok};
    EXPECT_FALSE(e.edit.editsaveClick());
    EXPECT_EQ(readBytes(e.main.path), before) << "no other cue takes its place";
    ASSERT_EQ(e.dialogs.shown.size(), 1u);
    EXPECT_EQ(e.dialogs.shown[0].text, "Cue 2 is no longer in the cue list. The edit was not saved.");
  }
}

// Cue 200 (index 1) is a file cue with key 4, and cue 300 has key 5. The selection moves to row 3
// after the dialog opens. The change to Normal DMX touches neither the table nor the file until
// Save. Save then clears only index 1's key.
TEST(CueEditor, ChoosingNormalDmxClearsTheFileKeyOfTheCueBeingEditedWhenSaved) {
  std::vector<CueRecord> cues = cuesNumbered({100, 200, 300});
  cues[1].cueKind = kCueIsAFile;
  cues[1].loopFileKey = 4;
  cues[2].loopFileKey = 5;
  FakeMainWindow main(cues);
  TEditCue edit(main);
  main.select(2);
  edit.openAs(CueEditorMode::EditSelected, QString());
  main.select(3);
  const QByteArray before = readBytes(main.path);
  edit.CueType->setCurrentIndex(kCueNormalDmx);
  edit.CueTypeCloseUp(kCueNormalDmx);
  // CueTable columns are indexed by row from 1, so [2] is the record at index 1 and [3] the one at
  // index 2.
  EXPECT_EQ(main.S.Cues.CueTable[CueColumn::LoopFileKey][2], 4) << "the tables wait for Save";
  EXPECT_EQ(readBytes(main.path), before);
  ASSERT_TRUE(edit.editsaveClick());
  EXPECT_EQ(recordIn(main.path, 1).loopFileKey, 0);
  EXPECT_EQ(recordIn(main.path, 2).loopFileKey, 5);
  EXPECT_EQ(main.S.Cues.CueTable[CueColumn::LoopFileKey][2], 0);
  EXPECT_EQ(main.S.Cues.CueTable[CueColumn::LoopFileKey][3], 5);
}

// The type is changed to Normal DMX, then Exit is answered No: the dialog closes and both the key
// column and the file stay as they were.
TEST(CueEditor, LeavingWithoutSavingKeepsAFileCue) {
  std::vector<CueRecord> cues = cuesNumbered({100, 200});
  cues[0].cueKind = kCueIsAFile;
  cues[0].loopFileKey = 2;
  FakeMainWindow main(cues);
  DialogRecorder dialogs;
  TEditCue edit(main);
  main.select(1);
  edit.openAs(CueEditorMode::EditSelected, QString());
  const QByteArray before = readBytes(main.path);
  const std::vector<int32_t> keys = main.S.Cues.CueTable[CueColumn::LoopFileKey];
  edit.CueType->setCurrentIndex(kCueNormalDmx);
  edit.CueTypeCloseUp(kCueNormalDmx);
  dialogs.answer(DialogResult::No);
  edit.editexitClick();
  EXPECT_FALSE(edit.isVisible());
  EXPECT_EQ(main.S.Cues.CueTable[CueColumn::LoopFileKey], keys);
  EXPECT_EQ(readBytes(main.path), before);
}

// "1.15" becomes 115 hundredths, equal to the existing cue 115, so Save As asks before
// overwriting. No returns false with the file untouched; Yes rewrites index 1 without adding a
// record.
TEST(CueEditor, SaveAsComparesTheTypedNumberInHundredths) {
  Editor e{100, 115, 200};
  e.main.select(1);
  e.open("Save Cue as ...", TEditCue::SaveSelectedAs);
  e.typeNew("1.15", "again");
  e.dialogs.answer(DialogResult::No);
  const QByteArray before = readBytes(e.main.path);
  EXPECT_FALSE(e.edit.editsaveClick());
  ASSERT_EQ(e.dialogs.shown.size(), 1u);
  EXPECT_EQ(e.dialogs.shown[0].title, "Same Cue Call number");
  EXPECT_EQ(e.dialogs.shown[0].text, "Cue Call number 1.15 already exists.\n\rDo you want to overwrite it?");
  EXPECT_EQ(readBytes(e.main.path), before) << "No leaves the file untouched";

  // The dialog is opened again through the helper, which hides it first, so the second attempt
  // starts the same way as the first.
  e.open("Save Cue as ...", TEditCue::SaveSelectedAs);
  e.typeNew("1.15", "again");
  e.dialogs.answer(DialogResult::Yes);
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{100, 115, 200}));
  EXPECT_EQ(recordIn(e.main.path, 1).descriptionText(), "again");
}

// With no records at all, Save As has nothing to sort against and appends 100 as the only record.
TEST(CueEditor, SaveAsIntoAnEmptyFileAppends) {
  Editor e{};
  e.open("Save Cue as ...", TEditCue::SaveSelectedAs);
  e.typeNew("1", "first");
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{100}));
}

// Four cues with row 3 selected. With insertAfter 1 the new cue goes to index 2 (row 3), so a
// running row 3 moves to 4 while a running row 2 stays. With insertAfter 0 it goes to index 3 (row
// 4), so running row 3 stays and running row 4 moves to 5.
TEST(CueEditor, InsertBeforeAndAfterMoveTheRunningCue) {
  struct Case {
    int insertAfter;
    int running;
    int writtenAt;
    int runningAfter;
  } cases[] = {
      {1, 3, 2, 4},
      {1, 2, 2, 2},
      {0, 3, 3, 3},
      {0, 4, 3, 5},
  };
  for (const Case& c : cases) {
    Editor e{100, 200, 300, 400};
    e.main.select(3);
    // Keeps the current and last-selected rows and only sets which row is running.
    e.main.S.Rows = CuePlaybackRows(e.main.S.Rows.CurrentCue(), c.running, e.main.S.Rows.LastSelectedRow());
    e.edit.InsertAfter = c.insertAfter;
    e.open("Inserting a New Cue", TEditCue::NewCue);
    e.typeNew(c.insertAfter ? "2.5" : "3.5", "inserted");
    ASSERT_TRUE(e.edit.editsaveClick());
    EXPECT_EQ(recordIn(e.main.path, c.writtenAt).descriptionText(), "inserted") << c.insertAfter;
    EXPECT_EQ(e.main.S.Rows.RunningCue(), c.runningAfter) << c.insertAfter << " running " << c.running;
    EXPECT_EQ(e.main.S.Cues.CueCount, 5);
  }
}

// With scroller changes pending and RecordedCue 3, the insertion lands at index 2, ahead of the
// cue on row 3, although row 1 is selected. The pending flag is cleared by the save.
TEST(CueEditor, InsertWithPendingScrollerChangesGoesBeforeTheRecordedCue) {
  Editor e{100, 200, 300, 400};
  e.main.select(1);
  e.main.S.ScrollerChanged = true;
  e.edit.RecordedCue = 3;
  e.open("Inserting a New Cue", TEditCue::NewCue);
  e.typeNew("2.5", "scrollers");
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(recordIn(e.main.path, 2).descriptionText(), "scrollers");
  EXPECT_FALSE(e.main.S.ScrollerChanged);
}

// The lock stored on the first record survives a save that rewrites that record's description.
TEST(CueEditor, EditingTheFirstCueOfALockedShowKeepsTheLock) {
  std::vector<CueRecord> cues = cuesNumbered({100, 200});
  cues[0].lock = 1;
  FakeMainWindow main(cues);
  TEditCue edit(main);
  main.select(1);
  edit.openAs(CueEditorMode::EditSelected, QString());
  edit.cuedesc->setText("renamed");
  ASSERT_TRUE(edit.editsaveClick());
  EXPECT_EQ(recordIn(main.path, 0).lock, 1);
  EXPECT_EQ(recordIn(main.path, 0).descriptionText(), "renamed");
}

// Each case leaves one field invalid after a valid number and description are typed. The save must
// refuse with a single Retry message and write nothing. It must also keep the dialog open with its
// typed command, fade and "Add" caption.
TEST(CueEditor, RefusedSavesKeepTheDialogAndTheFile) {
  struct Case {
    const char* what;
    std::function<void(TEditCue&)> type;
    const char* title;
    const char* text;
  } cases[] = {
      {"no description", [](TEditCue& d) { d.cuedesc->clear(); }, "Could not Save",
       "You need both a Cue Call and a Description."},
      {"osc without slash",
       [](TEditCue& d) {
         d.CueType->setCurrentIndex(kCueOscCommand);
         d.osccmd->setText("cue/1");
         d.oscaddr->setText("127.0.0.1");
         d.oscportnum->setText("9000");
       },
       "Check Command syntax", "OSC commands must start with a \"/\"."},
      {"companion command",
       [](TEditCue& d) {
         d.CueType->setCurrentIndex(kCueCompanionMessage);
         d.osccmd->setText("stop 3");
       },
       "Check Command syntax", "The only command is \"play #\"."},
      {"two decimal points", [](TEditCue& d) { d.cuetime->setText("1.2.3"); }, "Could not Save",
       "\"1.2.3\" is not a number."},
      {"empty time code", [](TEditCue& d) { d.Timepick->setChecked(true); }, "Could not Save",
       "\"  :  :  :  \" is not a number."},
  };
  // The empty time-code case shows the time field's blank text "  :  :  :  " quoted back as not a
  // number.
  for (const Case& c : cases) {
    Editor e{100, 200};
    e.main.select(1);
    e.open("Add a New Cue", TEditCue::NewCue);
    e.typeNew("3", "typed");
    c.type(e.edit);
    // A snapshot of the typed fields, to show a refusal does not reset them.
    const CueEditorFields typed = e.edit.fields();
    const QByteArray before = readBytes(e.main.path);
    e.dialogs.answer(DialogResult::Retry);
    EXPECT_FALSE(e.edit.editsaveClick()) << c.what;
    ASSERT_EQ(e.dialogs.shown.size(), 1u) << c.what;
    EXPECT_EQ(e.dialogs.shown[0].title, c.title) << c.what;
    EXPECT_EQ(e.dialogs.shown[0].text, c.text) << c.what;
    EXPECT_EQ(e.dialogs.shown[0].buttons, DialogButtons::Retry) << c.what;
    EXPECT_EQ(readBytes(e.main.path), before) << c.what;
    EXPECT_TRUE(e.edit.isVisible()) << c.what;
    EXPECT_EQ(e.edit.fields().command, typed.command) << c.what;
    EXPECT_EQ(e.edit.fields().fade, typed.fade) << c.what;
    EXPECT_EQ(e.edit.windowTitle(), "Add a New Cue") << c.what;
  }
}

// A new cue offers the main window's last OSC address and port. A command without "/" is refused,
// yet the typed address and port are already stored in the main window. The corrected command then
// saves with them.
TEST(CueEditor, RefusedOscCommandStillRemembersAddressAndPort) {
  Editor e{100};
  e.main.select(1);
  e.open("Add a New Cue", TEditCue::NewCue);
  EXPECT_EQ(e.edit.oscaddr->text(), "127.0.0.1") << "a new cue offers the last address";
  EXPECT_EQ(e.edit.oscportnum->text(), "5555");
  e.typeNew("2", "osc");
  e.edit.CueType->setCurrentIndex(kCueOscCommand);
  e.edit.osccmd->setText("go");
  e.edit.oscaddr->setText("127.0.0.2");
  e.edit.oscportnum->setText("9000");
  e.dialogs.answer(DialogResult::Retry);
  EXPECT_FALSE(e.edit.editsaveClick());
  EXPECT_EQ(e.main.S.OSCHost, "127.0.0.2");
  EXPECT_EQ(e.main.S.OSCSend, "9000");
  e.edit.osccmd->setText("/go/1");
  ASSERT_TRUE(e.edit.editsaveClick());
  const CueRecord r = recordIn(e.main.path, 1);
  EXPECT_EQ(r.cueKind, kCueOscCommand);
  EXPECT_EQ(r.messageTextString(), "/go/1");
  EXPECT_EQ(r.hostString(), "127.0.0.2");
  EXPECT_EQ(r.port, 9000);
}

// Times are stored in tenths of a second: 30 shows as "3", 55 as "5.5" and 25 as "2.5". Cue and
// loop numbers are in hundredths: 250 shows as "2.5" and 150 as "1.5". The time code 93829 shows
// as 1:2:33:4, which fits 3753 s × 25 + 4. The test further on fits too: 60 s × 25 + 10 = 1510.
TEST(CueEditor, FillsFromTheSelectedCue) {
  std::vector<CueRecord> cues = cuesNumbered({100, 250});
  CueRecord& c = cues[1];
  c.setDescriptionText("  Follow me");
  c.timingMode = 1;
  c.fadeUpTime = 30;
  c.fadeDownTime = 55;
  c.upDelay = 10;
  c.downDelay = 5;
  c.startMode = 2;
  c.timeCode = 93829;
  c.advanceAfter = 1;
  c.advanceDelay = 25;
  c.loopTarget = 150;
  c.loopCount = 3;
  c.cueKind = kCueOscCommand;
  c.setMessageTextString("/cue/7/go");
  c.setHostString("127.0.0.9");
  c.port = 7000;
  c.textColour = 0x0000FF;
  FakeMainWindow main(cues);
  TEditCue edit(main);
  main.select(2);
  edit.openAs(CueEditorMode::EditSelected, QString());
  // timingMode 1 checks the split-fade box; startMode 2 picks the time-code start and enables its
  // field; advanceAfter 1 checks endwait.
  EXPECT_EQ(edit.cuenum->text(), "2.5");
  EXPECT_EQ(edit.cuedesc->text(), "  Follow me");
  EXPECT_TRUE(edit.splitfade->isChecked());
  EXPECT_FALSE(edit.singlefade->isChecked());
  EXPECT_EQ(edit.sbfadetime->text(), "3");
  EXPECT_EQ(edit.sdfadetime->text(), "5.5");
  EXPECT_EQ(edit.sbwaittime->text(), "1");
  EXPECT_EQ(edit.sdwaittime->text(), "0.5");
  EXPECT_TRUE(edit.cuetime->text().isEmpty() || edit.cuetime->text() == "0");
  EXPECT_TRUE(edit.Timepick->isChecked());
  EXPECT_TRUE(edit.Timetime->isEnabled());
  EXPECT_EQ(edit.Timetime->text(), "1:2:33:4");
  EXPECT_TRUE(edit.endwait->isChecked());
  EXPECT_EQ(edit.advdelay->text(), "2.5");
  EXPECT_EQ(edit.loopcue->text(), "1.5");
  EXPECT_EQ(edit.loopcnt->text(), "3");
  EXPECT_EQ(edit.CueType->currentIndex(), kCueOscCommand);
  EXPECT_EQ(edit.osccmd->text(), "/cue/7/go");
  EXPECT_EQ(edit.oscaddr->text(), "127.0.0.9");
  EXPECT_EQ(edit.oscportnum->text(), "7000");
  EXPECT_TRUE(edit.oscsettings->isVisible());
  EXPECT_EQ(edit.CueColour, 0x0000FF);
  // Filling the dialog from a cue does not itself count as an edit.
  EXPECT_FALSE(edit.CueEdited);

  // Saved again unchanged, the cue keeps its values (the loop target keeps its hundredths).
  ASSERT_TRUE(edit.editsaveClick());
  // The record is read back at index 1 after an unchanged save; only the start mode differs from
  // what was stored.
  const CueRecord r = recordIn(main.path, 1);
  EXPECT_EQ(r.loopTarget, 150);
  EXPECT_EQ(r.loopCount, 3);
  EXPECT_EQ(std::tie(r.fadeUpTime, r.fadeDownTime, r.upDelay, r.downDelay), std::make_tuple(30, 55, 10, 5));
  EXPECT_EQ(r.startMode, 1) << "a loop target forces a follow start";
  EXPECT_EQ(r.timeCode, 93829);
  EXPECT_EQ(r.advanceDelay, 25);
  EXPECT_EQ(r.textColour, 0x0000FF);
}

// Three cues cover the three start modes (0, 1, 2) and three cue kinds, each shown on its own row.
// Every visible label and button must be at least as wide as its minimumSizeHint and must end
// within the dialog's width. The lowest visible widget must reach the foot, less the bottom
// margin, two spacings and 2 px.
TEST(CueEditor, LaysOutWithoutCutCaptionsOrEmptyBands) {
  std::vector<CueRecord> cues = cuesNumbered({100, 200, 300});
  cues[1].cueKind = kCueOscCommand;
  cues[1].startMode = 1;
  cues[2].cueKind = kCueCompanionMessage;
  cues[2].startMode = 2;
  FakeMainWindow main(cues);
  TEditCue edit(main);
  edit.setWindowTitle("Edit existing Cue");
  edit.EditCueMode = TEditCue::EditSelected;
  // Indexed by start mode, so row r, whose cue has start mode r - 1, expects button r - 1 checked.
  QRadioButton* const modes[] = {edit.playpick, edit.autoplay, edit.Timepick};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    main.select(row);
    edit.hide();
    edit.show();
    // The start-mode buttons show the cue's mode.
    for (int m = 0; m < 3; ++m) EXPECT_EQ(modes[m]->isChecked(), m == row - 1) << m;
    int lowest = 0;
    for (QWidget* w : edit.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&edit)) continue;
      // Mapped into the dialog's coordinates, so nested widgets are measured against the dialog's
      // own width and height.
      const QRect r(w->mapTo(&edit, QPoint(0, 0)), w->size());
      lowest = std::max(lowest, r.bottom());
      if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                      : qobject_cast<QAbstractButton*>(w)->text();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << text.toStdString();
        EXPECT_LE(r.right(), edit.width()) << text.toStdString();
      }
    }
    int left, top, right, bottom;
    edit.layout()->getContentsMargins(&left, &top, &right, &bottom);
    EXPECT_GE(lowest, edit.height() - bottom - 2 * edit.layout()->spacing() - 2)
        << "no empty band at the foot";
  }
}

// Leftovers from an earlier use are planted first: a description, a loop key and the follow-spot
// flag. Add must reset them and take the fade time (4) from the main window, the green follow-spot
// colour, Normal DMX and a play start.
TEST(CueEditor, NewCueStartsFromTheDefaults) {
  Editor e{100};
  e.main.S.FadeTime = 4;
  e.edit.cuedesc->setText("left over");
  e.edit.EditLoopKey = 5;
  e.main.playbackRules.setFollowSpotCue(true);
  e.open("Add a New Cue", TEditCue::NewCue);
  EXPECT_TRUE(e.edit.cuedesc->text().isEmpty());
  EXPECT_EQ(e.edit.cuetime->text(), "4");
  EXPECT_EQ(e.edit.EditLoopKey, 0);
  EXPECT_FALSE(e.main.playbackRules.followSpotCue());
  EXPECT_EQ(e.edit.FollowSpotColor, 0x00FF00);
  EXPECT_EQ(e.edit.CueType->currentIndex(), kCueNormalDmx);
  EXPECT_TRUE(e.edit.playpick->isChecked());
  EXPECT_FALSE(e.edit.Timetime->isEnabled());
  EXPECT_FALSE(e.edit.oscsettings->isVisible());
}

// "00:01:00:10" is stored as 1510 with start mode 2, and the same value arms the main window's
// time-code trigger.
TEST(CueEditor, TimeCodeStartArmsTheTrigger) {
  Editor e{100};
  e.open("Add a New Cue", TEditCue::NewCue);
  e.typeNew("2", "at time");
  e.edit.Timepick->setChecked(true);
  e.edit.Timetime->setText("00:01:00:10");
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(recordIn(e.main.path, 1).timeCode, 1510);
  EXPECT_EQ(recordIn(e.main.path, 1).startMode, 2);
  EXPECT_EQ(e.main.timecodeGo, 1510);
}

// The chooser stub replaces the file dialog and records the path it is offered. The first file
// gets key 1 in the LoopFileList kept beside the cue file, and key 0 stays empty. Reopening offers
// the stored path. A returned file without the .lcue extension removes the file cue: key 0, Normal
// DMX, and key 1 emptied in the list.
TEST(CueEditor, LoopFileKeysInTheLoopList) {
  Editor e{100, 200};
  e.main.select(2);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  QString offered = "unset";
  e.edit.chooseLoopFile = [&offered](const QString& initial) {
    offered = initial;
    return QString("/shows/chase.lcue");
  };
  e.edit.CueType->setCurrentIndex(kCueIsAFile);
  e.edit.CueTypeCloseUp(kCueIsAFile);
  EXPECT_TRUE(offered.isEmpty());
  EXPECT_EQ(e.edit.EditLoopKey, 1);
  EXPECT_EQ(e.edit.LoopFileName, "/shows/chase.lcue");
  LoopFileList list(e.main.path);
  EXPECT_EQ(list.fileOf(1), "/shows/chase.lcue");
  EXPECT_EQ(list.fileOf(0), "");
  EXPECT_TRUE(e.edit.CueEdited);
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(recordIn(e.main.path, 1).loopFileKey, 1);
  EXPECT_EQ(recordIn(e.main.path, 1).cueKind, kCueIsAFile);

  // Choosing again offers the stored file; another extension removes it.
  e.open("Edit existing Cue", TEditCue::EditSelected);
  EXPECT_EQ(e.edit.EditLoopKey, 1);
  e.edit.chooseLoopFile = [&offered](const QString& initial) {
    offered = initial;
    return QString("/shows/notes.txt");
  };
  e.dialogs.answer(DialogResult::Ok);
  e.edit.CueTypeCloseUp(kCueIsAFile);
  EXPECT_EQ(offered, "/shows/chase.lcue");
  ASSERT_EQ(e.dialogs.shown.size(), 1u);
  EXPECT_EQ(e.dialogs.shown[0].title, "Cue File removed");
  EXPECT_EQ(e.dialogs.shown[0].text, "Cue is no longer a File.");
  EXPECT_EQ(e.edit.EditLoopKey, 0);
  EXPECT_EQ(e.edit.CueType->currentIndex(), kCueNormalDmx);
  EXPECT_EQ(list.fileOf(1), "");
}

// An empty path means the choice was cancelled: the combo stays on the file kind, yet no key is
// given and no list file is created.
TEST(CueEditor, CancelledLoopFileChoiceChangesNothing) {
  Editor e{100};
  e.main.select(1);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.chooseLoopFile = [](const QString&) { return QString(); };
  e.edit.CueType->setCurrentIndex(kCueIsAFile);
  e.edit.CueTypeCloseUp(kCueIsAFile);
  EXPECT_EQ(e.edit.CueType->currentIndex(), kCueIsAFile);
  EXPECT_EQ(e.edit.EditLoopKey, 0);
  EXPECT_FALSE(LoopFileList(e.main.path).exists());
}

// All twenty keys are taken, so a twenty-first file is refused with one message. The type falls
// back to Normal DMX, and the list file keeps its bytes.
TEST(CueEditor, TheTwentyFirstLoopFileIsRefused) {
  Editor e{100};
  LoopFileList list(e.main.path);
  for (int key = 1; key <= 20; ++key) list.setFile(key, QString("/shows/l%1.lcue").arg(key));
  const QByteArray before = readBytes(list.path());
  e.main.select(1);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.chooseLoopFile = [](const QString&) { return QString("/shows/one-more.lcue"); };
  e.edit.CueType->setCurrentIndex(kCueIsAFile);
  e.dialogs.answer(DialogResult::Ok);
  e.edit.CueTypeCloseUp(kCueIsAFile);
  ASSERT_EQ(e.dialogs.shown.size(), 1u);
  EXPECT_EQ(e.dialogs.shown[0].title, "Too many Cue Files");
  EXPECT_EQ(e.edit.EditLoopKey, 0);
  EXPECT_EQ(e.edit.CueType->currentIndex(), kCueNormalDmx);
  EXPECT_EQ(readBytes(list.path()), before) << "nothing lands under key 0";
}

// Switching to Normal DMX zeroes the editor's key at once, and the save carries the zero to the
// record and to table row 1.
TEST(CueEditor, NormalDmxEndsAFileCue) {
  std::vector<CueRecord> cues = cuesNumbered({100});
  cues[0].cueKind = kCueIsAFile;
  cues[0].loopFileKey = 2;
  FakeMainWindow main(cues);
  TEditCue edit(main);
  main.select(1);
  edit.openAs(CueEditorMode::EditSelected, QString());
  EXPECT_EQ(edit.EditLoopKey, 2);
  edit.CueType->setCurrentIndex(kCueNormalDmx);
  edit.CueTypeCloseUp(kCueNormalDmx);
  EXPECT_EQ(edit.EditLoopKey, 0);
  ASSERT_TRUE(edit.editsaveClick());
  EXPECT_EQ(recordIn(main.path, 0).loopFileKey, 0);
  EXPECT_EQ(main.S.Cues.CueTable[CueColumn::LoopFileKey][1], 0);
}

// Choosing the follow-spot alert sets the playback rule and starts the prompter once. The colour
// chooser stub stands in for a colour dialog, and its choice is saved as the record's text colour.
TEST(CueEditor, FollowSpotAlertStartsThePrompterAndTakesItsColour) {
  Editor e{100};
  e.open("Add a New Cue", TEditCue::NewCue);
  e.typeNew("2", "spot");
  e.edit.CueType->setCurrentIndex(kCueFollowspotAlert);
  e.edit.CueTypeCloseUp(kCueFollowspotAlert);
  EXPECT_TRUE(e.main.playbackRules.followSpotCue());
  EXPECT_EQ(e.main.prompterStarts, 1);
  EXPECT_TRUE(e.edit.CueEdited);
  e.edit.chooseColour = [](int) { return std::optional<int>(0x00FFFF); };
  e.edit.CueColorClick();
  EXPECT_EQ(e.edit.FollowSpotColor, 0x00FFFF);
  ASSERT_TRUE(e.edit.editsaveClick());
  EXPECT_EQ(recordIn(e.main.path, 1).textColour, 0x00FFFF);
  EXPECT_EQ(recordIn(e.main.path, 1).cueKind, kCueFollowspotAlert);
}

// The colour is packed as red | green << 8 | blue << 16 to equal the description field's
// background. It is refused with the "Invisible Setting" message, leaving the colour at 0 and the
// dialog unedited.
TEST(CueEditor, AColourLikeTheBackgroundIsRefused) {
  Editor e{100};
  e.open("Add a New Cue", TEditCue::NewCue);
  const QColor base = e.edit.cuedesc->palette().color(QPalette::Base);
  e.edit.chooseColour = [&base](int) {
    return std::optional<int>(base.red() | base.green() << 8 | base.blue() << 16);
  };
  e.dialogs.answer(DialogResult::Retry);
  e.edit.CueColorClick();
  ASSERT_EQ(e.dialogs.count("Invisible Setting"), 1);
  EXPECT_EQ(e.edit.CueColour, 0);
  EXPECT_FALSE(e.edit.CueEdited);
}

// The three fade boxes act as one choice: checking one clears the others, and clicking the checked
// one leaves it checked. Typing a loop cue sets the fade time to "0".
TEST(CueEditor, FadeKindBoxesActAsOneChoice) {
  Editor e{100};
  e.open("Add a New Cue", TEditCue::NewCue);
  QTest::mouseClick(e.edit.splitfade, Qt::LeftButton);
  EXPECT_TRUE(e.edit.splitfade->isChecked());
  EXPECT_FALSE(e.edit.singlefade->isChecked());
  QTest::mouseClick(e.edit.masterfade, Qt::LeftButton);
  EXPECT_TRUE(e.edit.masterfade->isChecked());
  EXPECT_FALSE(e.edit.splitfade->isChecked());
  QTest::mouseClick(e.edit.masterfade, Qt::LeftButton);
  EXPECT_TRUE(e.edit.masterfade->isChecked()) << "clicking the checked box keeps it checked";
  e.edit.loopcue->setText("2");
  EXPECT_EQ(e.edit.cuetime->text(), "0") << "a loop cue does not dim";
}

// The time field keeps digits and one point, so "1a.5,x" becomes "1.5", and Backspace leaves "1.".
// The loop count takes digits only ("4.2" becomes "42"), and the cue number drops letters. Return
// in the description saves: "7" appends 700, and "1." becomes a fade of 10 tenths.
TEST(CueEditor, KeysTheFieldsTakeAndEnterSaves) {
  Editor e{100};
  e.open("Add a New Cue", TEditCue::NewCue);
  e.edit.cuetime->clear();
  QTest::keyClicks(e.edit.cuetime, "1a.5,x");
  EXPECT_EQ(e.edit.cuetime->text(), "1.5");
  QTest::keyClick(e.edit.cuetime, Qt::Key_Backspace);
  EXPECT_EQ(e.edit.cuetime->text(), "1.");
  e.edit.loopcnt->clear();
  QTest::keyClicks(e.edit.loopcnt, "4.2");
  EXPECT_EQ(e.edit.loopcnt->text(), "42");
  e.edit.cuenum->clear();
  QTest::keyClicks(e.edit.cuenum, "7z");
  EXPECT_EQ(e.edit.cuenum->text(), "7");
  QTest::keyClicks(e.edit.cuedesc, "Any text 1.5");
  EXPECT_EQ(e.edit.cuedesc->text(), "Any text 1.5");
  QTest::keyClick(e.edit.cuedesc, Qt::Key_Return);
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{100, 700}));
  EXPECT_EQ(recordIn(e.main.path, 1).fadeUpTime, 10);
}

// Moving row 2 up swaps cues 100 and 200, and the selection follows to row 1 with Save disabled.
// The first row cannot go up and the last cannot go down. An edited cue is saved first: cue 300
// renamed "moved" goes up to index 1, and row 2 is selected.
TEST(CueEditor, MovingACueSwapsItWithItsNeighbour) {
  Editor e{100, 200, 300};
  e.main.select(2);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.Movecueup();
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{200, 100, 300}));
  EXPECT_EQ(e.main.S.Rows.CurrentCue(), 1);
  EXPECT_FALSE(e.edit.editsave->isEnabled());
  e.edit.Movecueup();
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{200, 100, 300})) << "the first cue cannot go up";
  e.main.select(3);
  e.edit.Movecuedown();
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{200, 100, 300})) << "nor the last down";
  EXPECT_FALSE(e.edit.editsave->isEnabled());

  // An edited cue is saved before it moves.
  e.main.select(3);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.cuedesc->setText("moved");
  EXPECT_TRUE(e.edit.CueEdited);
  e.edit.Movecueup();
  EXPECT_EQ(recordIn(e.main.path, 1).descriptionText(), "moved");
  EXPECT_EQ(e.main.S.Rows.CurrentCue(), 2);
}

TEST(CueEditor, AClickDuringAMoveMovesTheCueOnePlaceFurther) {
  Editor e{100, 200, 300};
  e.main.select(3);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  // A second move arrives while the main window waits inside the first, so cue 300 climbs two
  // places from index 2 to 0. In the second half the edited cue 300 on row 1 goes down twice to
  // index 2, with its save coming first.
  e.main.duringNextWait = [&] { e.edit.Movecueup(); };
  e.edit.Movecueup();
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{300, 100, 200}));
  EXPECT_EQ(e.main.S.Rows.CurrentCue(), 1);

  // The same with an edited cue, whose save comes first and waits too.
  e.main.select(1);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.cuedesc->setText("moved");
  e.main.duringNextWait = [&] { e.edit.Movecuedown(); };
  e.edit.Movecuedown();
  EXPECT_EQ(numbersIn(e.main.path), (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(recordIn(e.main.path, 2).descriptionText(), "moved");
  EXPECT_EQ(e.main.S.Rows.CurrentCue(), 3);
}

TEST(CueEditor, ExitingOnADamagedCueFileKeepsIt) {
  Editor e{};
  e.main.file.close();
  // 700 bytes of one repeated value, fewer than one record, so the file holds no whole cue.
  const QByteArray torn(700, '\x05');  // part of a cue, no whole record
  cue_test::writeBytes(e.main.path, torn);
  ASSERT_TRUE(e.main.file.open(e.main.path));
  e.open("Add a New Cue", TEditCue::NewCue);
  // No to the "Empty Cue list" question closes the dialog, yet this damaged file keeps its bytes,
  // unlike the empty file below, which is deleted.
  e.dialogs.answer(DialogResult::No);
  e.edit.editexitClick();
  EXPECT_EQ(e.dialogs.count("Empty Cue list"), 1);
  EXPECT_EQ(readBytes(e.main.path), torn);
}

// Empty file: Yes keeps the dialog and the file, while No closes the dialog and deletes the empty
// file. Edited cue: Yes to "Cue content change" shows that question at (40, 200) from the parent.
// It then saves the description, closes the dialog, and clears both the mouse-selection flag and
// the pending record.
TEST(CueEditor, ExitQuestions) {
  {
    Editor e{};
    e.open("Add a New Cue", TEditCue::NewCue);
    e.dialogs.answer(DialogResult::Yes);
    e.edit.editexitClick();
    EXPECT_EQ(e.dialogs.count("Empty Cue list"), 1);
    EXPECT_TRUE(e.edit.isVisible());
    EXPECT_TRUE(QFile::exists(e.main.path));
    e.dialogs.answer(DialogResult::No);
    e.edit.editexitClick();
    EXPECT_FALSE(e.edit.isVisible());
    EXPECT_FALSE(QFile::exists(e.main.path)) << "an empty cue file is not kept";
  }
  {
    Editor e{100};
    e.main.select(1);
    e.open("Edit existing Cue", TEditCue::EditSelected);
    e.edit.cuedesc->setText("changed");
    e.main.S.CueListByMouse = true;
    e.main.playbackRules.setRecordPending(true);
    e.dialogs.answer(DialogResult::Yes);
    e.edit.editexitClick();
    ASSERT_EQ(e.dialogs.count("Cue content change"), 1);
    EXPECT_EQ(e.dialogs.shown[0].place, MessageSpec::Place::OffsetFromParent);
    EXPECT_EQ(e.dialogs.shown[0].position, QPoint(40, 200));
    EXPECT_EQ(recordIn(e.main.path, 0).descriptionText(), "changed");
    EXPECT_FALSE(e.edit.isVisible());
    EXPECT_FALSE(e.main.S.CueListByMouse);
    EXPECT_FALSE(e.main.playbackRules.recordPending());
  }
}

// Save scene asks the main window with the caption "Save" and the cue's description as name, and
// puts the dialog into KeepFields mode. Load scene on an empty scene file, answered Yes, copies
// the chosen file in; the 1110 bytes check the copy. It then asks with "Overwrite" and "Load:".
TEST(CueEditor, SceneButtons) {
  Editor e{100};
  e.main.select(1);
  e.open("Edit existing Cue", TEditCue::EditSelected);
  e.edit.savesceneClick();
  ASSERT_EQ(e.main.sceneRequests.size(), 1u);
  EXPECT_EQ(e.main.sceneRequests[0].buttonCaption, "Save");
  EXPECT_EQ(e.main.sceneRequests[0].name, "cue 100");
  EXPECT_EQ(e.edit.EditCueMode, TEditCue::KeepFields);

  // An empty scene file offers another show's scenes.
  QTemporaryDir other;
  const QString scenes = other.filePath("other.scne");
  cue_test::writeBytes(scenes, QByteArray(1110, 'x'));
  cue_test::writeBytes(e.main.S.SceneFile, QByteArray());
  e.edit.chooseSceneFile = [&scenes] { return scenes; };
  e.dialogs.answer(DialogResult::Yes);
  e.edit.loadsceneClick();
  EXPECT_EQ(e.dialogs.count("Scene file is Empty"), 1);
  EXPECT_EQ(readBytes(e.main.S.SceneFile).size(), 1110);
  ASSERT_EQ(e.main.sceneRequests.size(), 2u);
  EXPECT_EQ(e.main.sceneRequests[1].buttonCaption, "Overwrite");
  EXPECT_EQ(e.main.sceneRequests[1].promptLabel, "Load:");
}

}  // namespace
