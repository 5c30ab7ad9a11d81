/*
 * Builds each frame byte from two layers per address: the channel-path entry, rendered from the
 * channel's stored level with what the submasters hold at compose time, and the bump contribution
 * over it. Each writer stores its layer and then recomposes only the address it touched.
 * S.Stage.bumpFades counts the addresses with a running fade-back and is kept in step wherever a
 * fall starts or ends; the step and black-out loops stop once it reaches 0.
 */
#include "console/engine/stage_composition.h"

#include <algorithm>

#include "console/engine/level_math.h"

namespace stage {
namespace {
// Address d lives at DmxOutBuffer[d - 1]; address 0 and anything from kChannelSlots up are never
// written.
bool onFrame(int d) { return d >= 1 && d < kChannelSlots; }
}  // namespace

// The rules run in code order, so the share works on the floored level and the inhibit on the
// share. Example: level 200 with inhibit 25 gives roundEven(200 * 0.75) = 150.
uint8_t renderLevel(const EngineState& S, uint8_t rules, int ch, int d, int level) {
  using R = ChannelPathEntry;
  if (rules & R::SubmasterFloor) level = std::max(S.SubChannelLevels[size_t(ch)], level);
  if (rules & R::Share) level = addressShare(S, d, level);
  if (rules & R::WarmUpAfterShare) level = std::max<int>(level, S.Fixtures.WarmUpLevels[size_t(ch)]);
  if ((rules & R::Inhibit) && S.SubInhibit[size_t(ch)] > 0)
    level = roundEven(level * ((100 - S.SubInhibit[size_t(ch)]) / 100.0));
  return (rules & R::LedCurve) ? outputByte(S, ch, level) : uint8_t(clampDmx(level));
}

uint8_t channelPath(const EngineState& S, int d) {
  const ChannelPathEntry& e = S.Stage.channelPath[size_t(d)];
  return e.channel > 0 ? renderLevel(S, e.rules, e.channel, d, e.level) : e.level;
}

namespace {
// The bump keys over the channel path's byte v on address d.
uint8_t overChannelPath(const EngineState& S, int d, int v) {
  const BumpContribution& b = S.Stage.bumps[size_t(d)];
  // FadesBack: the fall follows the channel path as it moves, and lands on it when it ends.
  if (b.fading) v = clampDmx(roundEven(b.fadeLevel + float(v - b.fadeUnder)));
  if (b.held >= 0) v = b.onlyRaises ? std::max<int>(v, b.held) : b.held;  // HoldsHighest, Holds
  return uint8_t(v);
}
}  // namespace

uint8_t composeAddress(const EngineState& S, int d) { return overChannelPath(S, d, channelPath(S, d)); }

void recompose(EngineState& S, int d) {
  if (onFrame(d)) S.DmxOutBuffer[size_t(d - 1)] = composeAddress(S, d);
}

void composeFrame(EngineState& S) {
  for (int d = 1; d < kChannelSlots; ++d) S.DmxOutBuffer[size_t(d - 1)] = composeAddress(S, d);
}

uint8_t putChannelLevel(EngineState& S, int d, int ch, int level, uint8_t rules) {
  if (!onFrame(d)) return 0;
  const uint8_t v = uint8_t(clampDmx(level));
  // The level is clamped before it is stored, and the byte returned is the channel path's, not the
  // frame's with the keys over it.
  S.Stage.channelPath[size_t(d)] = {int16_t(ch), v, rules};
  const uint8_t byte = renderLevel(S, rules, ch, d, v);
  S.DmxOutBuffer[size_t(d - 1)] = overChannelPath(S, d, byte);
  return byte;
}

void putChannelPath(EngineState& S, int d, uint8_t byte) {
  if (!onFrame(d)) return;
  S.Stage.channelPath[size_t(d)] = {0, byte, 0};
  recompose(S, d);
}

void holdBump(EngineState& S, int d, uint8_t level, bool onlyRaises) {
  if (!onFrame(d)) return;
  BumpContribution& b = S.Stage.bumps[size_t(d)];
  // Where nothing lies over the channel path the frame is the channel path.
  const uint8_t frame = S.DmxOutBuffer[size_t(d - 1)];
  // The adopted byte is stored raw (channel 0), so later submaster changes no longer re-render
  // this address.
  if (!b.contributes() && frame != channelPath(S, d)) S.Stage.channelPath[size_t(d)] = {0, frame, 0};
  // A new hold ends the address's fade-back.
  if (b.fading) {
    b.fading = false;
    --S.Stage.bumpFades;
  }
  b.held = int16_t(level);
  b.onlyRaises = onlyRaises;
  recompose(S, d);
}

void releaseBump(EngineState& S, int d) {
  if (!onFrame(d)) return;
  S.Stage.bumps[size_t(d)].held = -1;
  recompose(S, d);
}

bool startBumpFadeBack(EngineState& S, int d, float ticks) {
  if (!onFrame(d)) return false;
  BumpContribution& b = S.Stage.bumps[size_t(d)];
  const int from = S.DmxOutBuffer[size_t(d - 1)];
  const int under = channelPath(S, d);
  if (ticks <= 0 || from == under) return false;
  // Restarting a running fall counts the address once. Example: from 255 onto 55 over 10 ticks
  // gives a step of -20.
  if (!b.fading) ++S.Stage.bumpFades;
  b.fading = true;
  b.fadeLevel = float(from);
  b.fadeStep = (float(under) - float(from)) / ticks;
  b.fadeUnder = uint8_t(under);
  return true;
}

bool stepBumpFadeBacks(EngineState& S) {
  for (int d = 1; d < kChannelSlots && S.Stage.bumpFades > 0; ++d) {
    BumpContribution& b = S.Stage.bumps[size_t(d)];
    if (!b.fading) continue;
    // It falls over the bump fade time, wherever the channel path has gone meanwhile.
    const float v = b.fadeLevel + b.fadeStep;
    const float under = float(b.fadeUnder);
    b.fadeLevel = v;
    // Reaching or passing fadeUnder in the step's direction ends the fall; with fading false the
    // offset is gone and the address shows the channel path as it stands.
    if ((b.fadeStep <= 0 && v <= under) || (b.fadeStep > 0 && v >= under)) {
      b.fading = false;
      --S.Stage.bumpFades;
    }
    recompose(S, d);
  }
  return S.Stage.bumpFades > 0;
}

void blackOut(EngineState& S) {
  // Held keys stay; only the fade-backs end, each recomposed onto its channel path.
  for (int d = 1; d < kChannelSlots && S.Stage.bumpFades > 0; ++d) {
    BumpContribution& b = S.Stage.bumps[size_t(d)];
    if (!b.fading) continue;
    b.fading = false;
    --S.Stage.bumpFades;
    recompose(S, d);
  }
}

void forgetBumps(EngineState& S) {
  // The frame keeps its bytes until the next compose.
  S.Stage.bumps.fill(BumpContribution{});
  S.Stage.bumpFades = 0;
}

}  // namespace stage
