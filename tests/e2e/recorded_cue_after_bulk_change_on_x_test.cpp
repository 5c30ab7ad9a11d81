// The operator's path through a bulk channel change and an unrecorded level, on a real X display
// (Xvfb with a window manager), driven by xdotool: cue 5 is clicked in the cue list, "Levels" sets
// channel 60 to 10 % in cue 17, a level comes in over the TCP remote, another cue is clicked and the
// real "Unrecorded Changes" question is answered Yes with its key. The levels go into cue 5, the cue
// selected when they were made: the cue file on disk and the USB Pro widget simulator's wire show it,
// and the first cue keeps its own levels.

#include <gtest/gtest.h>

#include <QFile>

#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace recorded_cue_after_bulk_change_on_x {

constexpr int kChannels = 64;
constexpr int kCues = 20;

// Cue k holds channel k at 5 k percent and channel 40 at k percent: every cue's levels differ.
CueRecord demoCue(int k) { return showCue(100 * k, {{k, percentToDmx(5 * k)}, {40, percentToDmx(k)}}); }

QByteArray recordBytes(const QString& path, int index) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  f.seek(qint64(index) * kCueRecordSize);
  return f.read(kCueRecordSize);
}

struct RecordedCueAfterBulkChangeOnX : ConsoleOnX {
  QString show;

  void SetUp() override {
    startDisplay();
    if (HasFatalFailure()) return;
    QByteArray cues;
    for (int k = 1; k <= kCues; ++k) cues += demoCue(k).encode();
    d.console.writeFile("show.lcue", cues);
    show = d.console.path("show.lcue");
    startConsole("show.lcue", kChannels);
  }

  QString waitForWindow(const QString& title) {
    QString w;
    ConsoleProcess::waitFor([&] { return !(w = windowTitled(title)).isEmpty(); });
    return w;
  }
  // Row `row` of the cue list (the maximized main window at 1280 x 800: rows of 24 pixels below the
  // header), in its description column.
  void clickCue(int row) { x.click(main, cueCell(row)); }
  static QPoint cueCell(int row) { return {99, 145 + 24 * (row - 1)}; }
  // A double click plays the cue.
  void playCue(int row) {
    const QPoint at = cueCell(row);
    x.xdotool({"mousemove", "--window", main, QString::number(at.x()), QString::number(at.y()), "click",
               "--repeat", "2", "--delay", "80", "1"});
  }
  // The text of channel `channel`'s level edit, as the remote "read" command answers it.
  QByteArray readLevel(int channel) {
    d.received.clear();
    d.send("read " + QByteArray::number(channel) + "\r\n");
    if (!d.waitForReply("\r\n")) return "(no answer)";
    return d.received.trimmed();
  }
  // The newest frame gives each channel (patched one to one) its level.
  bool waitForLevels(const std::vector<std::pair<int, int>>& levels) {
    return ConsoleProcess::waitFor([&] {
      for (const auto& [channel, level] : levels)
        if (d.wireLevel(channel) != level) return false;
      return true;
    });
  }
};

TEST_F(RecordedCueAfterBulkChangeOnX, YesRecordsIntoTheCueSelectedBeforeTheBulkChange) {
  clickCue(5);
  // Selecting shows the cue in the level edits (the output waits for GO).
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return readLevel(5) == "read25"; })) << "cue 5 was not selected";

  // "Levels": channel 60, new level 10, cue 17, Change, Exit.
  x.click(main, QPoint(614, 35));
  const QString bulk = waitForWindow("Change Channels in Cues");
  ASSERT_FALSE(bulk.isEmpty()) << "the bulk channel change did not open";
  ConsoleProcess::settle(500);
  x.click(bulk, QPoint(148, 28));  // the channel
  x.xdotool({"type", "--delay", "80", "60"});
  x.click(bulk, QPoint(148, 92));  // the new level
  x.xdotool({"type", "--delay", "80", "10"});
  x.click(bulk, QPoint(348, 122));  // the cue numbers
  x.xdotool({"type", "--delay", "80", "17"});
  x.click(bulk, QPoint(283, 152));  // Change
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    return uint8_t(CueRecord::decode(recordBytes(show, 16)).levels[59]) == percentToDmx(10);
  })) << "cue 17 did not get channel 60 at 10 percent";
  x.click(bulk, QPoint(414, 152));  // Exit
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return windowTitled("Change Channels in Cues").isEmpty(); }))
      << "the bulk channel change stayed open";
  const QByteArray firstBefore = recordBytes(show, 0);
  const QByteArray fifthBefore = recordBytes(show, 4);
  ASSERT_EQ(firstBefore, demoCue(1).encode());

  // A level over the TCP remote; the client then leaves, so that the console asks the operator.
  d.send("set 21@33\r\nread 21\r\n");
  ASSERT_TRUE(d.waitForReply("read33")) << d.received.toStdString();
  ASSERT_TRUE(d.waitForLevel(21, 84));
  d.client.disconnectFromHost();
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return d.client.state() == QAbstractSocket::UnconnectedState; }));
  ConsoleProcess::settle(1000);  // the console sees the client gone before the click

  clickCue(7);
  const QString question = waitForWindow("Unrecorded Changes");
  ASSERT_FALSE(question.isEmpty()) << "no question; dialogs: "
                                   << d.console.dialogs().join(" | ").toStdString();
  ASSERT_TRUE(answer(question, "alt+y")) << "Yes did not answer the question";

  // On disk: cue 5 took the live levels, the first cue is as it was.
  EXPECT_EQ(CueRecord::decode(recordBytes(show, 0)).levels.left(kChannels).toHex(' ').toStdString(),
            demoCue(1).levels.left(kChannels).toHex(' ').toStdString())
      << "the first cue keeps its own levels";
  EXPECT_TRUE(recordBytes(show, 0) == firstBefore) << "the first cue is as it was";
  const CueRecord fifth = CueRecord::decode(recordBytes(show, 4));
  CueRecord expected = CueRecord::decode(fifthBefore);
  expected.levels[20] = char(84);
  EXPECT_EQ(fifth.levels.left(kChannels).toHex(' ').toStdString(),
            expected.levels.left(kChannels).toHex(' ').toStdString())
      << "cue 5 holds the live levels: channel 21 at 33 percent";

  // On the wire: cue 1 plays its own levels, cue 5 the recorded ones.
  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(d.client, d.received));
  playCue(1);
  EXPECT_TRUE(waitForLevels({{1, percentToDmx(5)}, {40, percentToDmx(1)}, {21, 0}, {5, 0}}))
      << "cue 1 on the wire: ch1 " << d.wireLevel(1) << ", ch21 " << d.wireLevel(21);
  // Once cue 1 has ended the console selects cue 2; a cue picked before that would be passed over.
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return readLevel(2) == "read10"; }))
      << "cue 2 was not selected after cue 1";
  playCue(5);
  EXPECT_TRUE(waitForLevels({{5, percentToDmx(25)}, {40, percentToDmx(5)}, {21, 84}, {1, 0}}))
      << "cue 5 on the wire: ch5 " << d.wireLevel(5) << ", ch21 " << d.wireLevel(21);
  EXPECT_EQ(d.console.dialogCount("Unrecorded Changes"), 1) << d.console.dialogs().join(" | ").toStdString();
}

}  // namespace recorded_cue_after_bulk_change_on_x
