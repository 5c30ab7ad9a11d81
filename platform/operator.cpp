#include "platform/operator.h"

#include <QTimer>

#include "platform/message_dialog.h"

DialogResult Operator::ask(const QString& title, const QString& text, DialogIcon icon,
                           DialogButtons buttons) {
  return ask(messageSpec(title, text, icon, buttons));
}

void Operator::whenNoQuestionOpen(QObject* context, std::function<void()> then) {
  QTimer::singleShot(0, context, std::move(then));
}

DialogResult DialogOperator::ask(const MessageSpec& question) { return showMessage(question); }

bool DialogOperator::tell(const MessageSpec& notice) {
  const bool shown = showNotice(notice, [this] {
    if (notShown_ > 0 && log_)
      log_("Notices not shown while one was on screen: " + QString::number(notShown_));
    notShown_ = 0;
  });
  if (shown) return true;
  if (++notShown_ <= kNoticesLoggedInFull && log_) {
    QString text = notice.text;
    text.replace('\n', ' ').remove('\r');
    log_("Notice not shown: " + notice.title + ": " + text.left(200));
  }
  return false;
}

bool DialogOperator::questionOpen() const { return openQuestionCount() > 0; }

void DialogOperator::whenNoQuestionOpen(QObject* context, std::function<void()> then) {
  callWhenNoQuestionOpen(context, std::move(then));
}
