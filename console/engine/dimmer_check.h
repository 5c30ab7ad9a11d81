#pragma once

// The dimmer check: a test level ramps up and down on each output address in turn, advanced every
// second, every five seconds or by hand, and stopped after the address under test has come down
// (Esc, black-out, a loop stop or closing clear DimmerCheckRunning). It owns the run and its
// stepping, waits on the clock it is given, and reports what the window marks, sends and tells.
// It runs on the engine state alone: the channel count, the output buffer and DimmerCheckRunning.

#include <QString>
#include <functional>

#include "console/engine/console_state.h"
#include "platform/clock.h"

class DimmerCheck {
 public:
  // What the check reports. Unset ones do nothing.
  struct Events {
    std::function<void()> send;                     // the output buffer goes on the wire
    std::function<void(int address)> testing;       // the address comes up: its channel is marked
    std::function<void(int address)> tested;        // the address came down: the mark goes
    std::function<void(const QString& text)> tell;  // a line for the operator ("Dimmer Check")
  };

  DimmerCheck(EngineState& state, Clock& clock, Events events);

  // Starts a check advancing every `advanceSeconds` seconds; 0 advances by hand and returns once the
  // first address is up. One check at a time: a start while one runs (from its own waits) is refused.
  void run(int advanceSeconds);
  // A manual check moves on to the next address, or completes after the last.
  void step();
  // A manual check ends after the address under test has come down.
  void stop();

  // The check advances by hand (Space steps, Esc stops).
  const bool& manual() const { return manual_; }
  // The address under test (one past the last once it has come down).
  int channel() const { return channel_; }

 private:
  void up();
  void down();
  int count() const;
  void completed();

  EngineState& S;
  Clock& clock_;
  Events ev_;
  bool manual_ = false;
  int channel_ = 1;
  int advanceSeconds_ = 1;
  bool busy_ = false;  // a ramp or the timed loop is inside its waits
};
