// Cue list editing and the cue editor on the real main window, a show opened from a temporary folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "console/editors/cue_editor.h"
#include "console/editors/cue_list_editing.h"
#include "console/engine/console_colours.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "platform/timer_list.h"
#include "tests/editors/editor_test_support.h"
#include "tests/engine/open_cue_show.h"
#include "tests/support/main_window_probe.h"
#include "tests/support/test_clock.h"

namespace {

using namespace editor_test;

// A show of the given cues, written to a temporary folder and opened on a real main window through
// an ini file whose Last entry names it. Members are built in declaration order, so the state and
// the clock exist before the core that takes them, and the form is destroyed before the core, the
// state and the folder.
struct OpenShow {
  QTemporaryDir dir;
  // The window moves into the show's folder: the folder the test started in is restored before
  // the show's folder goes.
  cue_test::CurrentDirGuard cwd;
  QString path;
  ConsoleState state;
  DialogRecorder dialogs;
  TestClock clock;
  ConsoleCore core{state, clock};
  std::unique_ptr<Tform1> form;
  // Both point into the form and stay valid only while form does.
  TEditCue* editor = nullptr;
  CueListEditing* editing = nullptr;

  // While the show opens, every dialog gets its default answer. Afterwards, the list of shown
  // dialogs is emptied and defaults are switched off, so each test sees only its own dialogs and
  // must queue an answer for each one it expects.
  explicit OpenShow(const std::vector<CueRecord>& cues) {
    dialogs.answerDefaults = true;
    path = dir.filePath("show.lcue");
    writeCueFile(path, cues);
    state.MainIniFile = dir.filePath("vqlighting.ini");
    // MaxChannels=16 puts sixteen channels on the grid; Last names the show file written just
    // above.
    cue_test::writeText(
        state.MainIniFile,
        "[Settings]\nMaxChannels=16\nFileSource=0\nDMXdevice=7\nOSCListen=0\nFSPort=0\n[CueFile]\nLast=" +
            path + "\n");
    state.ArtNetPort = 0;  // the fixed Art-Net port belongs to the whole-program tests
    // Built only after the ini and the port are set, so it finds them as it starts.
    form = std::make_unique<Tform1>(core, QStringList{"vqlighting"}, nullptr);
    form->OpenCueFile(state.CueFileName);
    form->FormActivate();  // the first activation creates the show's missing side files
    editor = &form->cueEditor();
    editing = &form->cueListEditing();
    dialogs.shown.clear();
    dialogs.answerDefaults = false;
  }
  // Rows count from 1 as in the list: row 2 is the cue stored as record 1 of the file, and row 2
  // of the CueTexts tables.
  void select(int row) { form->CueListClicked(row, 0); }
};

// Cues numbered 100, 200 and 300, which the editor shows as 1, 2 and 3: an insert between the last
// two is offered as 2.5 and stored as 250.
std::vector<CueRecord> threeCues() {
  std::vector<CueRecord> cues;
  for (int i = 1; i <= 3; ++i) {
    CueRecord c = levelCue(i * 100, "cue " + QString::number(i));
    c.channelCountField = 161;
    cues.push_back(c);
  }
  return cues;
}

TEST(MainWindowWiring, RecordedLevels) {
  OpenShow show(threeCues());
  ASSERT_EQ(show.state.Cues.CueCount, 3);
  ConsoleState& S = show.state;
  S.Patch.PatchTable.set(4, "||", S.MaxChannels);  // channel 4 drives nothing and names no fixture
  // Channel 5 is raw, so its typed 200 is a level to keep as it stands, not a percent.
  S.RawChannels[5] = true;
  // Channel 6 warms up at 30, so its typed 0 is recorded as 30.
  S.Fixtures.WarmUpLevels[6] = 30;
  show.select(2);
  // Index 0 is unused so that texts[ch] is the text for channel ch; the grid's cells count from 0,
  // hence ch - 1 below.
  const QString texts[] = {"", "50", "", "", "70", "200", "0", "999", "-4"};  // by channel
  for (int ch = 1; ch <= 8; ++ch) show.form->levels().show(ch - 1, texts[ch]);
  show.editing->btnRecordClick();

  const CueRecord r = recordIn(show.path, 1);
  // 50 % of 255 is 127.5, and it is recorded as 127.
  EXPECT_EQ(uint8_t(r.levels[0]), 127);  // 50 %
  EXPECT_EQ(uint8_t(r.levels[1]), 0);
  EXPECT_EQ(uint8_t(r.levels[3]), 0) << "an unpatched channel is recorded as 0";
  EXPECT_EQ(probe(show.form).ChannelEdits()[3]->text(), "0");
  EXPECT_EQ(uint8_t(r.levels[4]), 200) << "a raw channel is recorded as typed";
  EXPECT_EQ(uint8_t(r.levels[5]), 30) << "at least the warm-up level";
  EXPECT_EQ(uint8_t(r.levels[6]), 255) << "limited to 255";
  EXPECT_EQ(uint8_t(r.levels[7]), 0) << "limited to 0";
  // The list's Levels text for row 2 is exactly the bytes just written, with no reread of the
  // file.
  EXPECT_EQ(S.Cues.CueTexts[CueTextColumn::Levels][2], r.levels);
  EXPECT_EQ(numbersIn(show.path), (std::vector<int>{100, 200, 300}));
}

TEST(MainWindowWiring, RecordKeepsTheLevelsAboveTheChannelCountAndClearsUnrecorded) {
  std::vector<CueRecord> cues = threeCues();
  cues[1].levels[299] = char(77);   // channel 300 of a larger show
  cues[1].levels[1023] = char(99);  // channel 1024
  OpenShow show(cues);
  ConsoleState& S = show.state;
  // Only channels 1 to 16 are on the grid, so the levels at 300 and 1024 can survive only if
  // Record keeps what the record already held.
  ASSERT_EQ(S.MaxChannels, 16);
  show.select(2);
  show.form->levels().show(0, "50");
  S.Unrecorded.changed(S.Cues, S.Rows);  // as a typed level leaves it
  show.editing->btnRecordClick();

  const CueRecord r = recordIn(show.path, 1);
  EXPECT_EQ(uint8_t(r.levels[0]), 127);
  EXPECT_EQ(uint8_t(r.levels[299]), 77);
  EXPECT_EQ(uint8_t(r.levels[1023]), 99);
  EXPECT_EQ(r.levels.size(), 1024);
  EXPECT_EQ(S.Cues.CueTexts[CueTextColumn::Levels][2], r.levels);
  EXPECT_FALSE(S.Unrecorded) << "recorded changes are not offered again";
}

TEST(MainWindowWiring, EditorSavesTheGridAndTheListFollows) {
  OpenShow show(threeCues());
  show.select(3);
  show.form->levels().show(0, "100");
  // Insert B opens the editor for a cue before the selected row 3, offered as 2.5 between cues 2
  // and 3.
  show.editing->btnInsertBClick();
  ASSERT_TRUE(show.editor->isVisible());
  EXPECT_EQ(show.editor->cuenum->text(), "2.5");
  show.editor->cuedesc->setText("inserted");
  ASSERT_TRUE(show.editor->editsaveClick());
  EXPECT_EQ(numbersIn(show.path), (std::vector<int>{100, 200, 250, 300}));
  // Record 2 is the inserted cue, and the 100 typed into channel 1 was saved as 255.
  EXPECT_EQ(uint8_t(recordIn(show.path, 2).levels[0]), 255);
  EXPECT_EQ(probe(show.form).cuelist()->model()->rowCount(), 4);
  EXPECT_EQ(probe(show.form).cuelist()->model()->index(2, 1).data().toString(), "inserted");
  // Row 3 is now the inserted cue, so the delete below removes 250 and leaves 300.
  EXPECT_EQ(show.state.Rows.CurrentCue(), 3);

  show.dialogs.answer(DialogResult::Yes);
  show.editing->btnDeleteClick();
  EXPECT_EQ(numbersIn(show.path), (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(probe(show.form).cuelist()->model()->rowCount(), 3);
  EXPECT_EQ(show.state.Rows.CurrentCue(), 3);
}

TEST(MainWindowWiring, AShiftClickedRangeIsMarkedByTheSelectionAndDroppedByThePlainOneAfter) {
  std::vector<CueRecord> cues = threeCues();
  cues.push_back(levelCue(400, "cue 4"));
  cues.back().channelCountField = 161;
  OpenShow show(cues);
  show.select(1);
  // The Shift is only held here; it is the next cell click that uses it.
  show.editing->cuelistMouseDown(Qt::ShiftModifier);
  EXPECT_TRUE(show.editing->shiftDown());
  // With Shift held, clicking row 3 marks everything from the selected row 1 to row 3.
  show.editing->cuelistClickCell(3);
  EXPECT_TRUE(show.editing->rangeMarked());
  EXPECT_FALSE(show.editing->shiftDown()) << "the selection used the Shift up";
  EXPECT_EQ(show.editing->rangeFirst(), 1);
  EXPECT_EQ(show.editing->rangeLast(), 3);
  // The model counts rows from 0, so model row 2 is list row 3, the last row of the range.
  EXPECT_EQ(probe(show.form).cueListModel()->background(2, 0), kRangeColour);

  // A plain selection after the range unmarks it, and the delete below acts on row 4 alone.
  show.select(4);
  EXPECT_FALSE(show.editing->rangeMarked());
  EXPECT_NE(probe(show.form).cueListModel()->background(2, 0), kRangeColour);
  show.dialogs.answer(DialogResult::Yes);
  show.editing->btnDeleteClick();
  EXPECT_EQ(numbersIn(show.path), (std::vector<int>{100, 200, 300})) << "only the selected cue goes";
}

TEST(MainWindowWiring, TheSelectedCuesFollowSpotKindIsKeptByThePlayback) {
  std::vector<CueRecord> cues = threeCues();
  cues[1].cueKind = kCueFollowspotAlert;
  OpenShow show(cues);
  // Selecting the row is enough: no cue is run for the playback to see its kind.
  show.select(2);
  EXPECT_TRUE(show.form->playback().followSpotCue());
  show.select(3);
  EXPECT_FALSE(show.form->playback().followSpotCue());
}

TEST(MainWindowWiring, SaveNewLeavesARecordPendingUntilTheEditorIsLeft) {
  OpenShow show(threeCues());
  show.select(2);
  show.state.Unrecorded.changed(show.state.Cues, show.state.Rows);
  show.dialogs.answer(DialogResult::Ok);  // "Save New"
  show.form->SaveDirty();
  // Save New does not record at once. It opens the editor, and the record waits there.
  EXPECT_TRUE(show.form->playback().recordPending());
  ASSERT_TRUE(show.editor->isVisible()) << "the editor opens to add the cue";
  // Leaving the editor through Exit, without saving, is enough to drop the pending record.
  show.editor->editexitClick();
  EXPECT_FALSE(show.form->playback().recordPending());
}

// Every edit the window makes to its cue file: the tables and the list follow what it wrote, and no
// record of the file is read back for them (only the records the edit itself takes: the cues a
// copy copies, the cue an editor's Save writes over or moves away).
TEST(MainWindowWiring, EditsFollowWhatTheyWroteWithoutReadingTheFileBack) {
  // Each case runs on a fresh show of six rows: the three cues from threeCues, an OSC cue 400,
  // then two cues both numbered 500, the first of which the cases call the loop cue.
  struct Case {
    const char* what;
    std::function<void(OpenShow&)> edit;
    qint64 recordsRead = 0;  // records the edit itself reads
  } cases[] = {
      {"delete the second cue",
       [](OpenShow& s) {
         s.select(2);
         s.dialogs.answer(DialogResult::Yes);
         s.dialogs.answer(DialogResult::Cancel);  // the loop cue moved up
         s.editing->btnDeleteClick();
       }},
      {"delete a marked range",
       [](OpenShow& s) {
         s.select(2);
         // Marks rows 2 to 4 directly, without the Shift-click sequence.
         s.editing->markRange(2, 4);
         s.dialogs.answer(DialogResult::Yes);
         s.dialogs.answer(DialogResult::Cancel);  // the loop cue moved up
         s.editing->btnDeleteClick();
       }},
      {"paste a copied cue after row 2",
       [](OpenShow& s) {
         // Row 5 is the loop cue; copying it and pasting after row 2 reads only that one record.
         s.select(5);
         s.editing->btnCopyClick();
         s.select(2);
         s.editing->btnPasteClick();
       },
       1},
      {"paste a copied range after row 1",
       [](OpenShow& s) {
         s.select(3);
         s.editing->markRange(3, 5);
         s.editing->btnCopyClick();
         s.select(1);
         // The marked range 1 to 3 is replaced by the three copied rows, whose records are the
         // three reads counted below.
         s.editing->markRange(1, 3);
         s.dialogs.answer(DialogResult::Cancel);  // the loop cue moved down
         s.editing->btnPasteClick();
       },
       3},
      {"insert before the third cue",
       [](OpenShow& s) {
         s.select(3);
         s.editing->btnInsertBClick();
         s.editor->cuedesc->setText("inserted");
         ASSERT_TRUE(s.editor->editsaveClick());
       },
       1},
      {"add a cue at the end",
       [](OpenShow& s) {
         s.select(2);
         s.editing->btnAddClick();
         s.editor->cuedesc->setText("added");
         ASSERT_TRUE(s.editor->editsaveClick());
       }},
      {"edit the loop cue",
       [](OpenShow& s) {
         // A right-button release on row 5 opens the editor on that cue.
         s.editing->cuelistMouseUp(Qt::RightButton, 5, Qt::NoModifier);
         s.editor->cuedesc->setText("edited");
         ASSERT_TRUE(s.editor->editsaveClick());
       },
       1},
      {"move the loop cue down",
       [](OpenShow& s) {
         s.editing->cuelistMouseUp(Qt::RightButton, 5, Qt::NoModifier);
         s.editor->Movecuedown();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CueRecord> cues = threeCues();
    cues.push_back(levelCue(400, "osc", 10));
    cues.back().cueKind = kCueOscCommand;
    cues.back().setMessageTextString("/go");
    cues.back().setHostString("127.0.0.1");
    cues.push_back(levelCue(500, "loop", 20, 300));
    cues.push_back(levelCue(500, "twin", 30));
    OpenShow show(cues);
    // Counted after opening, so the reads made while opening the show are left out.
    const qint64 before = show.form->cueFile().recordsRead();
    c.edit(show);
    EXPECT_EQ(show.form->cueFile().recordsRead() - before, c.recordsRead);
    // Every table must match the file as it now stands, though none was rebuilt by reading the
    // file.
    OpenCueShow::expectTablesAsInFile(show.state.Cues, show.path);
    EXPECT_EQ(probe(show.form).cuelist()->model()->rowCount(), show.state.Cues.CueCount);
    show.dialogs.shown.clear();
  }
}

}  // namespace
