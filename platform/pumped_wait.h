#pragma once

// Waits that keep the program responsive: timers, network and input events run while they wait, so
// callers must tolerate being re-entered.

#include <functional>

class QObject;

// Handles the events pending now, without waiting.
void pumpEvents();

// The top of the event loop: where no handler of another event is still running underneath. An
// event handled inside a nested wait (a pumped wait, a modal dialog's loop) runs in the middle of
// the handler that waits, which may have left things half done; work that must see only whole
// operations (commands from outside) runs from the top only.
//
// The application counts the events it is handling (an EventHandling for each, made where it hands
// an event on); a program that counts nothing is always at the top, and so is a program whose event
// loop has not started yet only when it counts nothing (its start-up is one operation).
class EventHandling {
 public:
  EventHandling();
  ~EventHandling();
  EventHandling(const EventHandling&) = delete;
  EventHandling& operator=(const EventHandling&) = delete;
};
// The application counts its events from now on (before its first event); false stops it.
void countEventHandling(bool counted = true);
// True when the event being handled now runs from the top of the event loop.
bool atTopOfEventLoop();
// Calls `then` from the top of the event loop: posted once the handlers now running have returned
// (at once when nothing is running underneath). Dropped once `context` has gone.
void callAtTopOfEventLoop(QObject* context, std::function<void()> then);
