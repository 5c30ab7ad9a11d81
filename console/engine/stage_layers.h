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

struct StageLayers {
  // The channel path, by DMX address: the byte the channel's own level gives the address (the cue
  // fade, typed and remote levels, the submasters, the master fade, black-out, loop steps, the
  // dimmer check, the lamp hunt, network levels and the fixture preview all set the channel's level
  // or an address's byte here).
  std::array<uint8_t, patch::kAddressSlots> channelPath{};
  // The bump keys, by DMX address.
  std::array<BumpContribution, patch::kAddressSlots> bumps{};
  int bumpFades = 0;  // addresses fading back
};
