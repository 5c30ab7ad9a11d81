// The show's file chooser, opened from the File menu as an operator does on a real X display (Xvfb,
// with and without a window manager), while commands arrive over TCP: nothing runs and nothing is
// written while it is open; cancelled, the commands run in the order they came. A signal while it is
// open ends the console in order.

#include <gtest/gtest.h>

#include <QFile>
#include <csignal>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"

namespace {

constexpr int kAnsweredAfterMs = 10000;

// With and without a window manager.
struct FileChooserOnX : ConsoleOnX, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    // Questions and the file chooser are real windows, answered (the chooser cancelled) this late.
    dialogDelayMs = kAnsweredAfterMs;
    startWith({{"show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}).encode() +
                                 showCue(300, {{3, 255}}).encode()}},
              "show.lcue", 64, GetParam());
  }

  QByteArray show() {
    QFile f(d.console.path("show.lcue"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // File > Load Show from the keyboard (the menu opens on "New Show"); the chooser's window.
  QString openChooser() {
    focusMain();
    x.xdotool({"key", "--delay", "150", "alt+f", "Down", "Return"});
    QString open;
    ConsoleProcess::waitFor([&] { return !(open = chooser()).isEmpty(); }, kAnsweredAfterMs / 2);
    return open;
  }
  QString chooser() {
    for (const QString& w : x.windowsOf(d.console.process().processId()))
      if (x.xdotool({"getwindowname", w}) == "Select Cue file") return w;
    return {};
  }
};

TEST_P(FileChooserOnX, NothingRunsOrIsWrittenWhileItIsOpenAndTheCommandsRunAfterIt) {
  d.send("goto 2\r\nread 2\r\n");
  ASSERT_TRUE(d.waitForReply("read")) << d.received.toStdString();
  const QByteArray before = show();
  ASSERT_EQ(before.size(), 3 * kCueRecordSize);

  ASSERT_FALSE(openChooser().isEmpty()) << "the file chooser did not open";

  d.received.clear();
  d.send("set 7@33\r\nrecord\r\nread 7\r\n");
  ConsoleProcess::settle(1500);
  d.received += d.client.readAll();
  EXPECT_TRUE(d.received.isEmpty()) << "a command ran under the open chooser: " << d.received.toStdString();
  EXPECT_EQ(show(), before) << "the show changed under the open chooser";

  // Cancelled: the commands run.
  ASSERT_TRUE(d.waitForReply("read33\r\n")) << d.received.toStdString();
  EXPECT_TRUE(chooser().isEmpty());
  // The held record ran after the chooser closed, on the cue that was current: cue 2.
  const QByteArray after = show();
  ASSERT_EQ(after.size(), 3 * kCueRecordSize);
  const CueRecord two = CueRecord::decode(after.mid(kCueRecordSize, kCueRecordSize));
  EXPECT_EQ(two.cueNumber, 200);
  EXPECT_EQ(uint8_t(two.levels[6]), 84);
  EXPECT_EQ(after.left(kCueRecordSize), before.left(kCueRecordSize));
  EXPECT_EQ(after.mid(2 * kCueRecordSize), before.mid(2 * kCueRecordSize));
}

TEST_P(FileChooserOnX, ASignalWhileItIsOpenEndsTheConsoleInOrder) {
  const QByteArray before = show();
  ASSERT_FALSE(openChooser().isEmpty()) << "the file chooser did not open";
  d.send("set 7@33\r\nrecord\r\n");
  d.console.signal(SIGTERM);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !d.console.running(); }));
  EXPECT_EQ(d.console.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(show(), before) << "a command held by the chooser ran during the close";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FileChooserOnX, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

}  // namespace
