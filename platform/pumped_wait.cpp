#include "platform/pumped_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/deferred_calls.h"

namespace {
bool g_counted = false;
int g_handling = 0;  // events being handled, one inside the other

DeferredCalls& atTop() {
  static DeferredCalls calls;
  return calls;
}
}  // namespace

void pumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

EventHandling::EventHandling() { ++g_handling; }

EventHandling::~EventHandling() {
  if (--g_handling > 0 || atTop().empty()) return;
  atTop().postAll();
}

void countEventHandling(bool counted) { g_counted = counted; }

bool atTopOfEventLoop() {
  if (!g_counted) return true;
  // The event being handled is the only one, and it came from the application's own loop (not
  // from a wait of the start-up that runs before that loop).
  return g_handling <= 1 && QThread::currentThread()->loopLevel() >= 1;
}

void callAtTopOfEventLoop(QObject* context, std::function<void()> then) {
  if (g_handling == 0 || !g_counted)
    DeferredCalls::post(context, std::move(then));
  else
    atTop().add(context, std::move(then));
}
