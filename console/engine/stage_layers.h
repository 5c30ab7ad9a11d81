#pragma once

// What each source of level contributes to the stage, address by address. The sources write their
// own contribution here through their own operations (stage_composition.h); only the composition
// turns the contributions into the frame (`DmxOutBuffer`).

#include <array>
#include <cstdint>

#include "console/patch/patch_tables.h"

// A bump key's hold on one address, and its fade-back once the last fade key let go.
struct BumpContribution {
  int16_t held = -1;        // the newest holder's level; -1: no key holds the address
  bool onlyRaises = false;  // the holder (a scene that only raises) never lowers the address
  bool fading = false;      // falling back from where the key left it onto the channel path
  float fadeLevel = 0;      // the fall as it would be over a channel path that stood still ...
  float fadeStep = 0;
  uint8_t fadeUnder = 0;  // ... at the byte it had when the key let go

  bool contributes() const { return held >= 0 || fading; }
};

// What the channel path holds on one address: the level of the channel that drives it, with the
// rules of the operation that put it there (the submaster floor, the share, the inhibitive
// submasters and the LED curve are applied when the address is composed, from what the submasters
// hold at that moment), or a byte put on the address as it is.
struct ChannelPathEntry {
  // The rules applied to the channel's level when the address is composed, in this order.
  enum Rule : uint8_t {
    SubmasterFloor = 1,    // the highest of the level and the channel's submaster level
    Share = 2,             // the address's share of it (`addressShare`)
    WarmUpAfterShare = 4,  // the share never below the channel's warm-up level
    Inhibit = 8,           // held down by the channel's inhibitive submasters
    LedCurve = 16,         // LED channels through the curve, never below their warm-up level
  };
  int16_t channel = 0;  // 0: `level` is the address's byte as it is
  uint8_t level = 0;
  uint8_t rules = 0;
};

struct StageLayers {
  // The channel path, by DMX address: the channel's own level as the cue fade, typed and remote
  // levels, the master fade, black-out, loop steps and the lamp hunt put it there, or the byte the
  // dimmer check, network levels and the fixture preview put there.
  std::array<ChannelPathEntry, patch::kAddressSlots> channelPath{};
  // The bump keys, by DMX address.
  std::array<BumpContribution, patch::kAddressSlots> bumps{};
  int bumpFades = 0;  // addresses fading back
};
