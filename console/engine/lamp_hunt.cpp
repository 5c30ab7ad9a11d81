/*
 * Works out what a lamp hunt lights and drives it through the LampHunt writer of dmxout.
 * lampHuntLevels chooses the channels and levels. lightLamp and SetLevel write them as they are.
 * lightFixture writes a fixture's levels and keeps, in a HuntedFixture, what each colour address
 * carried before. releaseFixture uses that HuntedFixture to put those addresses back and take the
 * intensity down. So the HuntedFixture from lightFixture must reach releaseFixture, and the
 * fixture's levels change DmxOutBuffer and CurrentLevels between those two calls.
 */
#include "console/engine/lamp_hunt.h"

#include <algorithm>

#include "console/engine/console_state.h"
#include "console/engine/dmx_out_writer.h"

std::vector<LampLevel> lampHuntLevels(const EngineState& S, int picked, int* red, int* intensity) {
  if (red) *red = 0;
  if (intensity) *intensity = 0;
  std::vector<LampLevel> out;
  if (picked < 1 || picked > kMaxChannelLimit) return out;
  // A positive ChannelFixture entry replaces the picked channel; e.g. picked 5 with
  // ChannelFixture[5] = 12 hunts 12. The entry is range-checked again on the next line.
  if (S.Patch.ChannelFixture[size_t(picked)] > 0) picked = S.Patch.ChannelFixture[size_t(picked)];
  if (picked < 1 || picked > kMaxChannelLimit) return out;
  const int start = S.Fixtures.FixtureStart[size_t(picked)];
  if (start <= 0) {
    out.push_back({picked, 90});
    return out;
  }
  // A mover/scroller start, or a start beyond the channel limit, lights nothing.
  if (start == kMoverScrollerChannel || start > kMaxChannelLimit) return out;
  int r = 0, g = 0, b = 0, in = 0;
  // Scans the consecutive channels that share the fixture's start; a later channel with the same
  // attribute overrides an earlier one. E.g. start 10, with channels 10..13 having attributes 1,
  // 2, 3 and 99, gives r=10, g=11, b=12, in=13.
  for (int i = start; i <= kMaxChannelLimit && S.Fixtures.FixtureStart[size_t(i)] == start; ++i) {
    switch (S.Fixtures.FixtureAttributes[size_t(i)]) {
      case 1:
        r = i;
        break;
      case 2:
        g = i;
        break;
      case 3:
        b = i;
        break;
      case 99:
        in = i;
        break;
      default:
        break;
    }
  }
  for (int a : {r, g, b, in})
    if (a > 0) out.push_back({a, 255});
  // Only this path fills the outputs; the early returns leave them at the 0 set on entry.
  if (red) *red = r;
  if (intensity) *intensity = in;
  return out;
}

int lampOffChannel(const EngineState& S, int picked, const std::function<int(int)>& ledintens) {
  if (picked < 1 || picked > kMaxChannelLimit) return 0;
  if (S.Fixtures.FixtureStart[size_t(picked)] < 1) return picked;
  // With no `ledintens` the result is 0. E.g. ledintens(7) = 12 gives 13, and ledintens returning
  // -1 gives 0, so 0 is returned.
  const int intensity = ledintens ? ledintens(picked) + 1 : 0;
  return intensity >= 1 && intensity <= kMaxChannelLimit ? intensity : 0;
}

void SetLevel(EngineState& S, int channel, int level) {
  if (channel < 1 || channel > kMaxChannelLimit) return;
  // The channel stands at its level, never below its warm-up level (which each address's share is
  // raised to as well).
  const float onStage = float(std::max<int>(clampDmx(level), S.Fixtures.WarmUpLevels[size_t(channel)]));
  dmxout::writeChannel(S, dmxout::Writer::LampHunt, channel, level,
                       [&S, channel, onStage](const dmxout::Written& w) {
                         // CurrentLevels changes only for a write that produced a byte (byte >=
                         // 0).
                         if (w.byte >= 0) S.CurrentLevels.set(channel, onStage);
                       });
}

void lightLamp(EngineState& S, const std::vector<LampLevel>& levels) {
  for (const LampLevel& l : levels) SetLevel(S, l.channel, l.level);
}

HuntedFixture lightFixture(EngineState& S, const std::vector<LampLevel>& levels, int intensity) {
  HuntedFixture hunted;
  hunted.lit = true;
  hunted.intensity = intensity;
  for (const LampLevel& l : levels) {
    if (l.channel < 1 || l.channel > kMaxChannelLimit) continue;
    // The intensity channel is not kept: releaseFixture takes it to 0 (its warm-up floor) instead
    // of restoring it.
    if (l.channel == intensity) {
      SetLevel(S, l.channel, l.level);
      continue;
    }
    // The bytes before this write: an address reached twice keeps what it had first.
    const auto before = S.DmxOutBuffer;
    const auto levelsBefore = S.CurrentLevels;
    dmxout::writeChannel(S, dmxout::Writer::LampHunt, l.channel, l.level, [&](const dmxout::Written& w) {
      if (w.byte < 0) return;
      bool known = false;
      for (const HuntedFixture::Kept& k : hunted.colours) known = known || k.address == w.address;
      if (!known)
        hunted.colours.push_back(
            {w.address, before[size_t(w.address - 1)], l.channel, levelsBefore[l.channel]});
      S.CurrentLevels.set(l.channel,
                          float(std::max<int>(w.level, S.Fixtures.WarmUpLevels[size_t(l.channel)])));
    });
  }
  return hunted;
}

// Bytes go back through putChannelPath and levels into CurrentLevels directly, not through
// SetLevel, so the saved byte is restored as it was.
void releaseFixture(EngineState& S, const HuntedFixture& hunted) {
  if (!hunted.lit) return;
  for (const HuntedFixture::Kept& k : hunted.colours) {
    if (k.address == hunted.intensity) continue;  // the intensity goes to its warm-up level below
    stage::putChannelPath(S, k.address, k.byte);
    S.CurrentLevels.set(k.channel, k.level);
  }
  if (hunted.intensity > 0) SetLevel(S, hunted.intensity, 0);
}
