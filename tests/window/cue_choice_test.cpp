// A cue chosen by its row (a remote's "play N", GO that selects before it starts, going back, the
// advance delay) is that row's cue, wherever the cue list's cursor is when the choice is made.

#include <QTableView>
#include <QToolButton>

#include "console/remote/remote_control.h"
#include "console/remote/remote_dispatcher.h"
#include "platform/message_dialog.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

// Whatever runs while the cursor moves (the operator's key on the list, a handler of the list)
// puts the cursor back on `elsewhere` as soon as it reaches `asked`.
class CursorPulledAway {
 public:
  CursorPulledAway(QTableView* list, int asked, int elsewhere) {
    QItemSelectionModel* cursor = list->selectionModel();
    connection_ = QObject::connect(
        cursor, &QItemSelectionModel::currentChanged, list,
        [list, cursor, asked, elsewhere](const QModelIndex& current, const QModelIndex&) {
          if (current.row() == asked - 1)
            cursor->setCurrentIndex(list->model()->index(elsewhere - 1, 0), QItemSelectionModel::NoUpdate);
        });
  }
  ~CursorPulledAway() { QObject::disconnect(connection_); }

 private:
  QMetaObject::Connection connection_;
};

// Three cues, each with a level of its own on channel 1.
void writeThreeCues(ConsoleWindow& w, CueRecord first = ConsoleWindow::cue(100, {{1, 10}})) {
  w.writeShow({first, ConsoleWindow::cue(200, {{1, 20}}), ConsoleWindow::cue(300, {{1, 30}})});
}

int cueLevel1(const ConsoleWindow& w) { return uint8_t(w.S.CueLevels[0]); }

// The cue of `row` (its level `level` on channel 1) was chosen, and the cursor stayed where it was
// pulled (row 3).
void expectChosenWithTheCursorAway(const ConsoleWindow& w, int row, int level) {
  EXPECT_EQ(w.form->currentRow(), 3) << "the cursor was pulled away";
  EXPECT_EQ(w.S.Rows.LastSelectedRow(), row);
  EXPECT_EQ(w.S.Rows.CurrentCue(), row);
  EXPECT_EQ(cueLevel1(w), level);
}

void autoAdvanceOn(ConsoleWindow& w) {
  if (!w.S.AutoAdvanceChosen) w.form->btnadvanceClick();
  ASSERT_TRUE(w.S.AutoAdvanceChosen);
}

}  // namespace

TEST(CueChoice, RemotePlayPlaysTheCueItNamesWhileTheCursorIsPulledAway) {
  ConsoleWindow w;
  writeThreeCues(w);
  w.start();
  w.form->LoadCue(1);
  CursorPulledAway away(probe(w.form).cuelist(), 2, 3);
  w.form->remote()->ParseMsg("play 2");
  expectChosenWithTheCursorAway(w, 2, 20);
  EXPECT_EQ(probe(w.form).cueNumberLabel()->text(), "2") << "cue 2 is the one started";
}

TEST(CueChoice, GoThatSelectsFirstStartsTheCurrentCueWhileTheCursorIsPulledAway) {
  ConsoleWindow w;
  writeThreeCues(w);
  w.start();
  autoAdvanceOn(w);  // under auto advance GO selects the current cue before starting it
  w.form->LoadCue(1);
  ASSERT_TRUE(w.S.AutoAdvance);
  // The operator's cursor rests on cue 3, and is put back there whenever it leaves.
  w.form->selectRow(3);
  CursorPulledAway away(probe(w.form).cuelist(), 1, 3);
  w.form->btnPlayClick();
  expectChosenWithTheCursorAway(w, 1, 10);
  EXPECT_EQ(probe(w.form).cueNumberLabel()->text(), "1") << "cue 1 is the one started";
}

TEST(CueChoice, GoingBackPlaysThePreviousCueWhileTheCursorIsPulledAway) {
  ConsoleWindow w;
  writeThreeCues(w);
  w.start();
  w.form->LoadCue(2);
  w.form->btnPlayClick();
  ASSERT_EQ(probe(w.form).cueNumberLabel()->text(), "2");
  CursorPulledAway away(probe(w.form).cuelist(), 1, 3);
  w.form->GoBack();
  expectChosenWithTheCursorAway(w, 1, 10);
  EXPECT_EQ(probe(w.form).cueNumberLabel()->text(), "1") << "cue 1 is the one started";
}

TEST(CueChoice, TheAdvanceDelaySelectsTheNextCueWhileTheCursorIsPulledAway) {
  ConsoleWindow w;
  CueRecord first = ConsoleWindow::cue(100, {{1, 10}}, 30);  // a 3 s fade
  first.advanceAfter = 1;
  first.advanceDelay = 5;  // half a second, well inside the fade
  writeThreeCues(w, first);
  w.start();
  autoAdvanceOn(w);
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  ASSERT_EQ(probe(w.form).cueNumberLabel()->text(), "1");
  ASSERT_EQ(w.S.Rows.CurrentCue(), 1);
  CursorPulledAway away(probe(w.form).cuelist(), 2, 3);
  w.clock.advance(500);
  expectChosenWithTheCursorAway(w, 2, 20);
}

// A remote "play 3" that arrives while the operator's GO asks about unrecorded changes waits for the
// whole answer: "No" replays the selected cue 2, and only then does cue 3 start, with its own fade.
TEST(CueChoice, ACommandArrivingDuringTheUnrecordedQuestionWaitsUntilTheAnswerHasReplayedTheCue) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 10}}), ConsoleWindow::cue(200, {{1, 20}}),
               ConsoleWindow::cue(300, {{1, 30}}, 30)});  // cue 3 fades in 3 s
  w.start();
  w.form->LoadCue(2);
  probe(w.form).ChannelEdits()[1]->setText("50");
  ASSERT_TRUE(w.S.Unrecorded);
  int asked = 0;
  setDialogHandler([&](const MessageSpec& spec) {
    asked += spec.title == "Unrecorded Changes";
    w.form->remote()->dispatcher().post([&w](QObject*) { w.form->remote()->ParseMsg("play 3"); });
    return DialogResult::No;
  });
  w.form->btnPlayClick();
  setDialogHandler({});
  ASSERT_EQ(asked, 1);
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2) << "the answer replayed cue 2 while the command waited";
  w.settle();
  EXPECT_EQ(w.S.Rows.CurrentCue(), 3) << "the command ran after the answer";
  w.clock.advance(100);
  w.settle();
  EXPECT_LT(w.S.CurrentLevels[1], 30.0f) << "cue 3 fades in, instead of being replayed at once";
  w.clock.advance(4000);
  w.settle();
  EXPECT_EQ(w.S.CurrentLevels[1], 30.0f);
}

// A double click plays the cue clicked, even when the cue that was running ended between the click
// and the double click and its end selected the cue after the clicked one.
TEST(CueChoice, ADoubleClickPlaysTheClickedCueWhenACueEndedBetweenItsClicks) {
  ConsoleWindow w;
  writeThreeCues(w);
  w.start();
  w.form->cueListEditing().cuelistClickCell(2);
  ASSERT_EQ(w.S.Rows.CurrentCue(), 2);
  w.form->CueDone();  // the cue played before ends: the selection moves on to cue 3
  ASSERT_EQ(w.S.Rows.CurrentCue(), 3);
  w.form->cueListEditing().cuelistDblClickCell(2);
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2);
  EXPECT_EQ(probe(w.form).cueNumberLabel()->text(), "2") << "cue 2 is the one started";
  EXPECT_EQ(cueLevel1(w), 20);
}
