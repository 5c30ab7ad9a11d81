#pragma once

// Cues of the shows whole-program tests write: 64 channels, side files following the program.

#include <utility>
#include <vector>

#include "console/engine/cue_record.h"

// Cue `number` (cue number x 100) with the given levels (channel, DMX value), its fade up and down
// `fadeTenths` of a second each, of the given kind.
inline CueRecord showCue(int number, const std::vector<std::pair<int, int>>& levels = {}, int fadeTenths = 0,
                         int kind = kCueNormalDmx) {
  CueRecord c;
  c.cueNumber = number;
  c.setDescriptionText("cue " + QString::number(number / 100));
  c.channelCountField = 640;
  c.cueKind = kind;
  c.fadeUpTime = c.fadeDownTime = fadeTenths;
  for (const auto& [channel, level] : levels) c.levels[size_t(channel - 1)] = char(level);
  return c;
}
