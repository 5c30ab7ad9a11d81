#include "platform/message_dialog.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/deferred_calls.h"

namespace {
DialogHandler& handler() {
  static DialogHandler h;
  return h;
}

DialogHandler& presenter() {
  static DialogHandler p;
  return p;
}

NoticePresenter& noticePresenter() {
  static NoticePresenter p;
  return p;
}

bool g_noticeOpen = false;
int g_noticesNotShown = 0;  // notices that came while the one on screen was open

std::function<void(const QString&)>& noticeLog() {
  static std::function<void(const QString&)> log;
  return log;
}

int g_openQuestions = 0;
bool g_defaultsOnly = false;

DeferredCalls& whenNoQuestion() {
  static DeferredCalls calls;
  return calls;
}

QString escaped(QString text) {
  text.replace('\\', "\\\\");
  text.replace('\n', "\\n");
  text.replace('\r', "\\r");
  text.replace('\t', "\\t");
  return text;
}

DialogResult parseAnswer(const QString& word, const MessageSpec& spec) {
  const QString w = word.trimmed().toLower();
  if (w == "ok") return DialogResult::Ok;
  if (w == "cancel") return DialogResult::Cancel;
  if (w == "retry") return DialogResult::Retry;
  if (w == "yes") return DialogResult::Yes;
  if (w == "no") return DialogResult::No;
  for (const auto& [caption, result] : spec.customButtons)
    if (QString(caption).remove('&').toLower() == w) return result;
  return defaultAnswer(spec);
}

bool answeredAtOnce() {
  return !qEnvironmentVariable("VQ_DIALOG_LOG").isEmpty() && dialogAnswerDelayMs() <= 0;
}

// Hands a dialog to whoever shows or answers it; questions count as open while they wait.
DialogResult present(const MessageSpec& spec);

void noticeClosed(const std::function<void()>& closed) {
  g_noticeOpen = false;
  if (g_noticesNotShown > 0 && noticeLog())
    noticeLog()("Notices not shown while one was on screen: " + QString::number(g_noticesNotShown));
  g_noticesNotShown = 0;
  if (closed) closed();
}

void noticeNotShown(const MessageSpec& spec) {
  if (++g_noticesNotShown > kNoticesLoggedInFull || !noticeLog()) return;
  QString text = spec.text;
  text.replace('\n', ' ').remove('\r');
  noticeLog()("Notice not shown: " + spec.title + ": " + text.left(200));
}

}  // namespace

void logDialog(const MessageSpec& spec, DialogResult result) {
  const QString logPath = qEnvironmentVariable("VQ_DIALOG_LOG");
  if (logPath.isEmpty()) return;
  QFile log(logPath);
  if (log.open(QIODevice::Append)) {
    const QString line = escaped(spec.title) + '\t' + escaped(spec.text) + '\t' + buttonsText(spec) + '\t' +
                         answerText(result) + '\n';
    log.write(line.toUtf8());
  }
}

void setDialogHandler(DialogHandler h) { handler() = std::move(h); }
void setDialogPresenter(DialogHandler p) { presenter() = std::move(p); }
void setNoticePresenter(NoticePresenter p) { noticePresenter() = std::move(p); }

bool noticeOpen() { return g_noticeOpen; }

void setNoticeLog(std::function<void(const QString& line)> log) { noticeLog() = std::move(log); }

bool showNotice(const Notice& notice, std::function<void()> closed) {
  const MessageSpec& spec = notice.spec();
  if (g_noticeOpen) {
    noticeNotShown(spec);
    return false;
  }
  g_noticeOpen = true;
  // Answered without a window (a test handler, the dialog log, no user interface, the program
  // ending): as any other dialog, and closed at once.
  if (handler() || answeredAtOnce() || !presenter() || !noticePresenter() || g_defaultsOnly) {
    try {
      present(spec);
    } catch (...) {
      g_noticeOpen = false;
      throw;
    }
    noticeClosed(closed);
    return true;
  }
  noticePresenter()(spec, [closed = std::move(closed)] { noticeClosed(closed); });
  return true;
}

bool showNotice(const QString& title, const QString& text, DialogIcon icon, NoticeButton button) {
  return showNotice(Notice(title, text, icon, button));
}

bool dialogsAnsweredWithoutWindows() {
  return bool(handler()) || g_defaultsOnly || !qEnvironmentVariable("VQ_DIALOG_LOG").isEmpty() ||
         dialogAnswerDelayMs() > 0;
}

int dialogAnswerDelayMs() { return qMax(0, qEnvironmentVariableIntValue("VQ_DIALOG_DELAY_MS")); }

// The words of VQ_DIALOG_ANSWERS are taken one per dialog, in the order the dialogs appear.
DialogResult scriptedAnswer(const MessageSpec& spec) {
  static int consumed = 0;
  const QStringList answers = qEnvironmentVariable("VQ_DIALOG_ANSWERS").split(',', Qt::SkipEmptyParts);
  return consumed < answers.size() ? parseAnswer(answers[consumed++], spec) : defaultAnswer(spec);
}

int openQuestionCount() { return g_openQuestions; }

void callWhenNoQuestionOpen(QObject* context, std::function<void()> then) {
  if (g_openQuestions == 0)
    DeferredCalls::post(context, std::move(then));
  else
    whenNoQuestion().add(context, std::move(then));
}

void answerQuestionsByDefault() { g_defaultsOnly = true; }

DialogResult showMessage(const Question& question) { return present(question.spec()); }

DialogResult showMessage(const QString& title, const QString& text, DialogIcon icon, Answers answers) {
  return showMessage(Question(title, text, icon, answers));
}

namespace {
DialogResult present(const MessageSpec& spec) {
  if (handler()) return handler()(spec);
  // When VQ_DIALOG_LOG names a file (and no delay is asked for), dialogs are logged there and
  // answered at once: by the next word of VQ_DIALOG_ANSWERS, or by their default button. This lets
  // a whole program run unattended.
  if (answeredAtOnce() && !g_defaultsOnly) {
    const DialogResult result = scriptedAnswer(spec);
    logDialog(spec, result);
    return result;
  }
  // Without a user interface (a program or test that installed none), or once the program is
  // ending, the default button answers.
  if (!presenter() || g_defaultsOnly) {
    const DialogResult result = defaultAnswer(spec);
    logDialog(spec, result);
    return result;
  }
  ++g_openQuestions;
  struct Closed {
    ~Closed() {
      if (--g_openQuestions > 0) return;
      whenNoQuestion().postAll();
    }
  } closed;
  return presenter()(spec);
}
}  // namespace
