/*
 * Keeps the selected and locked flags in the engine state's ChannelSelected and ChannelLocked, and
 * reports each flag change through the mark callback so the grid can repaint that cell. Select,
 * deselect and lock change single cells; clear, drags and groups are built from them. A group
 * first clears the selection unless `add` is set. Group 999 selects channels by the level text
 * each cell shows; any other group reads its comma list.
 */
#include "console/engine/channel_selection.h"

#include <algorithm>

#include "console/engine/channel_groups.h"
#include "console/engine/channel_levels.h"
#include "console/engine/tavro_utils.h"

ChannelSelection::ChannelSelection(EngineState& state, int cells, MarkChanged marked)
    : S(state), cells_(std::min(cells, kChannelSlots)), marked_(std::move(marked)) {}

bool ChannelSelection::selected(int index) const { return inRange(index) && S.ChannelSelected[size_t(index)]; }

int ChannelSelection::firstSelected(int count) const {
  // Only the first min(count, cells_) channels are scanned, whichever bound is smaller.
  for (int i = 0; i < std::min(count, cells_); ++i)
    if (S.ChannelSelected[size_t(i)]) return i;
  return -1;
}

void ChannelSelection::select(int index) {
  if (!inRange(index)) return;
  S.ChannelSelected[size_t(index)] = true;
  marked(index, Mark::Selected);
}

void ChannelSelection::deselect(int index) {
  if (!inRange(index)) return;
  S.ChannelSelected[size_t(index)] = false;
  S.ChannelLocked[size_t(index)] = false;
  marked(index, Mark::None);
}

void ChannelSelection::clear() {
  const int count = std::min(S.MaxChannels, cells_);
  for (int i = 0; i < count; ++i) deselect(i);
}

void ChannelSelection::lock(int index) {
  if (!inRange(index)) return;
  S.ChannelLocked[size_t(index)] = true;
  S.ChannelSelected[size_t(index)] = true;
  marked(index, Mark::Locked);
}

void ChannelSelection::dragOnto(int& from, bool& filled, int k) {
  select(k);
  // Example: from 2 and k 5 selects 3, 4 and 5 and sets filled; a step of one (k = 3) selects only
  // k.
  if (k > from + 1) {
    for (int j = from + 1; j <= k; ++j) select(j);
    filled = true;
  }
  // Writing the flag directly, instead of calling deselect(), leaves the start's lock in place.
  if (filled && k < from && inRange(from)) {
    S.ChannelSelected[size_t(from)] = false;
    marked(from, Mark::None);
  }
  from = k;
}

ChannelSelection::GroupApplied ChannelSelection::applyGroup(int group, bool add, const ChannelLevels& levels) {
  GroupApplied out;
  // A locked show keeps its selection: the lock is tested before anything is cleared.
  if (!S.CueChangesAllowed) return out;
  if (!add) clear();
  out.result = GroupApplied::Result::Selected;
  const int count = std::min(S.MaxChannels, levels.count());
  // The cell text is parsed as a plain number and compared with the raw level. A raw channel needs
  // more than 0; any other channel needs more than its warm-up level. With a warm-up of 10, "10"
  // stays unselected and "11" is selected.
  if (group == 999) {
    for (int c = 1; c <= count; ++c) {
      const int level = StrToIntSafe(levels.text(c - 1));
      const bool raw = S.RawChannels[size_t(c)];
      if (raw ? level > 0 : level > S.Fixtures.WarmUpLevels[size_t(c)]) select(c - 1);
    }
    return out;
  }
  if (group < 0 || group >= kGroupCount) return out;
  const QString text = S.ChannelGroups[size_t(group)];
  if (text.isEmpty()) {
    out.result = GroupApplied::Result::Empty;
    return out;
  }
  // Entries are selected in list order, so `last` ends on the final valid entry, not on the
  // highest channel.
  for (const QString& element : text.split(',')) {
    const int channel = StrToIntSafe(element);
    // A list entry that names no channel ends the group there, reported as a channel not at hand.
    if (channel < 1 || channel > count) {
      out.result = GroupApplied::Result::NotAvailable;
      out.element = element;
      return out;
    }
    select(channel - 1);
    out.element = element;
    out.last = channel - 1;
  }
  return out;
}

QString loadChannelGroups(EngineState& S, const QString& path) {
  QString error;
  S.ChannelGroups = LoadGroups(path, &error);
  return error;
}

void useChannelGroups(EngineState& S, const ChannelGroupTexts& groups) { S.ChannelGroups = groups; }
