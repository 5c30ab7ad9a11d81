#pragma once

// The display of a fading cue's time: refreshed every interval ([Settings] Display) from the GO
// that arms a fade until the first refresh after the fade ends, or until black-out or the closing
// stops it. While it runs, the level changes the cells show are the fade's, not the operator's: the
// channel levels ask it before they count a change as unrecorded. The main window paints each
// refresh (timer()'s timeout).

#include <QObject>

#include "platform/clock.h"

class FadeDisplay {
 public:
  explicit FadeDisplay(Clock& clock) : timer_(clock) { timer_.setObjectName("displayTimer"); }
  FadeDisplay(const FadeDisplay&) = delete;
  FadeDisplay& operator=(const FadeDisplay&) = delete;

  // The fade's time is on display.
  bool isActive() const { return timer_.isActive(); }
  void start(int intervalMs) { timer_.start(intervalMs); }
  void stop() { timer_.stop(); }
  int interval() const { return timer_.interval(); }
  void setInterval(int ms) { timer_.setInterval(ms); }
  // Whom each refresh reaches connects to its timeout.
  const ClockTimer& timer() const { return timer_; }

 private:
  ClockTimer timer_;
};
