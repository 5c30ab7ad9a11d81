/*
 * Holds calls with a guarded context and posts them as zero-delay single shots, which Qt skips
 * once the context is gone.
 */
#include "platform/deferred_calls.h"

#include <QPointer>
#include <QTimer>
#include <utility>

struct DeferredCalls::Call {
  QPointer<QObject> context;
  std::function<void()> then;
};

DeferredCalls::DeferredCalls() = default;
DeferredCalls::~DeferredCalls() = default;

void DeferredCalls::add(QObject* context, std::function<void()> then) {
  calls_.push_back({context, std::move(then)});
}

bool DeferredCalls::empty() const { return calls_.empty(); }

void DeferredCalls::postAll() {
  // The list is swapped out before posting, so it is empty afterwards, and calls added later wait
  // for the next postAll.
  for (Call& c : std::exchange(calls_, {}))
    if (c.context) post(c.context.data(), std::move(c.then));
}

void DeferredCalls::post(QObject* context, std::function<void()> then) {
  if (context) QTimer::singleShot(0, context, std::move(then));
}
