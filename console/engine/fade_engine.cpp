/*
 * Cue playback steps the engine state tick by tick. startCue sets each channel's target and
 * per-tick step, armFade sets how many ticks the fade counts, and tick, driven by the fade timer,
 * calls setValues until the count passes its total, then makes the closing step. Levels are kept
 * as floats in CurrentLevels and rounded only for output. A master fade stops the counting while
 * masterFadeStep scales the output, and finishNow makes every moving channel land on the next
 * tick.
 */
#include "console/engine/fade_engine.h"

#include <algorithm>
#include <cmath>

#include "console/engine/dmx_out_writer.h"
#include "console/engine/level_math.h"

namespace fade {

void armFade(EngineState& S, int uptime, int downtime) {
  int n = std::max(uptime, downtime);
  // Example: up 50 and down 30, with 60 ticks left of a running fade, arms 60 ticks, or 50 with
  // Shift.
  if (!S.GoWithShift) n = std::max(n, S.FadeTotalTicks - S.FadeTick);
  S.FadeTick = 0;
  S.ShownSeconds = 0;
  S.FadeTotalTicks = n == 0 ? 1 : n;
  S.FadeIdle = false;
}

void setCueTicks(EngineState& S, const CueTiming& cue) {
  // Zero ticks become 1 so that computeTargets never divides by zero.
  S.UpTicks = cue.fadeUpTicks == 0 ? 1 : cue.fadeUpTicks;
  S.DownTicks = cue.fadeDownTicks == 0 ? 1 : cue.fadeDownTicks;
  if (cue.timingMode == 0) S.DownTicks = S.UpTicks;
  if (S.GoWithCtrl) S.UpTicks = S.DownTicks = 1;
}

void computeTargets(EngineState& S, const CueTiming& cue) {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (!S.ChannelLocked[ch - 1]) S.ChannelSelected[ch - 1] = false;
    if (S.SubLoopActive && S.SubFlags[ch]) continue;
    // CueLevels is 0-based and may be shorter than the channel count: a missing entry counts as 0,
    // and each byte is read unsigned (0 to 255).
    const int cueByte = ch - 1 < S.CueLevels.size() ? uint8_t(S.CueLevels[ch - 1]) : 0;
    int target = std::max(cueByte, S.SubChannelLevels[ch]);
    if (S.RawChannels[ch]) target = std::max<int>(target, S.Fixtures.WarmUpLevels[ch]);
    S.TargetLevels[ch] = target;
    // A channel that already shows its target after rounding, or that has a fixture of its own,
    // gets no step, and its delay counters keep their old values.
    if (roundEven(S.CurrentLevels[ch]) == target || S.Patch.ChannelFixture[ch] > 0) {
      S.LevelSteps[ch] = 0;
      continue;
    }
    const float diff = float(target) - S.CurrentLevels[ch];
    // Example: from 0 to 255 over 100 up ticks the step is 2.55 a tick, and from 255 to 0 over 50
    // down ticks it is -5.1.
    S.LevelSteps[ch] = target > S.CurrentLevels[ch] ? diff / float(S.UpTicks) : diff / float(S.DownTicks);
    S.UpDelayTicks[ch] = S.GoWithCtrl ? 0 : cue.upDelayTicks;
    S.DownDelayTicks[ch] = S.GoWithCtrl ? 0 : cue.downDelayTicks;
  }
}

FadeLength startCue(EngineState& S, const CueTiming& cue, bool followSpotAlert) {
  setCueTicks(S, cue);
  computeTargets(S, cue);
  // Ctrl or a follow-spot alert asks for two ticks, though armFade still keeps what is left of a
  // running fade unless Shift is held.
  if (S.GoWithCtrl || followSpotAlert) return {2, 2};
  return {S.UpTicks + cue.upDelayTicks, S.DownTicks + cue.downDelayTicks};
}

void setValues(EngineState& S) {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    float& step = S.LevelSteps[ch];
    if (step == 0 || S.Patch.ChannelFixture[ch] > 0 || S.ChannelLocked[ch - 1]) continue;
    if (S.Patch.PatchTable[ch] == QLatin1String("||")) continue;
    if (step > 0) {
      const int left = --S.UpDelayTicks[ch];
      if (left >= 0) S.UpDelayText = QString::number(roundEven(double(left) / S.StepsPerSecond));
    } else {
      const int left = --S.DownDelayTicks[ch];
      if (left >= 0) S.DownDelayText = QString::number(roundEven(double(left) / S.StepsPerSecond));
    }
    // A delay of d ticks holds the channel for d ticks. With an up delay of 2, the counter passes
    // 1 and 0 while the channel waits, and the channel moves on the third tick, when the counter
    // reaches -1.
    if (S.UpDelayTicks[ch] >= 0 && S.DownDelayTicks[ch] >= 0) continue;
    float v = S.CurrentLevels[ch] + step;
    const float target = float(S.TargetLevels[ch]);
    // An overshoot is set to the exact target and the channel's step ends, so float steps cannot
    // leave a channel short of its target or past it.
    if ((step < 0 && v <= target) || (step > 0 && v >= target)) {
      v = target;
      step = 0;
    }
    S.CurrentLevels.set(ch, v);
    dmxout::writeChannel(S, dmxout::Writer::FadeStep, ch, clampDmx(roundEven(v)));
  }
}

Tick tick(EngineState& S, const std::function<void()>& sendStep) {
  if (S.MasterFadeActive) {
    --S.MasterFadeDelay;
    return Tick::MasterWait;
  }
  setValues(S);
  if (S.FadeTotalTicks < 0) return Tick::Stepped;
  // With a total of n, the ticks at FadeTick 0 to n step and count, and the tick after them ends
  // the fade. A negative total never ends the fade.
  if (S.FadeTick <= S.FadeTotalTicks) {
    ++S.FadeTick;
    return Tick::Stepped;
  }
  // Closing step: whatever is still moving takes one more step, then the fade is over.
  if (sendStep) sendStep();
  setValues(S);
  S.GoWithCtrl = false;
  S.GoWithShift = false;
  S.FadeIdle = true;
  return Tick::Ended;
}

bool masterFadeStep(EngineState& S) {
  S.MasterFadeFactor += S.MasterFadeStep;
  const bool done = S.MasterFadeFactor <= 0;
  if (done) {
    S.MasterFadeFactor = 0;
    S.SubFaders.allDown();
  }
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (S.Patch.PatchTable[ch] == QLatin1String("||")) continue;
    // At the end the channel stays at the level it faded to (its warm-up level), not at the level
    // it started from.
    dmxout::writeChannel(S, dmxout::Writer::MasterFade, ch,
                         roundEven(S.CurrentLevels[ch] * S.MasterFadeFactor), [&](const dmxout::Written& w) {
                           if (done) S.CurrentLevels.set(ch, float(w.level));
                         });
  }
  return done;
}

void foldMasterFade(EngineState& S) {
  // A master fade is folded only when its factor is strictly between 0 and 1 during a running
  // fade. Example: level 200 at factor 0.4 becomes 80.
  if (S.MasterFadeActive && !S.FadeIdle && S.MasterFadeFactor > 0 && S.MasterFadeFactor < 1) {
    for (int ch = 1; ch <= S.MaxChannels; ++ch) {
      if (S.Patch.PatchTable[ch] == QLatin1String("||")) continue;
      S.CurrentLevels.set(ch, float(roundEven(S.CurrentLevels[ch] * S.MasterFadeFactor)));
    }
  }
  S.MasterFadeFactor = 1;
}

int remainingSeconds(const EngineState& S) {
  // Example: 100 total ticks, at tick 40, with 20 steps a second, leaves 60 ticks and shows 3
  // seconds. Past the end it shows 0.
  return std::max(0, roundEven(double(S.FadeTotalTicks - S.FadeTick) / S.StepsPerSecond));
}

void finishNow(EngineState& S) {
  if (S.FadeTick > S.FadeTotalTicks) return;  // already landing on the next tick
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    float& step = S.LevelSteps[ch];
    if (step == 0) continue;
    // Delays of -1 let setValues move the channel on the next step, because it waits only while
    // both counters are 0 or more.
    S.UpDelayTicks[ch] = -1;
    S.DownDelayTicks[ch] = -1;
    // Adding 255 to the step makes the next step reach or pass any target from 0 to 255, so the
    // channel lands on its target.
    step += step > 0 ? 255 : -255;
  }
  // Setting FadeTick past the total makes the next tick() the ending one.
  S.FadeTick = S.FadeTotalTicks + 1;
}

}  // namespace fade
