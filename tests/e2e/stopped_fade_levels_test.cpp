// A fade stopped halfway, seen from outside: the remote "read" answers the level on stage, and
// "record" stores the levels on stage into the cue file, not the targets the fade was heading for.
// Channels 1 and 2 drive addresses 11 and 12 (and channels 11 and 12 nothing), so a level read at
// the channel's number instead of at its address shows.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace stopped_fade_levels {

constexpr int kChannels = 64;

// Channels 1 and 2 on addresses 11 and 12, which drive nothing themselves.
QByteArray patchFile() { return softPatchFile({{1, "11"}, {2, "12"}, {11, ""}, {12, ""}}); }

// The levels of cue record `index` of the show file on disk.
QByteArray recordedLevels(const QString& path, int index) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  f.seek(qint64(index) * kCueRecordSize);
  return CueRecord::decode(f.read(kCueRecordSize)).levels;
}

struct StoppedFadeLevels : ::testing::Test, DrivenConsole {
  // The level the remote "read" answers for `channel` (percent), -1 when no answer came.
  int read(int channel) {
    received.clear();
    send("read " + QByteArray::number(channel) + "\r\n");
    static const QRegularExpression answer("read(\\d+)\r\n");
    QRegularExpressionMatch m;
    ConsoleProcess::waitFor(
        [&] {
          received += client.readAll();
          m = answer.match(QString::fromLatin1(received));
          return m.hasMatch();
        },
        10000);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
};

TEST_F(StoppedFadeLevels, AfterStopTheFieldsAndARecordHoldWhatIsOnStage) {
  // Cue 1: channel 2 at full. Cue 10: channel 1 to 55 %, channel 2 to 44 %, over 8 s.
  console.writeFile("vqlighting.spch", patchFile());
  console.writeFile("show.lcue",
                    showCue(100, {{2, 255}}).encode() +
                        showCue(1000, {{1, percentToDmx(55)}, {2, percentToDmx(44)}}, 80).encode());
  startOn("show.lcue", kChannels);
  if (HasFatalFailure()) return;
  send("goto 1\r\nplay 1\r\n");
  ASSERT_TRUE(waitForReply("done"));
  ASSERT_EQ(wireLevel(12), 255);
  send("goto 10\r\n");
  ConsoleProcess::settle(300);
  send("play 10\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(11) > 0; }));
  ConsoleProcess::settle(1500);
  send("stop\r\n");
  ConsoleProcess::settle(500);
  const int first = wireLevel(11), second = wireLevel(12);
  // Stopped on the way: neither channel has reached its cue level.
  ASSERT_GT(first, 0);
  ASSERT_LT(first, percentToDmx(55));
  ASSERT_GT(second, percentToDmx(44));
  ASSERT_LT(second, 255);

  // The fields show the stage, in percent.
  EXPECT_EQ(read(1), dmxToPercent(first)) << "on stage " << first;
  EXPECT_EQ(read(2), dmxToPercent(second)) << "on stage " << second;
  // Reading changed nothing on stage.
  EXPECT_EQ(wireLevel(11), first);
  EXPECT_EQ(wireLevel(12), second);

  // A record now stores the stage into cue 10 (the selected cue, the show's second record): the
  // level on stage, or the percent the field shows of it.
  received.clear();
  send("record\r\n");
  ConsoleProcess::settle(1000);
  const QByteArray cue10 = recordedLevels(console.path("show.lcue"), 1);
  ASSERT_GE(cue10.size(), 2);
  const auto isStage = [](int stored, int onStage) {
    return stored == onStage || stored == percentToDmx(dmxToPercent(onStage));
  };
  EXPECT_PRED2(isStage, int(uint8_t(cue10[0])), first);
  EXPECT_PRED2(isStage, int(uint8_t(cue10[1])), second);
  EXPECT_TRUE(console.dialogs().isEmpty()) << console.dialogs().join('\n').toStdString();
  EXPECT_TRUE(console.stop());
}

}  // namespace stopped_fade_levels
