#pragma once

#include <functional>
#include <vector>

class QObject;

// Calls that wait for a moment (no question open, the top of the event loop reached): kept until
// then, and posted to the event loop all at once; a call whose context has gone is dropped.
class DeferredCalls {
 public:
  DeferredCalls();
  ~DeferredCalls();
  void add(QObject* context, std::function<void()> then);
  bool empty() const;
  void postAll();
  // Posts one call now (dropped when `context` is null).
  static void post(QObject* context, std::function<void()> then);

 private:
  struct Call;
  std::vector<Call> calls_;
};
