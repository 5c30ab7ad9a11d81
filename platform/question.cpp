/*
 * Builds the MessageSpec that describes a dialog, and maps buttons and answers to each other and
 * to text. Notice and Question each wrap one spec. Their chainable setters edit that spec in place
 * and return the object. defaultAnswer picks what a dialog answers when nobody chooses, and
 * buttonsText and answerText give the words the dialog log writes.
 */
#include "platform/question.h"

#include <QStringList>

MessageSpec messageSpec(const QString& title, const QString& text, DialogIcon icon, DialogButtons buttons) {
  MessageSpec m;
  m.title = title;
  m.text = text;
  m.icon = icon;
  m.buttons = buttons;
  return m;
}

MessageSpec messageSpecBeside(QWidget* parent, QPoint offset, const QString& title, const QString& text,
                              DialogIcon icon, DialogButtons buttons) {
  MessageSpec m = messageSpec(title, text, icon, buttons);
  m.place = MessageSpec::Place::OffsetFromParent;
  m.position = offset;
  m.parent = parent;
  return m;
}

namespace {
DialogButtons buttonsOf(NoticeButton button) {
  switch (button) {
    case NoticeButton::Ok:
      return DialogButtons::Ok;
    case NoticeButton::Cancel:
      return DialogButtons::Cancel;
    case NoticeButton::Retry:
      return DialogButtons::Retry;
  }
  // Reached only for a value outside the enum; it falls back to a single OK button.
  return DialogButtons::Ok;
}

void placeBeside(MessageSpec& spec, QWidget* parent, QPoint offset) {
  spec.place = MessageSpec::Place::OffsetFromParent;
  spec.position = offset;
  spec.parent = parent;
}

void placeAtScreen(MessageSpec& spec, QPoint position) {
  spec.place = MessageSpec::Place::Screen;
  spec.position = position;
}
}  // namespace

Notice::Notice(const QString& title, const QString& text, DialogIcon icon, NoticeButton button)
    : spec_(messageSpec(title, text, icon, buttonsOf(button))) {}

Notice& Notice::beside(QWidget* parent, QPoint offset) {
  placeBeside(spec_, parent, offset);
  return *this;
}

Notice& Notice::atScreen(QPoint position) {
  placeAtScreen(spec_, position);
  return *this;
}

// Sets only the parent, leaving place and position as they were.
Notice& Notice::over(QWidget* parent) {
  spec_.parent = parent;
  return *this;
}

// Replaces the notice's single button with one captioned button that answers what the old button
// would have answered by default. For example, a Retry notice captioned "Try again" still answers
// Retry. The answer is taken from the buttons as they are at this call.
Notice& Notice::captioned(const QString& caption) {
  spec_.customButtons = {{caption, defaultAnswer(spec_.buttons)}};
  spec_.buttons = DialogButtons::Custom;
  return *this;
}

Notice& Notice::rich() {
  spec_.richText = true;
  return *this;
}

// Answers::YesNo gives Yes and No buttons; every other value gives OK and Cancel.
Question::Question(const QString& title, const QString& text, DialogIcon icon, Answers answers)
    : spec_(messageSpec(title, text, icon,
                        answers == Answers::YesNo ? DialogButtons::YesNo : DialogButtons::OkCancel)) {}

Question::Question(OwnButtons, const QString& title, const QString& text, DialogIcon icon,
                   std::vector<std::pair<QString, DialogResult>> buttons)
    : spec_(messageSpec(title, text, icon, DialogButtons::Custom)) {
  spec_.customButtons = std::move(buttons);
}

Question& Question::beside(QWidget* parent, QPoint offset) {
  placeBeside(spec_, parent, offset);
  return *this;
}

Question& Question::atScreen(QPoint position) {
  placeAtScreen(spec_, position);
  return *this;
}

Question& Question::over(QWidget* parent) {
  spec_.parent = parent;
  return *this;
}

Question& Question::rich() {
  spec_.richText = true;
  return *this;
}

DialogResult defaultAnswer(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::Ok:
    case DialogButtons::OkCancel:
      return DialogResult::Ok;
    case DialogButtons::Cancel:
      return DialogResult::Cancel;
    case DialogButtons::Retry:
      return DialogResult::Retry;
    case DialogButtons::YesNo:
      return DialogResult::Yes;
    case DialogButtons::Custom:
      // With only the button kind to go on, a custom dialog answers Cancel. The spec overload
      // below picks the first custom button instead.
      return DialogResult::Cancel;
  }
  return DialogResult::Ok;
}

DialogResult defaultAnswer(const MessageSpec& spec) {
  // The first custom button is the default: buttons {Save, Discard} answer whatever Save's result
  // is. An empty custom list falls back to Cancel.
  if (spec.buttons == DialogButtons::Custom && !spec.customButtons.empty())
    return spec.customButtons.front().second;
  return defaultAnswer(spec.buttons);
}

QString buttonsText(const MessageSpec& spec) {
  if (spec.buttons != DialogButtons::Custom) return buttonsText(spec.buttons);
  QStringList captions;
  // Ampersands are dropped, so "&Save" and "&Discard" log as "Save,Discard", the same form
  // parseAnswer compares scripted answers against.
  for (const auto& [caption, result] : spec.customButtons) captions << QString(caption).remove('&');
  return captions.join(',');
}

QString buttonsText(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::Ok:
      return "OK";
    case DialogButtons::Cancel:
      return "Cancel";
    case DialogButtons::Retry:
      return "Retry";
    case DialogButtons::YesNo:
      return "Yes,No";
    case DialogButtons::OkCancel:
      return "OK,Cancel";
    case DialogButtons::Custom:
      return {};
  }
  return {};
}

QString answerText(DialogResult result) {
  switch (result) {
    case DialogResult::Ok:
      return "OK";
    case DialogResult::Cancel:
      return "Cancel";
    case DialogResult::Retry:
      return "Retry";
    case DialogResult::Yes:
      return "Yes";
    case DialogResult::No:
      return "No";
  }
  return {};
}
