#pragma once

// Which channels the operator has selected (their levels move together) and locked (held by a
// double click), and the rules that change them: a channel dropped from the selection is no longer
// locked, a locked channel is selected too, a drag over the cells selects a run, and a group selects
// its list. The grid paints a cell's mark when it is told that the mark changed. Selection, locks
// and groups are engine state, and so is all it reads.

#include <QString>
#include <functional>

#include "console/engine/console_state.h"

class ChannelLevels;

class ChannelSelection {
 public:
  // What a cell's mark shows once it changed.
  enum class Mark { None, Selected, Locked };
  using MarkChanged = std::function<void(int index, Mark mark)>;

  // Over `cells` channel cells (channel indices 0..cells-1); an index outside them is ignored.
  ChannelSelection(EngineState& state, int cells, MarkChanged marked = {});

  bool selected(int index) const;
  // The lowest selected channel among the first `count`, -1 when none is.
  int firstSelected(int count) const;

  void select(int index);
  // Out of the selection, and unlocked.
  void deselect(int index);
  // Every channel (up to MaxChannels) deselected.
  void clear();
  // The double click: locked, and selected with it.
  void lock(int index);

  // A drag over the cells that started on `from` reaches cell `k`: k joins the run, a run that
  // skipped cells on its way up fills the gap (`filled` remembers that it did), and a filled run
  // dragged back below its start drops the start from the selection (its lock stays). `from`
  // moves on to k.
  void dragOnto(int& from, bool& filled, int k);

  // Applying group `group` (the group key, or 999: every channel above its warm-up level).
  struct GroupApplied {
    enum class Result {
      Refused,       // the show is locked: the selection stays as it was
      Selected,      // the group is selected; `last` is its last channel's index (-1: none)
      Empty,         // the group has no channels entered
      NotAvailable,  // `element` names no channel at hand; the channels before it are selected
    } result = Result::Refused;
    int last = -1;
    QString element;
  };
  // `add` (Ctrl held) adds to the selection instead of replacing it; `levels` are the levels the
  // channels show, which group 999 goes by.
  GroupApplied applyGroup(int group, bool add, const ChannelLevels& levels);

 private:
  bool inRange(int index) const { return index >= 0 && index < cells_; }
  void marked(int index, Mark mark) {
    if (marked_) marked_(index, mark);
  }

  EngineState& S;
  int cells_;
  MarkChanged marked_;
};

// The groups the selection applies, read from the group file `path` (empty groups when there is
// none, or when it cannot be read). Returns why it could not be read, empty when it could.
QString loadChannelGroups(EngineState& S, const QString& path);

// The groups the selection applies from now on: the texts the groups window saved or copied.
void useChannelGroups(EngineState& S, const ChannelGroupTexts& groups);
