#pragma once

// The show timer of the main window's clock: whole seconds, counted once a second while it runs,
// whether or not its panel is on display.
class ShowTimer {
 public:
  bool running() const { return running_; }
  int seconds() const { return seconds_; }

  // Counts again from 0.
  void start() {
    seconds_ = 0;
    running_ = true;
  }
  void pause() { running_ = false; }
  void resume() { running_ = true; }
  // The clock's second passed: counted while the timer runs (false when it did not count).
  bool secondPassed() {
    if (!running_) return false;
    ++seconds_;
    return true;
  }

 private:
  bool running_ = false;
  int seconds_ = 0;
};
