/*
 * Applies typed edits to the soft patch grid and keeps the live dimmer lists in step with the
 * cells. A dimmer list is the text "|a|b|" built from a cell, and the lookups by address here
 * match the address as text, so "05" and "5" are different entries. applyDimmerEdit and
 * applyFixtureEdit change one cell and its list. fixtureRuleFor decides whether Addpatches or
 * Removepatches follows, and those two rewrite the cells of the channels a fixture spans, found
 * through the fixture-start record. Rows are always found by channel number, never by position.
 */
#include "console/patch/patch_editing.h"

#include <algorithm>

namespace {

// Blanks are not merged: "40  41" gives an empty entry between the two, and an empty text gives
// one empty entry, so callers skip empty entries.
QStringList entriesOf(const QString& text) { return text.trimmed().split(' '); }

QString addressOf(const QString& entry) {
  const qsizetype slash = entry.indexOf('/');
  return slash < 0 ? entry : entry.left(slash);
}

// A list has the form "|40|41|", so the bars around the address keep "4" from matching inside
// "40".
bool listHolds(const QString& dimmerList, const QString& address) {
  return dimmerList.contains("|" + address + "|");
}

// The whole row as one text, used only to break ties when sorting.
QString rowText(const PatchGridRow& r) {
  return r.label + "\r\n" + r.dimmer + "\r\n" + r.fixture + "\r\n" + r.description + "\r\n";
}

bool validAddress(int a) { return a >= 1 && a <= patch::kMaxChannels; }

}  // namespace

// Digit runs compare by value: "007" and "7" are equal, and the scan goes on after them. A string
// that is a prefix of the other sorts first, e.g. "12" < "12a". Example: "512" against "513(1)":
// both runs have three digits, and the first digit that differs is 2 < 3, so the result is -1.
int logicalCompare(QStringView a, QStringView b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const QChar ca = a[i], cb = b[j];
    if (ca.isDigit() && cb.isDigit()) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Compare the runs by value: skip leading zeros, then length, then digits.
      qsizetype si = i, sj = j;
      while (si < ei - 1 && a[si] == '0') ++si;
      while (sj < ej - 1 && b[sj] == '0') ++sj;
      // A run with more significant digits is larger, so "10" beats "9" here without converting
      // either run.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (qsizetype k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const QChar la = ca.toLower(), lb = cb.toLower();
    if (la != lb) return la < lb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// A stable sort, so rows whose cell and whole text both compare equal keep their current order.
// Any column other than 1 sorts by label.
void sortPatchRows(std::vector<PatchGridRow>& rows, int column) {
  const auto cell = [column](const PatchGridRow& r) -> const QString& {
    return column == 1 ? r.dimmer : r.label;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const PatchGridRow& x, const PatchGridRow& y) {
    const int c = logicalCompare(cell(x), cell(y));
    if (c != 0) return c < 0;
    return logicalCompare(rowText(x), rowText(y)) < 0;
  });
}

// The cell text is stored and the channel is marked changed before the entries are checked.
// Example: channel 5 gets "40/50 41" while channel 9's cell is "40 60". Channel 9's cell becomes
// "60" and its list "|60|", and changed is {5, 9}. Channel 5's list becomes "|40|41|" with
// percentages 50 and 100. A channel without a row gives an empty result with ok still true.
PatchEdit applyDimmerEdit(PatchGrid& grid, PatchTables& tables, DimmerTable& table, int maxChannels,
                          int channel, const QString& text) {
  PatchEdit result;
  PatchGridRow* row = grid.rowForChannel(channel);
  if (!row) return result;
  row->dimmer = text;
  result.changed.push_back(channel);
  // A cleared cell drives nothing, and "||" is the empty list.
  if (text.trimmed().isEmpty()) {
    table.set(channel, "||", maxChannels);
    return result;
  }
  const QStringList entries = entriesOf(text);
  // Every address is checked before anything else changes, so a mistyped entry leaves every
  // channel's list as it was.
  for (const QString& entry : entries) {
    int a = 0;
    const QString address = addressOf(entry);
    // An entry such as "/50" has an empty address and is let through here; the loop below skips
    // it.
    if (!address.isEmpty() && !patch::parseWholeNumber(address, a)) {
      result.ok = false;
      result.error = "'" + address + "' is not a valid integer value";
      return result;
    }
  }
  for (const QString& entry : entries) {
    const QString address = addressOf(entry);
    if (address.isEmpty()) continue;
    for (int i = 1; i <= maxChannels; ++i) {
      // Only channels 1..maxChannels are searched, and a channel with no grid row keeps its list.
      if (i == channel || !listHolds(table[i], address)) continue;
      PatchGridRow* other = grid.rowForChannel(i);
      if (!other) continue;
      QStringList kept;
      for (const QString& e : entriesOf(other->dimmer))
        if (!e.isEmpty() && addressOf(e) != address) kept << e;
      other->dimmer = kept.join(' ');
      // The other channel lets go of the address at once, so no address is driven by two channels.
      table.set(i, buildDimmerList(other->dimmer.trimmed(), tables.PatchPercent), maxChannels);
      // A channel is listed once, even when it gave up several of the typed addresses.
      if (std::find(result.changed.begin(), result.changed.end(), i) == result.changed.end())
        result.changed.push_back(i);
    }
  }
  table.set(channel, buildDimmerList(text.trimmed(), tables.PatchPercent), maxChannels);
  return result;
}

// The list is emptied even when the grid has no row for the channel.
PatchEdit applyFixtureEdit(PatchGrid& grid, DimmerTable& table, int maxChannels, int channel) {
  PatchEdit result;
  if (PatchGridRow* row = grid.rowForChannel(channel)) row->dimmer.clear();
  table.set(channel, "||", maxChannels);
  result.changed.push_back(channel);
  return result;
}

// Only the first entry counts, and it must be an address whose type in the map is not 0. Example
// with maxChannels 512 and a type at address 40: channel 40 typed "40" gives Remove; channel 12
// typed "40" or "40 41" gives AskAdd; an address above 512 gives None.
FixtureRule fixtureRuleFor(const QString& text, int channel, const FixtureMap& map, int maxChannels) {
  int a = 0;
  const QString first = entriesOf(text).value(0);
  if (!patch::parseWholeNumber(first, a) || !validAddress(a) || map.FixtureTypes[size_t(a)] == 0)
    return FixtureRule::None;
  if (text == QString::number(channel)) return FixtureRule::Remove;
  if (a <= maxChannels) return FixtureRule::AskAdd;
  return FixtureRule::None;
}

// The fixture is found from the first entry through fixtureStart. The loop walks the addresses
// s+1, s+2 ... whose start is s, giving channel c+m the address s+m plus each further entry
// shifted by m. Example: channel 10 reads "40 41" and the fixture spans 40..42. Channel 11 becomes
// "41 42" and channel 12 becomes "42 43", and the cells of channels 41..43 are emptied.
std::optional<Notice> Addpatches(PatchGrid& grid, int c, const FixtureMap::Table& fixtureStart) {
  const PatchGridRow* own = grid.rowForChannel(c);
  if (!own) return std::nullopt;
  const QStringList entries = entriesOf(own->dimmer);
  int e0 = 0;
  if (!patch::parseWholeNumber(entries.value(0), e0) || !validAddress(e0)) return std::nullopt;
  const int s = fixtureStart[size_t(e0)];
  if (!validAddress(s)) return std::nullopt;
  const int k = int(entries.size()) - 1;
  for (int m = 1; s + m <= patch::kMaxChannels && fixtureStart[size_t(s + m)] == s; ++m) {
    PatchGridRow* next = grid.rowForChannel(c + m);
    if (!next) break;
    // A cell that is empty or holds the channel's own number counts as free. Anything else stops
    // the walk, and the cells already written are kept.
    if (!next->dimmer.isEmpty() && next->dimmer != QString::number(c + m)) {
      return Notice("Fixture softpatch already assigned",
                    "Channel " + QString::number(c + m) + " is assigned to " + next->dimmer + ".",
                    DialogIcon::Error, NoticeButton::Cancel);
    }
    next->dimmer = QString::number(s + m);
    if (!(c == s && k >= 1))
      if (PatchGridRow* taken = grid.rowForChannel(s + m)) taken->dimmer.clear();
    for (int j = 1; j <= k; ++j) {
      int ej = 0;
      if (!patch::parseWholeNumber(entries[j], ej)) continue;
      next->dimmer += " " + QString::number(ej + m);
      if (PatchGridRow* taken = grid.rowForChannel(ej + m)) taken->dimmer.clear();
    }
  }
  return std::nullopt;
}

// Works in two passes. First the channels that followed the fixture from c go back to their own
// numbers, and this pass runs only when the first old entry is a fixture's start address. Then
// each fixture named in the old cell has its own channels set back. Example: channel 10 had "40"
// and the fixture spans 40..42, so channels 10..12 and 40..42 each read their own number again.
void Removepatches(PatchGrid& grid, int c, const QString& cellBefore, const FixtureMap::Table& fixtureStart) {
  const QStringList old = entriesOf(cellBefore);
  int a = 0;
  if (patch::parseWholeNumber(old.value(0), a) && validAddress(a))
    for (int i = a; i <= patch::kMaxChannels && fixtureStart[size_t(i)] == a; ++i)
      if (PatchGridRow* row = grid.rowForChannel(c + (i - a))) row->dimmer = QString::number(c + (i - a));
  for (const QString& entry : old) {
    int e = 0;
    if (!patch::parseWholeNumber(entry, e) || !validAddress(e)) continue;
    const int s = fixtureStart[size_t(e)];
    if (!validAddress(s)) continue;
    for (int j = s; j <= patch::kMaxChannels && fixtureStart[size_t(j)] == s; ++j)
      if (PatchGridRow* row = grid.rowForChannel(j)) row->dimmer = QString::number(j);
  }
}

// When several lists hold the address, the lowest channel wins.
int channelHoldingAddress(const DimmerTable& table, int maxChannels, int address) {
  const QString needle = "|" + QString::number(address) + "|";
  for (int i = 1; i <= maxChannels; ++i)
    if (table[i].contains(needle)) return i;
  return 0;
}

// Addresses come in rising order, joined by ", ", with a new line once a line passes 78
// characters. The last line is always added, even when it is empty, so no unpatched address gives
// one empty line.
QStringList unpatchedLines(const DimmerTable& table, int maxChannels) {
  std::vector<bool> driven(size_t(patch::kAddressSlots), false);
  for (int i = 1; i <= maxChannels; ++i)
    forEachDimmerEntry(table[i], [&driven](QStringView e) {
      int a = 0;
      // Only entries that are whole numbers inside the slot range mark an address; other entries
      // are ignored.
      if (patch::parseWholeNumber(e, a) && a >= 1 && a < patch::kAddressSlots) driven[size_t(a)] = true;
    });
  QStringList lines;
  QString running;
  for (int d = 1; d <= maxChannels; ++d) {
    if (driven[size_t(d)]) continue;
    running += ", " + QString::number(d);
    if (running.size() > 78) {
      lines << running.mid(2);
      running.clear();
    }
  }
  lines << running.mid(2);
  return lines;
}
