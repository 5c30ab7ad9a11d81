/*
 * Handles the browser's events for one session's page: dispatch maps a control name to a handler,
 * and each handler edits the page's state and, for a command, sends it through the pipe client and
 * logs the outcome in the memo. A set marks the state all sessions share as unsaved, and a GO is
 * held back by the save question while anything is unsaved. A GO or a read starts polling; each
 * timer tick looks for the console's reply file, takes its first line and deletes the file. A GO
 * disables Send, Next and Back until "done" arrives or the poll gives up.
 */
#include "webremote/remote_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "webremote/remote_pipe_client.h"

namespace webremote {

namespace {
// The console's reply file: absent, or its first line, after which the file is gone.
std::optional<QString> takeReplyLine(const QString& folder) {
  // With an empty folder the reply file is looked for in the process's current directory.
  const QString path =
      QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(RemotePage::kReplyFileName);
  if (!QFileInfo::exists(path)) return std::nullopt;
  QString line;
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      // A reply is a few characters; a longer first line is not one.
      const QByteArray head = file.read(4096);
      qsizetype end = head.size();
      for (qsizetype i = 0; i < head.size(); ++i)
        if (head[i] == '\r' || head[i] == '\n') {
          end = i;
          break;
        }
      line = QString::fromLatin1(head.left(end));
    }
  }
  // The inner block has closed the file by now. The file is removed even when it could not be
  // opened, which then yields an empty line, so the same file is never taken twice.
  QFile::remove(path);
  return line;
}

// A box's number; text that is not a number counts as 0.
int boxNumber(const QString& text, bool* ok = nullptr) {
  // Surrounding spaces are ignored: " 12 " gives 12, while "1a" gives 0 with ok false.
  bool good = false;
  const int n = text.trimmed().toInt(&good);
  if (ok) *ok = good;
  return good ? n : 0;
}
}  // namespace

RemotePage::RemotePage(RemoteShared& shared, RemotePipeClient& pipe, QString replyFolder)
    : shared_(shared), pipe_(pipe), replyFolder_(std::move(replyFolder)) {}

QString RemotePage::cleanPosted(const QString& text, int maxLength) {
  QString clean;
  clean.reserve(qMin(text.size(), qsizetype(maxLength)));
  for (QChar c : text) {
    // The bound counts kept characters only, so dropped control characters do not use up the
    // length: with maxLength 3, "1\n23" becomes "123".
    if (clean.size() >= maxLength) break;
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      continue;
    clean += c;
  }
  return clean;
}

// A null pointer leaves that text as it was, so an event that posts only some of the boxes keeps
// the others.
void RemotePage::setPostedTexts(const QString* commandLine, const QString* channel, const QString* level) {
  if (commandLine) state_.IWEdit1 = cleanPosted(*commandLine, kCommandLineMax);
  if (channel) state_.chnl = cleanPosted(*channel, kBoxMax);
  if (level) state_.level = cleanPosted(*level, kBoxMax);
}

bool RemotePage::dispatch(const QString& control, const QString& retValue) {
  // "btn" followed by one digit is a digit key, caught before the table; a name such as "btn10"
  // falls through and is unknown.
  if (control.size() == 4 && control.startsWith("btn") && control[3].isDigit()) {
    btnDigitClick(control[3].digitValue());
    return true;
  }
  struct Handler {
    const char* name;
    void (RemotePage::*handler)();
  };
  static const Handler handlers[] = {
      {"btndot", &RemotePage::btndotClick},       {"btnat", &RemotePage::btnatClick},
      {"btnPlay", &RemotePage::btnPlayClick},     {"btnSet", &RemotePage::btnSetClick},
      {"btnFull", &RemotePage::btnFullClick},     {"btnOut", &RemotePage::btnOutClick},
      {"btnplus10", &RemotePage::btnplus10Click}, {"btnminus10", &RemotePage::btnminus10Click},
      {"btnplus1", &RemotePage::btnplus1Click},   {"btnminus1", &RemotePage::btnminus1Click},
      {"btnRead", &RemotePage::btnReadClick},     {"btnRecord", &RemotePage::btnRecordClick},
      {"btnnext", &RemotePage::btnnextClick},     {"btnback", &RemotePage::btnbackClick},
      {"btnSend", &RemotePage::btnSendClick},     {"IWEdit1", &RemotePage::IWEdit1AsyncClick},
      {"chnl", &RemotePage::chnlAsyncClick},      {"IWTimer1", &RemotePage::IWTimer1Timer},
  };
  // The confirm answer is checked apart from the table because it carries retValue and is not a
  // button.
  if (control == kConfirmCallback) {
    MyConfirmCallback(retValue);
    return true;
  }
  for (const Handler& h : handlers) {
    if (control != QLatin1String(h.name)) continue;
    // A disabled button cannot be clicked.
    const bool disabled = (control == "btnSend" && !state_.btnSend) ||
                          (control == "btnnext" && !state_.btnnext) ||
                          (control == "btnback" && !state_.btnback);
    if (!disabled) (this->*h.handler)();
    // The name counts as known, so true is returned even when a disabled button's click is
    // ignored.
    return true;
  }
  return false;
}

void RemotePage::IWAppFormCreate() { ConnectPipe(); }

void RemotePage::IWAppFormDestroy() { pipe_.disconnectPipe(); }

void RemotePage::insertMemo(const QString& line) {
  state_.Memo1.prepend(line);
  qsizetype chars = 0;
  for (const QString& l : state_.Memo1) chars += l.size();
  // Drops the oldest lines until at most kMemoLines lines and kMemoChars characters remain, but
  // never the last one, so a single line longer than kMemoChars is kept whole.
  while (state_.Memo1.size() > 1 && (state_.Memo1.size() > kMemoLines || chars > kMemoChars))
    chars -= state_.Memo1.takeLast().size();
}

bool RemotePage::ConnectPipe() {
  const bool ok = pipe_.connectPipe();
  insertMemo(ok ? "Connected" : "Unable to Connect");
  return ok;
}

void RemotePage::SendMsg(const QString& text) {
  if (text.isEmpty()) return;
  // A disconnected pipe is reconnected first, which adds "Connected" or "Unable to Connect" to the
  // memo before the send's own line.
  if (!pipe_.isConnected()) ConnectPipe();
  const bool sent = pipe_.send(text + "\r\n");
  insertMemo(sent ? "Sent " + text : "Not Sent");
}

void RemotePage::checksave() { state_.confirmPending = true; }

void RemotePage::MyConfirmCallback(const QString& retValue) {
  // Only the answer to a question that was asked counts.
  if (!state_.confirmPending) return;
  state_.confirmPending = false;
  // Any answer other than "True" in any case, "false" or empty alike, discards the changes. The GO
  // that raised the question is not repeated; it has to be clicked again.
  if (retValue.compare("True", Qt::CaseInsensitive) == 0) {
    btnRecordClick();
  } else {
    SendMsg("reset");
    shared_.unsaved = false;
  }
}

void RemotePage::Adjust() {
  if (state_.chnl.isEmpty() || shared_.updating) return;
  // With channel "12" and level "50" this sends "set 12@50".
  SendMsg("set " + state_.chnl + "@" + state_.level);
  shared_.unsaved = true;
}

void RemotePage::poll(int intervalMs) {
  state_.timerInterval = intervalMs;
  state_.timerEnabled = true;
  // Any session's poll restarts the shared miss count, so the misses count from the latest poll of
  // any session.
  shared_.missCount = 0;
}

void RemotePage::setGoButtons(bool enabled) { state_.btnSend = state_.btnnext = state_.btnback = enabled; }

void RemotePage::btnDigitClick(int digit) {
  const QString d = QString::number(digit);
  // Once the command line has text, digits go there; otherwise they go to the channel box, capped
  // at 512: "51" followed by 3 gives "513", which becomes "512".
  if (!state_.IWEdit1.isEmpty()) {
    state_.IWEdit1 += d;
    return;
  }
  state_.chnl += d;
  bool ok = false;
  if (boxNumber(state_.chnl, &ok) > 512 && ok) state_.chnl = "512";
}

void RemotePage::btndotClick() {
  if (!state_.IWEdit1.isEmpty()) state_.IWEdit1 += '.';
}

void RemotePage::btnatClick() {
  if (!state_.IWEdit1.isEmpty()) state_.IWEdit1 += '@';
}

void RemotePage::btnPlayClick() {
  // A command line of up to five characters, such as "12@50", is kept after "Play "; an empty or
  // longer one is replaced.
  state_.IWEdit1 = state_.IWEdit1.isEmpty() || state_.IWEdit1.size() > 5 ? "Play " : "Play " + state_.IWEdit1;
}

void RemotePage::btnSetClick() {
  // Same as Play, but only a command line of up to four characters is kept.
  state_.IWEdit1 = state_.IWEdit1.isEmpty() || state_.IWEdit1.size() > 4 ? "Set " : "Set " + state_.IWEdit1;
}

void RemotePage::btnFullClick() {
  state_.level = "100";
  Adjust();
}

void RemotePage::btnOutClick() {
  state_.level = "0";
  Adjust();
}

void RemotePage::stepLevel(int delta) {
  // The level is clamped to 0–100, and an unreadable level counts as 0, so +10 on "abc" gives
  // "10".
  const int v = qBound(0, boxNumber(state_.level) + delta, 100);
  state_.level = QString::number(v);
  Adjust();
}

void RemotePage::btnReadClick() {
  if (state_.chnl.isEmpty()) return;
  SendMsg("read " + state_.chnl);
  poll(100);
}

void RemotePage::btnRecordClick() {
  SendMsg("record");
  shared_.unsaved = false;
}

void RemotePage::goCommand(const QString& command) {
  // With unsaved levels the GO is not sent; the save question is raised instead.
  if (shared_.unsaved) {
    checksave();
    return;
  }
  SendMsg(command);
  // Send, Next and Back stay disabled until a tick sees "done" or the poll gives up.
  setGoButtons(false);
  poll(1000);
}

void RemotePage::btnnextClick() { goCommand("play next"); }

void RemotePage::btnbackClick() { goCommand("back"); }

void RemotePage::btnSendClick() {
  QString line = state_.IWEdit1;
  if (line.trimmed().isEmpty()) return;
  // A line with '@' that does not begin with "set" in any case is taken as a set: "12@50" becomes
  // "set 12@50".
  if (!line.toUpper().startsWith("SET") && line.contains('@')) line = "set " + line;
  const QString upper = line.toUpper();
  if (upper.startsWith("SET") && line.contains('@')) {
    const qsizetype word = upper.indexOf("SET ");
    // The channel starts after "SET " when present, otherwise right after the three letters: "set
    // 12@50" gives channel "12" and level "50", and "SET12@5" gives "12" and "5". An '@' right
    // after the prefix leaves the channel empty.
    const qsizetype start = word >= 0 ? word + 4 : 3;
    const qsizetype at = line.indexOf('@');
    state_.chnl = at > start ? line.mid(start, at - start) : QString();
    state_.level = line.mid(at + 1);
    SendMsg(line);
    shared_.unsaved = true;
  }
  // A line that is neither a set nor a play is not sent, yet the command line is cleared in every
  // case past the blank check.
  if (upper.startsWith("PLAY")) {
    if (shared_.unsaved) {
      checksave();
    } else {
      setGoButtons(false);
      SendMsg(line);
      poll(1000);
    }
  }
  state_.IWEdit1.clear();
}

void RemotePage::IWEdit1AsyncClick() {
  // Clicking into a box empties it and asks the browser to move the focus to Send.
  state_.IWEdit1.clear();
  state_.focus = "btnSend";
}

void RemotePage::chnlAsyncClick() {
  state_.chnl.clear();
  state_.focus = "btnSend";
}

void RemotePage::fillLevelFromReply(const QString& line) {
  shared_.updating = true;
  // The level is the three characters after the first four of the reply: "read100" gives "100".
  state_.level = line.mid(4, 3);
  shared_.updating = false;
}

void RemotePage::IWTimer1Timer() {
  // A tick the browser sent after the timer was stopped is no tick.
  if (!state_.timerEnabled) return;
  const std::optional<QString> line = takeReplyLine(replyFolder_);
  if (line) {
    // Any reply stops the timer. "done" enables the GO buttons again, a "read" reply fills the
    // level box, and any other text is dropped.
    state_.timerEnabled = false;
    if (line->startsWith("read")) {
      fillLevelFromReply(*line);
      shared_.missCount = 0;
    } else if (*line == "done") {
      setGoButtons(true);
      shared_.missCount = 0;
      return;
    }
    // A GO still waits for its "done": keep polling at its pace until "done" or "No Response",
    // so Send, Next and Back cannot stay disabled.
    if (goPending()) poll(1000);
    return;
  }
  // The eleventh empty tick in a row gives up: it stops the timer, logs "No Response" and enables
  // the GO buttons again.
  if (++shared_.missCount > 10) {
    state_.timerEnabled = false;
    insertMemo("No Response");
    setGoButtons(true);
    shared_.missCount = 0;
  }
}

void RemotePage::PipeClient1PipeDisconnect() { insertMemo("Disconnected"); }

}  // namespace webremote
