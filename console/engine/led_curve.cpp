/*
 * Loads the 256-entry LED curve from a text file, and marks which channels pass through it using
 * the fixture map file.
 */
#include "console/engine/led_curve.h"

#include <QFile>
#include <QTextStream>

#include "console/engine/level_math.h"
#include "console/patch/fixture_map.h"

LedCurveRead loadLedCurve(EngineState& S, const QString& path) {
  LedCurveRead read;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    read.ok = false;
    return read;
  }
  QTextStream in(&file);
  // lineNumber doubles as the loop index, so a failure reports the 0-based line it stopped on; a
  // full read ends with it at 256.
  for (; read.lineNumber < 256; ++read.lineNumber) {
    if (in.atEnd()) {
      read.line.clear();
      read.ok = false;
      return read;
    }
    read.line = in.readLine();
    const int comma = read.line.indexOf(',');
    bool ok = false;
    // Only the text after the first comma counts; the entry's position is the line number. A line
    // with no comma fails (ok stays false). "10,300" stores 255 after the clamp below.
    const int v = comma < 0 ? 0 : read.line.mid(comma + 1).trimmed().toInt(&ok);
    if (!ok) {
      read.ok = false;
      return read;
    }
    S.LedCurve[size_t(read.lineNumber)] = clampDmx(v);
  }
  return read;
}

void markLedChannels(ConsoleState& S) {
  // The map as stored: the warm-up levels held in memory have no negative entries.
  FixtureMapFile map;
  FixtureMap::Table start{}, warmUp{};
  if (S.FixtureMapFile.isEmpty() || !map.open(S.FixtureMapFile) ||
      !map.readTable(FixtureMapRecord::Start, start) || !map.readTable(FixtureMapRecord::WarmUp, warmUp))
    return;
  map.close();
  for (int ch = 1; ch <= S.MaxChannels && ch <= kMaxChannelLimit; ++ch) {
    // A channel with a negative warm-up in the stored map is left with its flag unchanged.
    if (warmUp[size_t(ch)] < 0) continue;
    const int fixture = start[size_t(ch)];
    // With LEDcurve off, every mapped channel is cleared.
    S.LedChannels[size_t(ch)] = S.LEDcurve && fixture > 0 && fixture != kMoverScrollerChannel;
  }
}
