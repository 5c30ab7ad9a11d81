// Closing the whole console by a signal (as Ctrl+C in run.sh's terminal ends it) with a level set
// from outside while no cue is selected: the change has no cue to go into and the show stays as it
// was, and the closing says so in its log file (and on its standard error, which run.sh's terminal
// shows).

#include <gtest/gtest.h>

#include <QFile>
#include <csignal>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ClosingWithoutCue, AChangeWithNoCueSelectedIsNotRecordedAndTheClosingSaysWhy) {
  DrivenConsole d;
  const QByteArray show = showCue(100).encode() + showCue(200).encode();
  d.console.writeFile("show.lcue", show);
  d.startOn("show.lcue", 64);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  d.send("set 2@33\r\n");
  ASSERT_TRUE(d.waitForLevel(2, 84));

  d.console.signal(SIGINT);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !d.console.running(); }));
  EXPECT_EQ(d.console.exitStatus(), QProcess::NormalExit);
  const QString said = "1 unrecorded change was not recorded because no cue was selected";
  const QString log = QString::fromUtf8(contents(d.console.path("LogFile.txt")));
  EXPECT_TRUE(log.contains(said)) << log.toStdString();
  EXPECT_EQ(contents(d.console.path("show.lcue")), show) << "the change went into the show";
}

TEST(ClosingWithoutCue, WithACueSelectedTheChangeIsRecordedAndNothingIsSaid) {
  DrivenConsole d;
  d.console.writeFile("show.lcue", showCue(100).encode() + showCue(200).encode());
  d.startOn("show.lcue", 64);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  d.send("goto 2\r\n");
  ConsoleProcess::settle(500);
  d.send("set 2@33\r\n");
  ASSERT_TRUE(d.waitForLevel(2, 84));
  // The client has gone (a connected one would be asked about the change instead), as a terminal's
  // one-off connection goes.
  d.client.disconnectFromHost();
  ConsoleProcess::settle(500);

  d.console.signal(SIGINT);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !d.console.running(); }));
  const QString log = QString::fromUtf8(contents(d.console.path("LogFile.txt")));
  EXPECT_FALSE(log.contains("not recorded")) << log.toStdString();
  const QByteArray after = contents(d.console.path("show.lcue"));
  ASSERT_EQ(after.size(), 2 * kCueRecordSize);
  EXPECT_EQ(uint8_t(CueRecord::decode(after.mid(kCueRecordSize, kCueRecordSize)).levels[1]), 84);
}

}  // namespace
