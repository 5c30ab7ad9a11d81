/*
 * Tests loadLedCurve, which reads "level, output" lines into S.LedCurve, and markLedChannels,
 * which sets S.LedChannels from the fixture map named by S.FixtureMapFile. A full curve has 256
 * lines, and outputs are clamped to 0 to 255. A failed read reports ok false, the zero-based
 * number of the line it stopped on and that line's text, and keeps the levels already read.
 * Marking uses each channel's start and warm-up entries in the map, and with the curve off it
 * clears channels.
 */
#include "console/engine/led_curve.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/patch/fixture_map.h"

namespace {

void writeText(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
  f.write(text.toUtf8());
}

// Line i maps level i to 255 - i, so level 100 reads as 155.
QString curveText(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) text += QString::number(i) + ", " + QString::number(255 - i) + "\n";
  return text;
}

TEST(LedCurve, ReadsEveryLevelsOutput) {
  QTemporaryDir dir;
  const QString path = dir.filePath("led.txt");
  writeText(path, curveText(256));
  ConsoleState S;
  const LedCurveRead read = loadLedCurve(S, path);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(S.LedCurve[0], 255);
  EXPECT_EQ(S.LedCurve[100], 155);
  EXPECT_EQ(S.LedCurve[255], 0);
}

TEST(LedCurve, OutputsAreClampedToDmx) {
  QTemporaryDir dir;
  const QString path = dir.filePath("led.txt");
  QString text = "0,300\n1,-4\n";
  for (int i = 2; i < 256; ++i) text += QString::number(i) + "," + QString::number(i) + "\n";
  writeText(path, text);
  ConsoleState S;
  EXPECT_TRUE(loadLedCurve(S, path).ok);
  EXPECT_EQ(S.LedCurve[0], 255);
  // 300 is clamped down to 255 and -4 up to 0.
  EXPECT_EQ(S.LedCurve[1], 0);
}

TEST(LedCurve, AShortFileNamesTheMissingLineAndKeepsWhatWasRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("led.txt");
  // With 10 lines the read stops at line number 10, the first past the end, with empty text.
  // Levels 0 to 9 are filled, so level 9 is 255 - 9 = 246, and level 20 keeps its 77.
  writeText(path, curveText(10));
  ConsoleState S;
  S.LedCurve[20] = 77;
  const LedCurveRead read = loadLedCurve(S, path);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.lineNumber, 10);
  EXPECT_TRUE(read.line.isEmpty());
  EXPECT_EQ(S.LedCurve[9], 246);
  EXPECT_EQ(S.LedCurve[20], 77);
}

TEST(LedCurve, ABadLineIsNamedWithItsNumber) {
  QTemporaryDir dir;
  const QString path = dir.filePath("led.txt");
  writeText(path, "0,1\n1,2\n2 3\n");
  ConsoleState S;
  const LedCurveRead read = loadLedCurve(S, path);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.lineNumber, 2);
  EXPECT_EQ(read.line, "2 3");
  EXPECT_EQ(S.LedCurve[1], 2);
}

TEST(LedCurve, AMissingFileFailsAtLineZero) {
  QTemporaryDir dir;
  ConsoleState S;
  const LedCurveRead read = loadLedCurve(S, dir.filePath("led.txt"));
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.lineNumber, 0);
  EXPECT_TRUE(read.line.isEmpty());
}

// A map where channel 1 is a fixture's, 2 a mover/scroller address, 3 no fixture's, 4 unpatched
// (negative warm-up level).
struct LedMap {
  QTemporaryDir dir;
  ConsoleState S;
  LedMap() {
    S.MaxChannels = 8;
    S.FixtureMapFile = dir.filePath("show.fmap");
    EXPECT_TRUE(CreatenewFile(S.FixtureMapFile, 0).ok());
    // Channel 1 starts a fixture, channel 2 is a mover/scroller address, and channel 3 has start
    // 0. Channel 4 has a start, but its warm-up of -1 marks it unpatched.
    FixtureMap::Table start{}, warmUp{};
    start[1] = 1;
    start[2] = kMoverScrollerChannel;
    start[4] = 1;
    warmUp[4] = -1;
    FixtureMapFile map;
    EXPECT_TRUE(map.open(S.FixtureMapFile));
    EXPECT_TRUE(map.writeTable(FixtureMapRecord::Start, start));
    EXPECT_TRUE(map.writeTable(FixtureMapRecord::WarmUp, warmUp));
    map.close();
  }
};

TEST(LedCurve, AFixturesChannelsGoThroughTheCurveWhenItIsOn) {
  LedMap m;
  m.S.LEDcurve = true;
  m.S.LedChannels[3] = true;
  m.S.LedChannels[4] = true;
  markLedChannels(m.S);
  // Channel 1 is marked, while 2 and 3 are cleared even though 3 was set beforehand.
  EXPECT_TRUE(m.S.LedChannels[1]);
  EXPECT_FALSE(m.S.LedChannels[2]);
  EXPECT_FALSE(m.S.LedChannels[3]);
  EXPECT_TRUE(m.S.LedChannels[4]);  // unpatched in the map: left as it was
}

TEST(LedCurve, NoChannelGoesThroughTheCurveWhenItIsOff) {
  LedMap m;
  m.S.LEDcurve = false;
  m.S.LedChannels[1] = true;
  markLedChannels(m.S);
  EXPECT_FALSE(m.S.LedChannels[1]);
}

TEST(LedCurve, WithoutAMapNothingChanges) {
  ConsoleState S;
  S.MaxChannels = 8;
  S.LEDcurve = true;
  S.LedChannels[1] = true;
  // With an empty map name, and then with a file that does not exist, the marks are left as they
  // were.
  markLedChannels(S);
  EXPECT_TRUE(S.LedChannels[1]);
  S.FixtureMapFile = "/nonexistent/show.fmap";
  markLedChannels(S);
  EXPECT_TRUE(S.LedChannels[1]);
}

}  // namespace
