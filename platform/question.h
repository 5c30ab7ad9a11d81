#pragma once

// A question or warning for the operator: its title, text, icon, buttons and placement, and the
// answers it can give. Plain data: the layers below the window put questions without knowing how
// (or whether) a window shows them.

#include <QPoint>
#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

class QWidget;

enum class DialogIcon { Warning, Error, Information, Confirmation };
enum class DialogButtons { Ok, Cancel, Retry, YesNo, OkCancel, Custom };
enum class DialogResult { Ok, Cancel, Retry, Yes, No };

struct MessageSpec {
  QString title;
  QString text;
  DialogIcon icon = DialogIcon::Information;
  DialogButtons buttons = DialogButtons::Ok;
  // Placement: at the dialog's default place, at a screen position, or at an offset from the
  // top-left corner of the window that raises it.
  enum class Place { Default, Screen, OffsetFromParent } place = Place::Default;
  QPoint position;
  QWidget* parent = nullptr;
  // Buttons of their own (DialogButtons::Custom): caption and the answer it gives, the first being
  // the default. "&" marks a caption's accelerator key.
  std::vector<std::pair<QString, DialogResult>> customButtons;
  // The text is rich text (bold words).
  bool richText = false;
};

// What the operator is shown comes in two kinds that never mix:
// - a Notice has one button and nothing to choose: it is shown and left on screen, and nobody waits
//   for it (no modal loop, no command from outside held while it stands);
// - a Question has two or more answers: it is modal, and what asked it waits for the answer.
// Neither can be made as the other: a notice takes one button, a question a set of two or more.

// Notices not shown (one was on screen) are logged; this many in full, the rest only counted.
constexpr int kNoticesLoggedInFull = 5;

// The one button of a notice.
enum class NoticeButton { Ok, Cancel, Retry };
// The answers of a question.
enum class Answers { YesNo, OkCancel };

class Notice {
 public:
  Notice(const QString& title, const QString& text, DialogIcon icon, NoticeButton button = NoticeButton::Ok);
  // Placed at `offset` from the top-left corner of the window `parent`.
  Notice& beside(QWidget* parent, QPoint offset);
  // Placed at a screen position.
  Notice& atScreen(QPoint position);
  // Above the window `parent` (at the default place).
  Notice& over(QWidget* parent);
  // The button's own caption ("&" marks its accelerator key).
  Notice& captioned(const QString& caption);
  // The text is rich text (bold words).
  Notice& rich();
  const MessageSpec& spec() const { return spec_; }
  const QString& title() const { return spec_.title; }
  const QString& text() const { return spec_.text; }
  QWidget* parent() const { return spec_.parent; }

 private:
  MessageSpec spec_;
};

class Question {
 public:
  Question(const QString& title, const QString& text, DialogIcon icon, Answers answers);
  // Buttons of its own: caption and the answer it gives, the first being the default. Two or more.
  template <std::size_t N>
  requires(N >= 2) Question(const QString& title, const QString& text, DialogIcon icon,
                            const std::pair<QString, DialogResult> (&buttons)[N])
      : Question(OwnButtons{}, title, text, icon,
                 std::vector<std::pair<QString, DialogResult>>(buttons, buttons + N)) {}
  Question& beside(QWidget* parent, QPoint offset);
  Question& atScreen(QPoint position);
  Question& over(QWidget* parent);
  Question& rich();
  const MessageSpec& spec() const { return spec_; }
  const QString& title() const { return spec_.title; }
  const QString& text() const { return spec_.text; }
  QWidget* parent() const { return spec_.parent; }

 private:
  struct OwnButtons {};
  Question(OwnButtons, const QString& title, const QString& text, DialogIcon icon,
           std::vector<std::pair<QString, DialogResult>> buttons);
  MessageSpec spec_;
};

// The common dialog description: title, text, icon and buttons, at the dialog's default place.
MessageSpec messageSpec(const QString& title, const QString& text, DialogIcon icon,
                        DialogButtons buttons = DialogButtons::Ok);
// The same, placed at `offset` from the top-left corner of the window `parent`.
MessageSpec messageSpecBeside(QWidget* parent, QPoint offset, const QString& title, const QString& text,
                              DialogIcon icon, DialogButtons buttons = DialogButtons::Ok);

// The answer a dialog gives when nobody chooses: its default button.
DialogResult defaultAnswer(DialogButtons buttons);
DialogResult defaultAnswer(const MessageSpec& spec);
QString buttonsText(DialogButtons buttons);
QString buttonsText(const MessageSpec& spec);
QString answerText(DialogResult result);
