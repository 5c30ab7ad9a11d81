#pragma once

// An operator for engine tests: it records every question it is asked and every notice it is told
// (in `asked`, in order; `told` counts the notices), and answers the questions from a queue, then
// with each question's default answer (or `otherwise`, where a test sets one).

#include <deque>
#include <optional>
#include <vector>

#include "platform/operator.h"

class ScriptedOperator : public Operator {
 public:
  using Operator::ask;
  using Operator::tell;
  bool tell(const Notice& notice) override {
    asked.push_back(notice.spec());
    ++told;
    return true;
  }
  DialogResult ask(const Question& q) override {
    const MessageSpec& question = q.spec();
    asked.push_back(question);
    if (!answers.empty()) {
      const DialogResult a = answers.front();
      answers.pop_front();
      return a;
    }
    return otherwise ? *otherwise : defaultAnswer(question);
  }
  std::vector<MessageSpec> asked;
  int told = 0;
  std::deque<DialogResult> answers;
  std::optional<DialogResult> otherwise;
};
