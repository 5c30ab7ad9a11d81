/*
 * Appends timestamped lines to a single log file held in a process-wide target, rotating it to a
 * single old copy at the size limit.
 */
#include "console/engine/log_file.h"

#include <QDir>
#include <QFile>
#include <QTime>

#include "platform/operator.h"

namespace {
struct LogTarget {
  QString path;
  Operator* op = nullptr;
  bool failureReported = false;
};

LogTarget& target() {
  // The only LogTarget; setLogFolder and setLogOperator change it for every later WriteLog.
  static LogTarget t;
  return t;
}

QString oldLogPath(const QString& path) { return QFileInfo(path).absolutePath() + "/LogFile.old.txt"; }
}  // namespace

void setLogFolder(const QString& folder) {
  target().path = folder.isEmpty() ? QString() : QDir(folder).filePath("LogFile.txt");
}

QString logFilePath() { return target().path; }

void setLogOperator(Operator* op) { target().op = op; }

void WriteLog(const QString& text) {
  LogTarget& t = target();
  if (t.path.isEmpty()) return;
  const QByteArray line =
      (QTime::currentTime().toString("hh:mm:ss.zzz") + " - " + text + "\r\n").toLocal8Bit();
  QFile f(t.path);
  // The size is taken before opening. After the rename, the open below creates a new file at the
  // same path, so the line that crossed the limit starts the new file.
  if (f.size() + line.size() > kLogFileLimit) {
    // The newest lines are the ones worth keeping: the full file steps aside, replacing the older one.
    QFile::remove(oldLogPath(t.path));
    QFile::rename(t.path, oldLogPath(t.path));
  }
  const bool ok =
      f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size() && f.flush();
  // failureReported is never cleared in this file, so at most one report is made per process, and
  // only if an operator was set by then.
  if (!ok && !t.failureReported && t.op) {
    t.failureReported = true;
    t.op->tell("Log File error", "The log file LogFile.txt cannot be written: " + f.errorString(),
               DialogIcon::Warning);
  }
}
