/*
 * Loop step arithmetic on EngineState: finding jump-back rows, computing each flagged channel's
 * target, per-tick step and delays for a step, loading a submaster loop file into the tables and
 * flags, and sizing a submaster step in ticks.
 */
#include "console/engine/loop_steps.h"

#include <algorithm>
#include <cmath>

#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "platform/record_file.h"

namespace loops {

int findCueRow(const CueTables& cues, int from, int target) {
  const auto& numbers = cues.CueTable[CueColumn::Number];
  // The start is capped at the last row, and row 0 is never checked; e.g. from 10 in a 6-entry
  // column starts at row 5.
  for (int row = std::min(from, int(numbers.size()) - 1); row >= 1; --row)
    if (numbers[size_t(row)] == target) return row;
  return 0;
}

int findStepRow(const LoopTables& loops, int from, int target) {
  const auto& numbers = loops.LoopTable[LoopColumn::Number];
  for (int row = std::min(from, int(numbers.size()) - 1); row >= 1; --row)
    if (numbers[size_t(row)] == target) return row;
  return 0;
}

void computeStepTargets(EngineState& S, const LoopTables& loops, int b, bool subLoop, bool loopRunning,
                        double scale) {
  const auto& T = loops.LoopTable;
  const int timingMode = T[LoopColumn::TimingMode][size_t(b)];
  const int up = T[LoopColumn::FadeUpTicks][size_t(b)];
  const int down = T[LoopColumn::FadeDownTicks][size_t(b)];
  // A zero tick count becomes 1, so the division into LevelSteps below never divides by zero.
  S.UpTicks = up == 0 ? 1 : up;
  S.DownTicks = down == 0 ? 1 : down;
  // A timing mode other than 1 fades down as fast as up.
  if (timingMode != 1) S.DownTicks = S.UpTicks;
  // A submaster loop runs beside the cue list: the selected cue's levels stay what GO plays.
  QByteArray levels = loops.LoopLevels[size_t(b)];
  // Short step levels are padded with zeros so that levels[ch - 1] reads 0 for missing channels.
  if (levels.size() < kMaxChannelLimit) levels.append(QByteArray(kMaxChannelLimit - levels.size(), '\0'));
  if (!subLoop) S.CueLevels = levels;
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (!S.SubFlags[size_t(ch)]) continue;
    const int level = uint8_t(levels[ch - 1]);
    int target;
    if (subLoop)
      target = roundEven(level * scale);
    else if (loopRunning)
      target = level;
    else
      continue;
    S.TargetLevels[size_t(ch)] = target;
    // The target was already stored above; only the step and the delays are skipped.
    if (float(target) == S.CurrentLevels[size_t(ch)]) continue;
    if (S.RawChannels[size_t(ch)]) target = std::max<int>(target, S.Fixtures.WarmUpLevels[size_t(ch)]);
    S.TargetLevels[size_t(ch)] = target;
    const float diff = float(target) - S.CurrentLevels[size_t(ch)];
    // Per-tick change: current 0, target 100, UpTicks 50 gives 2 per tick; a fall is divided by
    // DownTicks.
    S.LevelSteps[size_t(ch)] = diff / float(target > S.CurrentLevels[size_t(ch)] ? S.UpTicks : S.DownTicks);
    S.UpDelayTicks[size_t(ch)] = T[LoopColumn::UpDelayTicks][size_t(b)];
    S.DownDelayTicks[size_t(ch)] = T[LoopColumn::DownDelayTicks][size_t(b)];
  }
}

std::optional<SubLoopLoad> readSubmasterLoop(EngineState& S, const QString& path, LoopTables& loops,
                                             Operator& op) {
  std::optional<LoopFileSteps> read = readLoopFileSteps(path, S.StepsPerSecond, op);
  if (!read) return std::nullopt;
  const int maxChannels = std::clamp(S.MaxChannels, 0, kCueLevelCount);
  SubLoopLoad load;
  // A channel takes part when it is above its warm-up level in any step; only the last step decides
  // whether the file repeats.
  std::array<bool, kChannelSlots> flags{};
  for (const CueRecord& c : read->records) {
    for (int ch = 1; ch <= maxChannels; ++ch)
      if (uint8_t(c.levels[ch - 1]) > (S.Fixtures.WarmUpLevels[size_t(ch)] & 0xFF)) flags[size_t(ch)] = true;
    // Each record overwrites LoopPosition, so the last step decides.
    load.LoopPosition = c.loopTarget > 0 ? 999999 : 0;
  }
  for (int ch = 1; ch <= maxChannels; ++ch)
    S.SubFlags[size_t(ch)] = S.SubFlags[size_t(ch)] || flags[size_t(ch)];
  // Channels outside the loop hold the output they had when the fader was raised.
  for (QByteArray& levels : read->tables.LoopLevels)
    for (int ch = 1; ch <= maxChannels && ch <= levels.size(); ++ch)
      if (!S.SubFlags[size_t(ch)]) levels[ch - 1] = char(S.DmxOutBuffer[size_t(ch - 1)]);
  loops = std::move(read->tables);
  return load;
}

int subStepTicks(int uptime, int downtime, int subFadeTicks, int subFadeStep) {
  // E.g. up 30, down 20, subFadeTicks 50 and subFadeStep 10 give max(30, 20, 40) = 40; a result of
  // 0 becomes 1.
  const int n = std::max({uptime, downtime, subFadeTicks - subFadeStep});
  return n == 0 ? 1 : n;
}

}  // namespace loops
