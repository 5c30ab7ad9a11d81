#include "console/engine/fixture_pick.h"

#include <algorithm>

// This file picks the fixture that a channel belongs to and builds the list offered with it. The
// pick is the channel's own fixture, or else the fixture start of its first patched address, or
// else a report of whether another channel's patch lists it. The list starts with the picked
// start, checked, then the same-type fixtures of selected channels, also checked, then each
// same-type start owned by a channel, unchecked. channelOfFixtureStart returns the first channel
// it scans that owns a start.
int channelOfFixtureStart(const EngineState& S, int start) {
  const int count = std::min<int>(S.MaxChannels, kMaxChannelLimit);
  for (int b = 1; b <= count; ++b)
    if (S.Patch.ChannelFixture[size_t(b)] == start) return b;
  return 0;
}

FixturePick pickFixtureOfChannel(const EngineState& S, int n, int count, const QString& hint) {
  FixturePick pick;
  pick.channel = n;
  pick.hint = hint;
  if (n < 1 || n > count) return pick;
  const int fixture = S.Patch.ChannelFixture[size_t(n)];
  pick.fromChannel = fixture > 0;
  int start = fixture;
  if (!pick.fromChannel) {
    const AddressList& addresses = S.Patch.PatchTable.addresses(n);
    // Addresses are 1-based. When there is no address, or the first one is below 1, the code
    // searches for a channel whose patch text names this one between bars.
    const int a = addresses.empty() ? -1 : addresses[0] - 1;
    if (a < 0) {
      const QString needle = "|" + QString::number(n) + "|";
      for (int c = 1; c <= count && pick.patchedFrom == 0; ++c)
        if (S.Patch.PatchTable.text(c).contains(needle)) pick.patchedFrom = c;
      pick.outcome =
          pick.patchedFrom == 0 ? FixturePick::Outcome::Unpatched : FixturePick::Outcome::SoftPatched;
      return pick;
    }
    start = a + 1 <= kMaxChannelLimit ? S.Fixtures.FixtureStart[size_t(a + 1)] : 0;
    // kMoverScrollerChannel as a start counts as no fixture, so the outcome stays NoFixture.
    if (start == kMoverScrollerChannel) start = 0;
  }
  if (start < 1 || start > kMaxChannelLimit) return pick;

  pick.outcome = FixturePick::Outcome::Fixture;
  pick.start = start;
  pick.type = S.Fixtures.FixtureTypes[size_t(start)];
  const auto add = [&pick](const QString& text, bool checked) { pick.entries.push_back({text, checked}); };
  add(QString::number(start), true);
  pick.hint += "," + QString::number(start);
  for (int j = 0; j < count; ++j) {
    // A selected channel's fixture of the same type is offered checked, once.
    const int s = S.Patch.ChannelFixture[size_t(j + 1)];
    if (S.ChannelSelected[size_t(j)] && s > 0 && S.Fixtures.FixtureTypes[size_t(s)] == pick.type &&
        !pick.hint.contains("," + QString::number(s))) {
      add(QString::number(s), true);
      pick.hint += "," + QString::number(s);
    }
    // Every other fixture of the type that a channel owns is offered unchecked.
    if (j >= 1 && j <= kMaxChannelLimit && S.Fixtures.FixtureTypes[size_t(j)] == pick.type &&
        S.Fixtures.FixtureStart[size_t(j)] == j) {
      if (const int b = channelOfFixtureStart(S, j); b > 0)
        add(QString::number(b) + " (" + QString::number(j) + ")", false);
    }
  }
  return pick;
}
