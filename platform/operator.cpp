/*
 * Puts questions and notices to the operator: the base class builds a Question or Notice from
 * plain arguments, and DialogOperator passes every call to the global message dialogs.
 */
#include "platform/operator.h"

#include <QTimer>

#include "platform/message_dialog.h"

DialogResult Operator::ask(const QString& title, const QString& text, DialogIcon icon, Answers answers) {
  return ask(Question(title, text, icon, answers));
}

bool Operator::tell(const QString& title, const QString& text, DialogIcon icon, NoticeButton button) {
  return tell(Notice(title, text, icon, button));
}

void Operator::whenNoQuestionOpen(QObject* context, std::function<void()> then) {
  // The base class never has a question open, so the call is only deferred to the event loop.
  QTimer::singleShot(0, context, std::move(then));
}

DialogResult DialogOperator::ask(const Question& question) { return showMessage(question); }

bool DialogOperator::tell(const Notice& notice) { return showNotice(notice); }

DialogOperator::~DialogOperator() {
  // The notice log is global, so it is cleared only when this operator set it.
  if (logSet_) setNoticeLog({});
}

void DialogOperator::setLog(std::function<void(const QString& line)> log) {
  logSet_ = true;
  setNoticeLog(std::move(log));
}

bool DialogOperator::questionOpen() const { return openQuestionCount() > 0; }

void DialogOperator::whenNoQuestionOpen(QObject* context, std::function<void()> then) {
  callWhenNoQuestionOpen(context, std::move(then));
}
