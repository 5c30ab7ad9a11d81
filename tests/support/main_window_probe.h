/*
 * Wraps a reference to a Tform1 and hands tests its members: each accessor returns a reference to
 * the member of the same name, so a test can read it, click it or assign to it. Two accessors
 * reach through the form's player_ instead, for its running state and its timer. The probe owns
 * nothing and keeps no state of its own, so the form must outlive it. The probe overloads build
 * one from a reference, a pointer or a unique_ptr, and dereference the latter two, so each needs a
 * form there.
 */
#pragma once

// The tests' one way into the main window's own widgets, hooks and state: what a test reads, clicks
// or replaces there, by the window's own names. Nothing else outside the window reaches them.

#include <memory>

#include "console/window/main_window.h"

class MainWindowProbe {
 public:
  explicit MainWindowProbe(Tform1& form) : f_(form) {}

  // auto& keeps the member's own type, so a replacement written through it lands in the form
  // itself.
  auto& Mouse() const { return f_.Mouse; }
  auto& btnLive() const { return f_.btnLive; }
  auto& dimpages() const { return f_.dimpages; }
  auto& cuelist() const { return f_.cuelist; }
  auto& cueListModel() const { return f_.cueListModel; }
  auto& ChannelPanels() const { return f_.ChannelPanels; }
  auto& ChannelLabels() const { return f_.ChannelLabels; }
  auto& ChannelEdits() const { return f_.ChannelEdits; }
  auto& ChannelMarks() const { return f_.ChannelMarks; }
  auto& cueNumberLabel() const { return f_.cueNumberLabel; }
  auto& fadeSecondsLabel() const { return f_.fadeSecondsLabel; }
  auto& timeOfDayLabel() const { return f_.timeOfDayLabel; }
  auto& showTimerLabel() const { return f_.showTimerLabel; }
  auto& bumpkey() const { return f_.bumpkey; }
  auto& btnAdvance() const { return f_.btnAdvance; }
  auto& recordok() const { return f_.recordok; }
  bool fadeRunning() const { return f_.player_->running(); }
  // Hands out the player's timer without its ownership; the pointer is null when timer_ holds
  // none.
  ClockTimer* FadeTimer() const { return f_.player_->timer_.get(); }
  auto& Mpatch() const { return f_.Mpatch; }
  auto& RecentMenu() const { return f_.RecentMenu; }
  auto& menlock() const { return f_.menlock; }
  auto& menWeb() const { return f_.menWeb; }
  auto& MIDIInput1() const { return f_.MIDIInput1; }
  auto& NoMidi1() const { return f_.NoMidi1; }
  auto& MidiDeviceItems() const { return f_.MidiDeviceItems; }
  auto& Restore1() const { return f_.Restore1; }
  auto& InterfaceItems() const { return f_.InterfaceItems; }
  auto& ConnectionItems() const { return f_.ConnectionItems; }
  auto& Magical() const { return f_.Magical; }
  auto& tools() const { return f_.tools; }
  auto& showMagicSheet_() const { return f_.showMagicSheet_; }
  auto& replySender_() const { return f_.replySender_; }
  auto& ToolLogLines() const { return f_.ToolLogLines; }
  auto& ToolLogChars() const { return f_.ToolLogChars; }
  auto& ToolSendCaption() const { return f_.ToolSendCaption; }
  auto& SavedEditColor() const { return f_.SavedEditColor; }
  auto& DimCheckManual() const { return f_.DimCheckManual; }

 private:
  Tform1& f_;
};

inline MainWindowProbe probe(Tform1& form) { return MainWindowProbe(form); }
inline MainWindowProbe probe(Tform1* form) { return MainWindowProbe(*form); }
inline MainWindowProbe probe(const std::unique_ptr<Tform1>& form) { return MainWindowProbe(*form); }
