// A notice has one button and a question two or more, and neither can be raised as the other: the
// compiler refuses a one-button question and a notice put as a question (checked here at compile
// time), and what each describes reaches the dialogs as it was made.

#include <gtest/gtest.h>

#include <QWidget>
#include <concepts>
#include <utility>

#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "tests/support/dialog_recorder.h"

namespace notice_and_question {

using Button = std::pair<QString, DialogResult>;

template <class... A>
concept Asks = requires(A... a) {
  showMessage(a...);
};
template <class... A>
concept Tells = requires(A... a) {
  showNotice(a...);
};
template <class... A>
concept OperatorAsks = requires(Operator& op, A... a) {
  op.ask(a...);
};
template <class... A>
concept OperatorTells = requires(Operator& op, A... a) {
  op.tell(a...);
};

// A question takes two or more answers.
static_assert(std::constructible_from<Question, QString, QString, DialogIcon, Answers>);
static_assert(std::constructible_from<Question, QString, QString, DialogIcon, const Button (&)[2]>);
static_assert(!std::constructible_from<Question, QString, QString, DialogIcon>);
static_assert(!std::constructible_from<Question, QString, QString, DialogIcon, NoticeButton>);
static_assert(!std::constructible_from<Question, QString, QString, DialogIcon, const Button (&)[1]>);
static_assert(!std::constructible_from<Question, Notice>);
// A notice takes one button.
static_assert(std::constructible_from<Notice, QString, QString, DialogIcon>);
static_assert(!std::constructible_from<Notice, QString, QString, DialogIcon, Answers>);
static_assert(!std::constructible_from<Notice, Question>);
// Asked is a question; told is a notice; nothing else gets to the dialogs.
static_assert(Asks<Question> && Asks<QString, QString, DialogIcon, Answers>);
static_assert(!Asks<Notice> && !Asks<QString, QString, DialogIcon> && !Asks<MessageSpec>);
static_assert(!Asks<QString, QString, DialogIcon, NoticeButton>);
static_assert(Tells<Notice> && Tells<QString, QString, DialogIcon> &&
              Tells<QString, QString, DialogIcon, NoticeButton>);
static_assert(!Tells<Question> && !Tells<MessageSpec> && !Tells<QString, QString, DialogIcon, Answers>);
static_assert(OperatorAsks<Question> && !OperatorAsks<Notice> && !OperatorAsks<QString, QString, DialogIcon>);
static_assert(OperatorTells<Notice> && !OperatorTells<Question> && !OperatorTells<MessageSpec>);

TEST(NoticeAndQuestion, EachReachesTheDialogsAsMadeAndANoticeIsNoQuestion) {
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  dialogs.answer(DialogResult::No);
  dialogs.answer(DialogResult::Ok);
  QWidget window;
  EXPECT_TRUE(
      showNotice(Notice("Cue running!", "Cannot record while a cue is running, sorry.", DialogIcon::Error)
                     .over(&window)));
  EXPECT_EQ(showMessage(Question("Delete Cue", "Delete Cue Call 2?", DialogIcon::Confirmation, Answers::YesNo)
                            .beside(&window, QPoint(200, 100))),
            DialogResult::No);
  EXPECT_TRUE(showNotice(Notice("Soft Patch Information", "x", DialogIcon::Information).captioned("&OK")));
  ASSERT_EQ(dialogs.shown.size(), 3u);
  const MessageSpec& notice = dialogs.shown[0];
  EXPECT_EQ(notice.text, "Cannot record while a cue is running, sorry.");
  EXPECT_EQ(notice.buttons, DialogButtons::Ok);
  EXPECT_EQ(notice.parent, &window);
  const MessageSpec& question = dialogs.shown[1];
  EXPECT_EQ(question.buttons, DialogButtons::YesNo);
  EXPECT_EQ(question.place, MessageSpec::Place::OffsetFromParent);
  EXPECT_EQ(question.position, QPoint(200, 100));
  EXPECT_EQ(buttonsText(dialogs.shown[2]), "OK");
  // Answered without a window, the notices closed at once; none of the three left a question open.
  EXPECT_FALSE(noticeOpen());
  EXPECT_EQ(openQuestionCount(), 0);
}

}  // namespace notice_and_question
