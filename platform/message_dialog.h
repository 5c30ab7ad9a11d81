#pragma once

#include <QString>
#include <functional>

#include "platform/question.h"

class QObject;

// Every dialog of the programs goes through here: a question (two or more answers) or a notice
// (one button), see platform/question.h.

// Asks a question in a modal dialog and returns the answer.
DialogResult showMessage(const Question& question);
DialogResult showMessage(const QString& title, const QString& text, DialogIcon icon, Answers answers);

// Shows a notice: a message with nothing to choose, which no one waits for. It stays on screen
// until the operator closes it, while everything else goes on; `closed` is called then (at once when
// it is answered without a window). Only one notice is on screen at a time: while one is, this shows
// nothing and returns false; the notices not shown are written to the notice log (the first few in
// full) and counted, and the count is logged when the notice on screen is closed.
bool showNotice(const Notice& notice, std::function<void()> closed = {});
bool showNotice(const QString& title, const QString& text, DialogIcon icon,
                NoticeButton button = NoticeButton::Ok);
bool noticeOpen();
// Where the notices not shown are written (the program's log file).
void setNoticeLog(std::function<void(const QString& line)> log);

// Replaces the real dialogs (tests): the handler sees every dialog and gives its answer.
// An empty function restores the real dialogs.
using DialogHandler = std::function<DialogResult(const MessageSpec&)>;
void setDialogHandler(DialogHandler handler);
// True while message dialogs are answered without a window (a handler is set, or VQ_DIALOG_LOG
// names a file), or while they are answered late by a timer (VQ_DIALOG_DELAY_MS): the program's
// other dialogs (file choices) then open no window either.
bool dialogsAnsweredWithoutWindows();
// The real dialogs: the user interface installs how they are shown (platform/ui/message_box.h).
// Without one, every dialog gets its default answer.
void setDialogPresenter(DialogHandler presenter);
// How the real notices are shown: the presenter shows the notice and returns at once, calling
// `closed` when the operator has closed it. Without one, notices are shown as modal dialogs.
using NoticePresenter = std::function<void(const MessageSpec&, std::function<void()> closed)>;
void setNoticePresenter(NoticePresenter presenter);

// Questions on screen: how many real dialogs are waiting for their answer now (each runs a nested
// event loop), and a call made from the event loop once none is open any more (posted at once
// when none is open now). A call whose context has gone is dropped.
int openQuestionCount();
void callWhenNoQuestionOpen(QObject* context, std::function<void()> then);

// The program is ending: from now on every dialog gets its default answer at once, without a
// window (and is logged when VQ_DIALOG_LOG names a file).
void answerQuestionsByDefault();

// For the presenter of the real dialogs, when VQ_DIALOG_DELAY_MS is set (tests that run the real
// modal): the delay after which a dialog answers itself, 0 when it waits for the operator, and the
// answer it gives then (the next word of VQ_DIALOG_ANSWERS, or its default button).
int dialogAnswerDelayMs();
DialogResult scriptedAnswer(const MessageSpec& spec);
// Writes the dialog and its answer to the file VQ_DIALOG_LOG names (nothing when it names none).
// A dialog answered late is logged as it appears, with the answer it is going to give.
void logDialog(const MessageSpec& spec, DialogResult result);
