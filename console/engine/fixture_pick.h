#pragma once

// What a right-click release on a channel cell picks for the fixtures window: the fixture the
// channel belongs to (by the channel's own fixture, else by the fixture start of its first address),
// and the list of fixtures offered with it. A channel that reaches no fixture is said why.

#include <QString>
#include <vector>

#include "console/engine/console_state.h"

struct FixturePickEntry {
  QString text;  // the fixture's start, or "channel (start)" for one found by its type
  bool checked = false;
};

struct FixturePick {
  enum class Outcome {
    Unpatched,    // the channel has no address and no other channel is patched to it
    SoftPatched,  // the channel has no address of its own but channel `patchedFrom` lists it
    NoFixture,    // nothing to pick: the address holds no fixture start
    Fixture,
  };
  Outcome outcome = Outcome::NoFixture;
  int channel = 0;
  int patchedFrom = 0;
  bool fromChannel = false;  // found by the channel's own fixture, not by its address
  int start = 0;             // the fixture's start address
  int type = 0;              // its fixture type id
  std::vector<FixturePickEntry> entries;
  // The list's hint: the one it had with ",start" added for each fixture start listed now. A start the
  // hint names already is not listed again.
  QString hint;
};

// The fixture channel `n` (1-based) picks, among the first `count` channels, with the channels
// selected (`ChannelSelected`) offering their fixtures of the same type.
FixturePick pickFixtureOfChannel(const EngineState& S, int n, int count, const QString& hint);

// The channel whose own fixture starts at `start`, 0 when none does.
int channelOfFixtureStart(const EngineState& S, int start);
