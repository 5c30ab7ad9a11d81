#pragma once

// The person at the console, as the layers below the window know them: a question is put to the
// operator and the answer comes back; a notice is told and nobody waits for it. Those layers never
// open a window and never decide when one may open; they are handed an Operator, and the window
// implements it (tests hand in one that answers from a script).

#include <QString>
#include <functional>

#include "platform/question.h"

class QObject;

class Operator {
 public:
  virtual ~Operator() = default;
  // A question: two or more answers, and the asker waits for the one given.
  virtual DialogResult ask(const Question& question) = 0;
  DialogResult ask(const QString& title, const QString& text, DialogIcon icon, Answers answers);

  // A notice: a message with nothing to choose. It is shown without waiting for it, so that nothing
  // stops while it is on screen. False when it was not shown (another notice is on screen).
  virtual bool tell(const Notice& notice) = 0;
  bool tell(const QString& title, const QString& text, DialogIcon icon,
            NoticeButton button = NoticeButton::Ok);

  // True while a question is on screen waiting for its answer (its window lets events run meanwhile):
  // input from outside that could ask another one waits until it is answered.
  virtual bool questionOpen() const { return false; }
  // Calls `then` from the event loop once no question is open (soon, when none is open now). Nothing
  // is called once `context` has gone.
  virtual void whenNoQuestionOpen(QObject* context, std::function<void()> then);
};

// The operator of the message dialogs (platform/message_dialog.h): what the programs hand in. The
// window that owns one hands it to the parts below it; nothing reaches for it from a global.
class DialogOperator : public Operator {
 public:
  ~DialogOperator() override;
  using Operator::ask;
  using Operator::tell;
  DialogResult ask(const Question& question) override;
  // One notice on screen at a time; later ones are written to the log (the first few in full) and
  // counted, and the count is logged when the notice on screen is closed.
  bool tell(const Notice& notice) override;
  // The log of the notices not shown (every notice of the program, see setNoticeLog), for as long as
  // this operator lives.
  void setLog(std::function<void(const QString& line)> log);
  static constexpr int kNoticesLoggedInFull = ::kNoticesLoggedInFull;
  bool questionOpen() const override;
  void whenNoQuestionOpen(QObject* context, std::function<void()> then) override;

 private:
  bool logSet_ = false;
};
