// The real message boxes, answered late: their nested event loops run as they do for the operator.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <optional>

#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "platform/ui/message_box.h"
#include "tests/support/dialog_recorder.h"

namespace {

class RealBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariable("VQ_DIALOG_LOG").isEmpty())
      GTEST_SKIP() << "dialogs are answered from the environment";
    installMessageBoxes();
  }
  void TearDown() override {
    qunsetenv("VQ_DIALOG_DELAY_MS");
    qunsetenv("VQ_DIALOG_ANSWERS");
    setDialogPresenter({});
    setNoticePresenter({});
  }
  static int visibleBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<QMessageBox*>(w) && w->isVisible();
    return n;
  }
  static Question question(Answers answers, const QString& text = "Save to that cue?") {
    return Question("Unrecorded Changes", text, DialogIcon::Confirmation, answers);
  }
};

}  // namespace

TEST_F(RealBoxes, ADelayedAnswerRunsTheModalAndTellsWhenNoQuestionIsOpen) {
  qputenv("VQ_DIALOG_DELAY_MS", "150");
  qputenv("VQ_DIALOG_ANSWERS", "No");
  bool seenOpen = false;
  QObject context;
  bool calledBack = false;
  QTimer::singleShot(30, [&] {
    seenOpen = visibleBoxes() == 1 && testOperator().questionOpen() && openQuestionCount() == 1;
    testOperator().whenNoQuestionOpen(&context, [&] { calledBack = true; });
  });
  EXPECT_EQ(showMessage(question(Answers::YesNo)), DialogResult::No);
  EXPECT_TRUE(seenOpen) << "the box was on screen with its event loop running";
  EXPECT_FALSE(testOperator().questionOpen());
  EXPECT_FALSE(calledBack) << "called from the event loop, not from inside the close";
  QCoreApplication::processEvents();
  EXPECT_TRUE(calledBack);
  EXPECT_TRUE(dialogsAnsweredWithoutWindows()) << "file choices open no window in this mode";
}

TEST_F(RealBoxes, TheSameQuestionAskedAgainWhileOpenJoinsItInsteadOfStacking) {
  qputenv("VQ_DIALOG_DELAY_MS", "300");
  int boxesWhileJoined = -1;
  std::optional<DialogResult> second;
  QTimer::singleShot(40, [&] {
    QTimer::singleShot(40, [&] { boxesWhileJoined = visibleBoxes(); });
    second = showMessage(question(Answers::YesNo));
  });
  const DialogResult first = showMessage(question(Answers::YesNo));
  EXPECT_EQ(boxesWhileJoined, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, first);
  EXPECT_EQ(first, DialogResult::Yes);  // the default button answered
  // Another question (a different text) is a box of its own.
  int boxesWithOther = -1;
  QTimer::singleShot(40, [&] {
    QTimer::singleShot(40, [&] { boxesWithOther = visibleBoxes(); });
    showMessage(question(Answers::OkCancel, "Something else"));
  });
  showMessage(question(Answers::YesNo));
  EXPECT_EQ(boxesWithOther, 2);
}

TEST_F(RealBoxes, ClosingForTheEndAnswersCancelOrTheDefault) {
  qputenv("VQ_DIALOG_DELAY_MS", "600000");
  struct Case {
    Answers answers;
    DialogResult closedWith;
  };
  for (const Case& c :
       {Case{Answers::OkCancel, DialogResult::Cancel}, Case{Answers::YesNo, DialogResult::Yes}}) {
    QTimer::singleShot(30, [] { closeOpenMessageBoxes(); });
    EXPECT_EQ(showMessage(question(c.answers)), c.closedWith) << int(c.answers);
    EXPECT_EQ(visibleBoxes(), 0);
  }
}

// A notice (nothing to choose) is shown without a modal loop: the caller goes on at once and no
// question counts as open. One is on screen at a time; the others are logged, the first few in
// full, and counted when it closes.
TEST_F(RealBoxes, ANoticeIsShownWithoutWaitingOneAtATimeAndTheOthersAreCounted) {
  QStringList log;
  DialogOperator op;
  op.setLog([&log](const QString& line) { log << line; });
  const Notice first("OSC message error", "OSC message \"hello\"\n\rcould not be recognized.",
                     DialogIcon::Information);
  const Notice other("Remote problem", "The Remote reports: x", DialogIcon::Error, NoticeButton::Cancel);
  EXPECT_TRUE(op.tell(first));
  EXPECT_EQ(visibleBoxes(), 1);
  EXPECT_TRUE(noticeOpen());
  EXPECT_FALSE(op.questionOpen());
  EXPECT_EQ(openQuestionCount(), 0);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(op.tell(other));
  EXPECT_EQ(visibleBoxes(), 1);
  ASSERT_EQ(log.size(), DialogOperator::kNoticesLoggedInFull);
  EXPECT_EQ(log[0], "Notice not shown: Remote problem: The Remote reports: x");

  // The operator clicks OK: the count goes to the log, and the next notice is shown.
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isModal());
  ASSERT_EQ(box->buttons().size(), 1);
  box->buttons().first()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(noticeOpen());
  EXPECT_EQ(log.last(), "Notices not shown while one was on screen: 7");
  EXPECT_TRUE(op.tell(other));
  EXPECT_EQ(visibleBoxes(), 1);
  // Closing for the end closes notices too.
  closeOpenMessageBoxes();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(visibleBoxes(), 0);
  EXPECT_FALSE(noticeOpen());
}
