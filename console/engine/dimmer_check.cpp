#include "console/engine/dimmer_check.h"

#include <algorithm>

#include "console/engine/dmx_out_writer.h"
#include "platform/pumped_wait.h"

namespace {
constexpr int kRampWaitMs = 10;
}

DimmerCheck::DimmerCheck(EngineState& state, Clock& clock, Events events)
    : S(state), clock_(clock), ev_(std::move(events)) {}

int DimmerCheck::count() const { return std::min(S.MaxChannels, kMaxChannelLimit); }

void DimmerCheck::completed() {
  if (ev_.tell) ev_.tell("Dimmer check has completed.");
}

void DimmerCheck::run(int advanceSeconds) {
  // The choice stands even when the start is refused: a timed check under way takes it from its next
  // address on.
  advanceSeconds_ = advanceSeconds;
  if (S.DimmerCheckRunning || manual_ || busy_) return;
  S.DimmerCheckRunning = true;
  if (ev_.tell) ev_.tell("Starting Dimmer check. Press Esc to Stop.");
  manual_ = advanceSeconds_ == 0;
  for (int a = 1; a <= count(); ++a) dmxout::writeAddress(S, dmxout::Writer::DimmerCheck, a, 0);
  channel_ = 1;
  busy_ = true;
  while (S.DimmerCheckRunning && channel_ <= count()) {
    up();
    if (manual_) {
      busy_ = false;
      return;
    }
    // In short steps, so that a signal does not have to wait for the next channel to end the console.
    for (int left = advanceSeconds_ * 1000; left > 0 && !clock_.terminating(); left -= 100)
      clock_.delayPumped(std::min(left, 100));
    down();
  }
  busy_ = false;
  S.DimmerCheckRunning = false;
  manual_ = false;
  completed();
}

void DimmerCheck::up() {
  if (ev_.testing) ev_.testing(channel_);
  for (int v = 0; v <= 254; v += 2) {
    dmxout::writeAddress(S, dmxout::Writer::DimmerCheck, channel_, uint8_t(v));
    if (ev_.send) ev_.send();
    clock_.waitPumped(kRampWaitMs);
  }
}

void DimmerCheck::down() {
  for (int v = 255; v >= -1; v -= 2) {
    dmxout::writeAddress(S, dmxout::Writer::DimmerCheck, channel_, uint8_t(std::max(v, 0)));
    if (ev_.send) ev_.send();
    clock_.waitPumped(kRampWaitMs);
  }
  if (ev_.tested) ev_.tested(channel_);
  ++channel_;
}

void DimmerCheck::step() {
  // A key pressed again while the ramps run (their waits take keys) does not step twice.
  if (!manual_ || busy_) return;
  busy_ = true;
  down();
  busy_ = false;
  if (channel_ <= count()) {
    busy_ = true;
    up();
    busy_ = false;
    return;
  }
  completed();
  manual_ = false;
  S.DimmerCheckRunning = false;
}

void DimmerCheck::stop() {
  if (!manual_ || busy_) return;
  busy_ = true;
  down();
  busy_ = false;
  completed();
  manual_ = false;
  S.DimmerCheckRunning = false;
}
