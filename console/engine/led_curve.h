#pragma once

// The LED curve: a dimmer level (0..255) becomes the level an LED fixture's intensity channel is
// sent, read from the text file beside the program ("level,output" on each of its 256 lines), and
// which channels go through it: the fixtures' channels of the map, when the curve is switched on.

#include <QString>

#include "console/engine/console_state.h"

// What reading the curve found. On a bad or missing line the curve keeps the values read before it.
struct LedCurveRead {
  bool ok = true;
  QString line;    // the line that could not be read (empty at the end of the file)
  int lineNumber = 0;  // 0-based
};

// Reads the curve file at `path` into S.LedCurve.
LedCurveRead loadLedCurve(EngineState& S, const QString& path);

// Marks each patched channel of the show's fixture map (a channel with a warm-up level) as going
// through the curve or not: a fixture's channel while the curve is on, never a mover/scroller
// address. Without a map yet nothing changes: the first activation makes it and reads it.
void markLedChannels(ConsoleState& S);
