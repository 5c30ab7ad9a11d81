/*
 * Rules for the preferences and sound-to-light windows that need no window: the channel count box
 * is capped by interface type, band channel lists convert between their typed and stored forms,
 * band minimums are parsed, and the scroller range choice is pushed into the console state.
 */
#include "console/engine/preference_rules.h"

#include <QStringList>
#include <algorithm>

#include "console/engine/console_state.h"
#include "console/patch/fixture_map.h"

namespace {
bool singleUniverse(int interfaceType) {
  // The one test that both the count cap and the digit count use, so the two always agree for a
  // given interface type.
  return interfaceType == 0 || interfaceType == 1 || interfaceType == 7;
}
}  // namespace

QString capChannelCountText(const QString& text, int interfaceType) {
  bool ok = false;
  const int n = text.toInt(&ok);
  const int limit = singleUniverse(interfaceType) ? 512 : 1024;
  // Text that is not a number, or a number within the limit, comes back unchanged: with type 0,
  // "600" becomes "512" and "abc" stays "abc".
  return ok && n > limit ? QString::number(limit) : text;
}

int channelCountDigits(int interfaceType) { return singleUniverse(interfaceType) ? 3 : 4; }

QString bandListFromCell(const QString& cell) {
  const QStringList entries = cell.trimmed().split(' ', Qt::SkipEmptyParts);
  // Runs of spaces collapse: "  3  5 " gives "|3|5|", and an empty or blank cell gives "||".
  return "|" + entries.join('|') + "|";
}

QString cellFromBandList(const QString& list) { return QString(list).replace('|', ' ').trimmed(); }

bool bandMinimumFromCell(const QString& cell, int& minimum) {
  const QString t = cell.trimmed();
  if (t.isEmpty()) {
    minimum = 0;
    return true;
  }
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) return false;
  // Out-of-range numbers are clamped rather than refused: "300" gives 255 and "-4" gives 0.
  minimum = std::clamp(v, 0, 255);
  return true;
}

void applyScrollerRange(ConsoleState& S, bool to255) {
  // The loop runs over channels 1..MaxChannels, so FixtureStart and RawChannels must hold
  // MaxChannels + 1 entries. Only mover/scroller channels switch to raw; the RawChannels entries
  // of other channels keep their values.
  S.Maxfixture = !to255;
  S.MaxfixtureRange = to255 ? 1 : 2;
  for (int c = 1; c <= S.MaxChannels; ++c)
    if (S.Fixtures.FixtureStart[size_t(c)] == kMoverScrollerChannel) S.RawChannels[size_t(c)] = to255;
}
