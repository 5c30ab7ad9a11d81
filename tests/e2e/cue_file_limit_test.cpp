// A show whose cue file holds as many cues as the console reads (54,120 cues, 67,108,800 bytes, just
// under the 64 MiB limit): adding a cue in any way is refused before anything is written, with a
// message that says why, and the show still opens. A whole main window in this process, driven by
// its tool buttons and the cue editor as the operator drives them; the cue file is checked on disk.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "console/editors/cue_editor.h"
#include "console/editors/cue_list_editing.h"
#include "platform/file_limits.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

constexpr qint64 kCues = 54120;

struct CueFileLimit : ::testing::Test {
  ConsoleWindow w;
  QString show;

  void SetUp() override {
    show = w.path("show.lcue");
    {
      QFile f(show);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      for (qint64 k = 1; k <= kCues; ++k) {
        CueRecord c = ConsoleWindow::cue(int(k * 100), {{1, int(k % 256)}});
        c.channelCountField = 16 * 10 + 1;
        ASSERT_EQ(f.write(c.encode()), kCueRecordSize);
      }
    }
    ASSERT_EQ(QFileInfo(show).size(), 67108800);
    ASSERT_LE(QFileInfo(show).size(), file_limit::kCueFile);
    w.startWithNewSideFiles({}, 16);
    ASSERT_TRUE(w.form);
    ASSERT_EQ(w.S.Cues.CueCount, kCues);
    w.dialogs.shown.clear();
  }

  void clickCue(int row) {
    QTableView* list = probe(w.form).cuelist();
    list->scrollToTop();
    const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
    ASSERT_TRUE(cell.isValid()) << row;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  // Clicks a tool button; should the cue editor open, a new cue is typed and saved in it.
  void clickAndSaveIfAsked(const char* button) {
    auto* b = w.form->findChild<QToolButton*>(button);
    ASSERT_TRUE(b) << button;
    QTest::mouseClick(b, Qt::LeftButton);
    TEditCue& editor = w.form->cueEditor();
    if (!editor.isVisible()) return;
    editor.cuedesc->setText("one too many");
    QTest::mouseClick(editor.editsave, Qt::LeftButton);
  }

  void expectRefusedAndTheShowStillOpens(const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(QFileInfo(show).size(), kCues * kCueRecordSize) << "nothing was written";
    EXPECT_FALSE(QFile::exists(show + ".new"));
    ASSERT_FALSE(w.dialogs.shown.empty());
    EXPECT_EQ(w.dialogs.shown.back().title, "Cue list full");
    EXPECT_EQ(w.dialogs.shown.back().text,
              "The cue list holds 54,120 cues, as many as a cue file can (64.0 MB). A larger file could "
              "not be opened again, so nothing was written.");
    EXPECT_EQ(w.dialogs.count("File too large"), 0);
    EXPECT_FALSE(w.form->cueEditor().isVisible());
    w.dialogs.shown.clear();
  }
};

}  // namespace

TEST_F(CueFileLimit, NoCueIsAddedToAFullShowAndItStillOpens) {
  w.dialogs.answerDefaults = true;  // the refusal (and, unmended, what the console says then)
  clickCue(3);
  ASSERT_EQ(w.S.Rows.CurrentCue(), 3);
  clickAndSaveIfAsked("btnInsertA");
  expectRefusedAndTheShowStillOpens("Ins After");
  clickAndSaveIfAsked("btnInsertB");
  expectRefusedAndTheShowStillOpens("Ins Before");
  clickAndSaveIfAsked("btnAdd");
  expectRefusedAndTheShowStillOpens("Add");

  // A copied cue pasted after row 3.
  w.form->cueListEditing().btnCopyClick();
  w.form->cueListEditing().btnPasteClick();
  expectRefusedAndTheShowStillOpens("Paste");

  // "Save Cue as ..." with a number between two cues (a new cue) is refused when saved.
  auto* saveAs = w.form->findChild<QToolButton*>("btnSaveAs");
  ASSERT_TRUE(saveAs);
  QTest::mouseClick(saveAs, Qt::LeftButton);
  TEditCue& editor = w.form->cueEditor();
  ASSERT_TRUE(editor.isVisible());
  editor.cuenum->setText("3.5");
  editor.cuedesc->setText("between");
  QTest::mouseClick(editor.editsave, Qt::LeftButton);
  expectRefusedAndTheShowStillOpens("Save as");

  // The show is read again as it is, as at the next start.
  EXPECT_TRUE(w.form->ReadCues());
  EXPECT_EQ(w.S.Cues.CueCount, kCues);
  EXPECT_EQ(w.dialogs.count("File too large"), 0);
}
