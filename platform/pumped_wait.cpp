#include "platform/pumped_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <utility>
#include <vector>

namespace {
bool g_terminating = false;
bool g_counted = false;
int g_handling = 0;  // events being handled, one inside the other

struct Waiter {
  QPointer<QObject> context;
  std::function<void()> then;
};
std::vector<Waiter>& waiters() {
  static std::vector<Waiter> w;
  return w;
}

void post(const QPointer<QObject>& context, std::function<void()> then) {
  if (context) QTimer::singleShot(0, context.data(), std::move(then));
}
}  // namespace

void setApplicationTerminating(bool terminating) { g_terminating = terminating; }

bool applicationTerminating() { return g_terminating || QCoreApplication::closingDown(); }

void pumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

EventHandling::EventHandling() { ++g_handling; }

EventHandling::~EventHandling() {
  if (--g_handling > 0 || waiters().empty()) return;
  for (Waiter& w : std::exchange(waiters(), {})) post(w.context, std::move(w.then));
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
    post(context, std::move(then));
  else
    waiters().push_back({context, std::move(then)});
}
