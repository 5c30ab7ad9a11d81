/*
 * Tests the soft patch window (TPatch) opened from the console main window. Typing addresses into
 * a channel's cell moves them between channels and changes the output at once; leaving without
 * saving restores the file's patch, while saving writes the patch file. Further tests cover the
 * reminder dialogs, the unpatched list, an edit still open when the console is destroyed, and
 * header widths with large fonts. Tests drive the grid through editCell(row, column, text), where
 * column 1 holds a channel's addresses. rowOfChannel finds a channel's row after sorting has
 * reordered the rows.
 */
#include "console/editors/soft_patch_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

// Scans column 0 for the channel number as text and returns the first row holding it, or -1 when
// no row does. This is needed because a sorted grid no longer puts channel n in row n-1.
int rowOfChannel(TPatch& p, int channel) {
  for (int r = 0; r < p.model()->rowCount(); ++r)
    if (p.model()->index(r, 0).data().toString() == QString::number(channel)) return r;
  return -1;
}

}  // namespace

// Row 6 is channel 7 in the unsorted grid. Giving it address 5 takes that address from channel 5,
// leaving its cell empty, and address 5 at once carries channel 7's full level.
TEST(SoftPatchWindow, TypedAddressMovesToTheChannelAndOutputsAtOnce) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->btnpatchClick();
  TPatch& p = w.form->softPatch();
  probe(w.form).ChannelEdits()[6]->setText("100");  // channel 7 at full
  ASSERT_EQ(w.S.DmxOutBuffer[6], 255);
  // A channel edit of 100 percent was read back as 255 in the output buffer, so 255 is the level
  // expected at address 5.
  p.editCell(6, 1, "5");
  EXPECT_EQ(w.S.Patch.PatchTable[7], "|5|");
  EXPECT_EQ(w.S.Patch.PatchTable[5], "||");
  EXPECT_EQ(p.model()->index(4, 1).data().toString(), "");
  EXPECT_EQ(uint8_t(w.lastLevels().at(4)), 255) << "address 5 shows channel 7's level before any save";
  EXPECT_TRUE(p.FormDirty);
  // Exit, not saved: the file's patch comes back.
  w.dialogs.answer(DialogResult::No);
  p.ExitClick();
  EXPECT_EQ(w.dialogs.count("Unrecorded Changes"), 1);
  EXPECT_EQ(w.S.Patch.PatchTable[7], "|7|");
  EXPECT_EQ(w.S.Patch.PatchTable[5], "|5|");
  EXPECT_FALSE(p.isVisible());
}

// After sorting, an edit must act on the channel shown in the edited row, not on the channel whose
// number equals the row. Saving then writes the file without a dialog and closes the window.
TEST(SoftPatchWindow, SaveWritesTheFileAndSortedEditsActOnTheirChannel) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.dialogs.shown.clear();
  w.form->btnpatchClick();
  TPatch& p = w.form->softPatch();
  p.editCell(1, 1, "10");  // channel 2 takes address 10 from channel 10
  p.SortClick();           // by dimmer: channel 10's empty cell comes first
  EXPECT_EQ(p.sortButton->text(), "Sort by Channel");
  const int row = rowOfChannel(p, 2);
  ASSERT_EQ(row, 9) << "channel 2 (address 10) sorts after address 9";
  // Space-separated addresses give the channel several, here "|10|16|". Address 16 is taken from
  // channel 16, which is left with "||".
  p.editCell(row, 1, "10 16");
  EXPECT_EQ(w.S.Patch.PatchTable[2], "|10|16|");
  EXPECT_EQ(w.S.Patch.PatchTable[16], "||");
  EXPECT_EQ(w.S.Patch.PatchTable[9], "|9|") << "the channel shown in row 2 is untouched";
  p.SaveClick();
  EXPECT_TRUE(w.dialogs.shown.empty());
  EXPECT_FALSE(p.isVisible());
  QFile f(w.path("show.spch"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Splitting on '\n' leaves the '\r' of each CRLF line. Line n holds channel n's record: the
  // channel number, its addresses separated by spaces, then two empty fields.
  const QList<QByteArray> lines = f.readAll().split('\n');
  EXPECT_EQ(lines[2], "2,10 16,,\r");
  EXPECT_EQ(lines[16], "16,,,\r");
  EXPECT_EQ(lines[10], "10,,,\r");
}

// The first cell selection raises two reminders, which take the two queued answers in the order
// the dialogs appear. After that, repeated selections show the information reminder no more, and a
// dimmerprompt of 3 keeps the locations reminder from showing.
TEST(SoftPatchWindow, RemindersAskOnceAndCanBeSilenced) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  TPatch& p = w.form->softPatch();
  w.form->btnpatchClick();
  // Answers queued during start-up are cleared so only the Ok and No below are used.
  w.dialogs.answers.clear();
  w.dialogs.answer(DialogResult::Ok);
  w.dialogs.answer(DialogResult::No);
  p.patchgridSelectCell(11, 1);
  EXPECT_EQ(w.dialogs.count("Soft Patch Information"), 1);
  EXPECT_EQ(w.dialogs.count("Soft Patch Locations"), 1);
  EXPECT_EQ(w.S.dimmerprompt, -2000);
  for (int i = 0; i < 1995; ++i) p.patchgridSelectCell(3, 1);
  EXPECT_EQ(w.dialogs.count("Soft Patch Information"), 1) << "silent after No";
  w.S.dimmerprompt = 3;
  w.dialogs.answer(DialogResult::Ok);
  p.patchgridSelectCell(11, 1);
  EXPECT_EQ(w.dialogs.count("Soft Patch Locations"), 1) << "never asked from 3";
}

// Clearing the addresses of rows 0 and 2 leaves channels 1 and 3 unpatched. The list shows their
// numbers joined with ", ".
TEST(SoftPatchWindow, UnpatchedList) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->btnpatchClick();
  TPatch& p = w.form->softPatch();
  p.editCell(0, 1, "");
  p.editCell(2, 1, "");
  p.unpatchedButton->click();
  EXPECT_EQ(p.Form5->unpatched->toPlainText(), "1, 3");
}

// The console closes while an address is still being typed into the soft patch: the cell is
// committed as its window goes, while the output it sends through still exists.
TEST(SoftPatchWindow, ClosingTheConsoleWithACellBeingEditedCommitsItSafely) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->show();
  w.form->btnpatchClick();
  TPatch& p = w.form->softPatch();
  w.dialogs.answerDefaults = true;  // the grid's own reminders as the cell is entered
  p.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
  auto* grid = p.findChild<QAbstractItemView*>("patchgrid");
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible());
  editor->selectAll();
  QTest::keyClicks(editor, "9");
  w.form.reset();  // must neither crash nor write through output that is already gone
  EXPECT_EQ(w.S.Patch.PatchTable[1], "|9|");
}

// With the cue list's font large (the grid reads like the cue list), every column title is shown
// whole over its column, the last one ("Description") included, inside the grid's view.
TEST(SoftPatchWindow, EveryColumnTitleFitsWithALargeCueListFont) {
  // Each font size gets a fresh fixture whose settings set the cue-list font, which the grid takes
  // on. Every header section must be at least its title's width plus a 4-pixel margin wide, and
  // must end inside the header's viewport.
  for (const int size : {9, 14, 18}) {
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})});
    w.startWithNewSideFiles(QString("Font=Sans Serif,1,0,%1,0").arg(size));
    w.form->btnpatchClick();
    TPatch& p = w.form->softPatch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QHeaderView* header = p.patchgrid->horizontalHeader();
    ASSERT_EQ(p.patchgrid->font().pointSize(), size);
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < header->count(); ++column) {
      const QString title = p.patchgrid->model()->headerData(column, Qt::Horizontal).toString();
      EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(title) + 4)
          << "font " << size << ": \"" << title.toStdString() << "\" cut";
      EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                header->viewport()->width())
          << "font " << size << ": \"" << title.toStdString() << "\" beyond the view";
    }
  }
}
