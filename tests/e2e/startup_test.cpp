#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTcpSocket>

#include "tests/e2e/console_process.h"

namespace {
// Waits until the console answers on its remote port: it has started and runs its event loop.
bool waitUntilUp() {
  QTcpSocket client;
  QByteArray greeting;
  return ConsoleProcess::connectUntilGreeted(client, greeting);
}

// The signal mask bits of SIGTERM in a line of /proc/<pid>/status ("SigBlk:", "SigCgt:"), or -1 when
// the process is gone.
int sigtermBit(qint64 pid, const QByteArray& field) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return (line.mid(field.size()).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  return -1;
}
}  // namespace

TEST(ConsoleStartup, StartsAndStopsCleanlyOnAnEmptySettingsFile) {
  ConsoleProcess console;
  console.writeSettings("");
  ASSERT_TRUE(console.start());
  ASSERT_TRUE(waitUntilUp());
  ASSERT_TRUE(console.running());
  ASSERT_TRUE(console.stop());
  EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(console.exitCode(), 0);
}

TEST(ConsoleStartup, SecondInstanceEndsAtOnceWithoutWindowOrDialog) {
  ConsoleProcess first;
  first.writeSettings("");
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(waitUntilUp());
  ASSERT_TRUE(first.running());

  ConsoleProcess second;
  second.writeSettings("[Settings]\nLogging=1\n");  // would show a dialog if it got that far
  second.process().setProcessChannelMode(QProcess::SeparateChannels);  // its standard error is read here
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.process().waitForFinished(5000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.dialogs().isEmpty());
  const QStringList errors =
      QString::fromLocal8Bit(second.process().readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors[0].contains("already running")) << errors[0].toStdString();
  EXPECT_TRUE(first.running());
  ASSERT_TRUE(first.stop());
}

TEST(ConsoleStartup, LoggingNoticeAppearsOnceAtLevelOne) {
  ConsoleProcess console;
  console.writeSettings("[Settings]\nLogging=1\n");
  ASSERT_TRUE(console.start());
  ASSERT_TRUE(console.waitForDialog("Logging is Enabled"))
      << "running: " << console.running() << " exit code: " << console.exitCode()
      << " dialogs: " << console.dialogs().join('\n').toStdString();
  ConsoleProcess::settle(500);
  ASSERT_TRUE(console.stop());
  ASSERT_EQ(console.dialogCount("Logging is Enabled"), 1);
  EXPECT_EQ(console.dialogs().filter("Logging is Enabled").first(),
            "Logging is Enabled\tActivity logging is enabled and will appear in the Tool window.\tOK\tOK");
}

TEST(ConsoleStartup, NoLoggingNoticeAtLevelZero) {
  ConsoleProcess console;
  console.writeSettings("[Settings]\nLogging=0\n");
  ASSERT_TRUE(console.start());
  ASSERT_TRUE(waitUntilUp());
  ASSERT_TRUE(console.stop());
  EXPECT_EQ(console.dialogCount("Logging is Enabled"), 0);
}

// A signal that arrives while the program still loads its libraries and connects to the display (a
// busy machine stretches that to seconds) closes the console in order, as it does later on: the
// settings are written and the program ends normally, never killed by the signal itself.
TEST(ConsoleStartup, ASignalWhileTheProgramLoadsClosesItInOrder) {
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    ConsoleProcess console;
    console.writeSettings("[Settings]\nLogging=-1\n");
    ASSERT_TRUE(console.start());
    const qint64 pid = console.process().processId();
    // The moment the console holds the signal back, before it can handle it: sent then, it must wait.
    for (;;) {
      const int held = sigtermBit(pid, "SigBlk:"), handled = sigtermBit(pid, "SigCgt:");
      if (held < 0 || handled == 1) break;  // gone, or past loading: this attempt missed the moment
      if (held == 1) {
        caught = true;
        ::kill(pid, SIGTERM);
        break;
      }
    }
    if (!caught) {
      ASSERT_TRUE(console.stop());
      continue;
    }
    ASSERT_TRUE(console.process().waitForFinished(60000));
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 0);
    QFile log(console.path("LogFile.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(" - ini updated")) << "the settings were written in the ordered close";
  }
  EXPECT_TRUE(caught) << "the console never held SIGTERM back while it loaded";
}
