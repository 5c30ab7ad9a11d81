/*
 * Tests of the log writer: setLogFolder names the folder, and WriteLog then appends lines of the
 * form "hh:mm:ss.mmm - text" with CRLF endings to LogFile.txt there, whatever the current folder
 * is. With no folder set, nothing is written. Writing runs no pending timer or posted call. A file
 * that reaches kLogFileLimit is moved to LogFile.old.txt, so at most two files exist. The
 * fixture's TearDown clears the folder, so each test starts with none set.
 */
#include "console/engine/log_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
// comparison rather than an error.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test names its own folder and leaves none behind for the next.
struct LogFileTest : ::testing::Test {
  QTemporaryDir dir;
  void TearDown() override { setLogFolder({}); }
};
}  // namespace

TEST_F(LogFileTest, AppendsTimeStampedLinesInTheFolderNamedWhateverTheCurrentFolder) {
  setLogFolder(dir.path());
  QTemporaryDir elsewhere;
  const QString old = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());  // opening a show changes the current folder
  WriteLog("abc");
  WriteLog("def");
  QDir::setCurrent(old);
  EXPECT_EQ(logFilePath(), dir.filePath("LogFile.txt"));
  EXPECT_FALSE(QFile::exists(elsewhere.filePath("LogFile.txt")));
  const QString text = QString::fromLocal8Bit(readAll(dir.filePath("LogFile.txt")));
  // The pattern is anchored at both ends and asks for exactly two lines, so an extra line, a
  // missing CRLF or a prefix before the time stamp all fail.
  const QRegularExpression lines(
      "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} - abc\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3} - def\r\n$");
  EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();
}

TEST_F(LogFileTest, NoFolderWritesNothing) {
  QTemporaryDir elsewhere;
  const QString old = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());
  WriteLog("abc");
  QDir::setCurrent(old);
  EXPECT_TRUE(logFilePath().isEmpty());
  EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(LogFileTest, WritingALineRunsNoOtherEvent) {
  setLogFolder(dir.path());
  bool ran = false;
  // A zero-delay timer and a queued call are both pending before the write; if WriteLog turned the
  // event loop, either one would set ran.
  QTimer::singleShot(0, [&ran] { ran = true; });
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  WriteLog("abc");
  EXPECT_FALSE(ran) << "a timer or a posted call ran inside the log writer";
  // Giving the loop a turn afterwards shows the events really were pending and run normally.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

TEST_F(LogFileTest, AFullLogStepsAsideAndTheNewestLinesAreKept) {
  setLogFolder(dir.path());
  {
    QFile full(dir.filePath("LogFile.txt"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    ASSERT_EQ(full.write(QByteArray(kLogFileLimit - 10, 'x')), kLogFileLimit - 10);
  }
  WriteLog("one older");
  WriteLog("newest");
  // The old file has exactly the bytes written above, so the step aside came before "one older"
  // was appended: a line that would pass the limit goes into a fresh file.
  EXPECT_EQ(readAll(dir.filePath("LogFile.old.txt")).size(), kLogFileLimit - 10);
  const QByteArray now = readAll(dir.filePath("LogFile.txt"));
  EXPECT_TRUE(now.endsWith(" - newest\r\n")) << now.toStdString();
  // Under 100 bytes means the fresh file holds only the two new lines.
  EXPECT_LT(now.size(), 100);

  // The next time the file is full, the older one is replaced: two files at most.
  {
    QFile full(dir.filePath("LogFile.txt"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(full.write(QByteArray(kLogFileLimit, 'y')), kLogFileLimit);
  }
  WriteLog("last");
  // The second step aside replaces LogFile.old.txt with the 'y' file, and the 'x' bytes are gone.
  EXPECT_EQ(readAll(dir.filePath("LogFile.old.txt")), QByteArray(kLogFileLimit, 'y'));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
