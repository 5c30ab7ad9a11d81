/*
 * Implements the clock's shared waiting loop, the dispatch of virtual timers, a timer that runs
 * either on a precise Qt timer or on a virtual clock's list, and the system clock. A virtual
 * clock's timers enter its list when constructed and leave it when destroyed. fireTimersUntil
 * chooses them by due time, then by start count. The system clock's time runs from one elapsed
 * timer shared by the whole process.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>

#include "platform/pumped_wait.h"

bool Clock::waitPumpedUntil(const std::function<bool()>& done, int limitMs, int stepMs) {
  const qint64 end = nowMs() + limitMs;
  // A terminating application's waits return at once: no point going round until the limit.
  while (!done() && nowMs() < end && !terminating()) waitPumped(stepMs);
  return done();
}

bool Clock::terminating() const { return terminating_ || QCoreApplication::closingDown(); }

// Each round scans every timer for the earliest active one due by `until`, with ties going to the
// lower start count. For example, two timers both due at 500 and started as counts 3 and 5 fire in
// the order 3, then 5.
void Clock::fireTimersUntil(qint64 until, bool onceEach) {
  for (;;) {
    ClockTimer* next = nullptr;
    for (ClockTimer* t : timers_)
      if (t->active_ && t->due_ <= until &&
          (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->startOrder_ < next->startOrder_)))
        next = t;
    if (!next) return;
    if (next->due_ > nowMs()) setNow(next->due_);
    if (next->singleShot_) {
      next->active_ = false;
    } else {
      // Taking at least 1 ms stops a zero-interval repeating timer from staying due at the same
      // moment and looping forever. With onceEach, interval 100, due 100 and until 450, the due
      // time becomes 200 and is then moved to 550, so the timer fires once.
      next->due_ += std::max(next->interval_, 1);
      if (onceEach && next->due_ <= until) next->due_ = until + std::max(next->interval_, 1);
      // A repeating timer that fires gets a fresh start count, so timers due together later still
      // fire in the order they last went off.
      next->startOrder_ = ++started_;
    }
    emit next->timeout();  // may start, stop or delete timers: the next one is looked up afresh
  }
}

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
  if (clock_.isVirtual()) {
    clock_.timers_.push_back(this);
  } else {
    real_.setTimerType(Qt::PreciseTimer);
    connect(&real_, &QTimer::timeout, this, &ClockTimer::timeout);
  }
}

// The timer is removed from the list on either kind of clock. On a system clock the list holds
// nothing, so nothing is erased.
ClockTimer::~ClockTimer() {
  auto& timers = clock_.timers_;
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void ClockTimer::setInterval(int ms) {
  interval_ = std::max(ms, 0);
  real_.setInterval(interval_);
}

void ClockTimer::setSingleShot(bool singleShot) {
  singleShot_ = singleShot;
  real_.setSingleShot(singleShot);
}

void ClockTimer::start() {
  if (!clock_.isVirtual()) {
    real_.start(interval_);
    return;
  }
  active_ = true;
  // A restart replaces both the due time and the start count, so an already active timer is
  // rescheduled from now.
  due_ = clock_.nowMs() + interval_;
  startOrder_ = ++clock_.started_;
}

void ClockTimer::start(int ms) {
  setInterval(ms);
  start();
}

void ClockTimer::stop() {
  active_ = false;
  real_.stop();
}

bool ClockTimer::isActive() const { return clock_.isVirtual() ? active_ : real_.isActive(); }

namespace {
// The static timer starts at the first call, so nowMs counts from the system clock's first use.
QElapsedTimer& startedTimer() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}
}  // namespace

qint64 SystemClock::nowMs() { return startedTimer().elapsed(); }
void SystemClock::waitPumped(int ms) {
  if (ms <= 0 || terminating()) return;
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired() && !terminating()) {
    // The timer only wakes the event dispatcher when nothing else arrives before the deadline.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // At least 1 ms is used, so a deadline that is nearly over never starts a zero-delay timer.
    wake.start(int(qMax<qint64>(1, deadline.remainingTime())));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void SystemClock::pumpEvents() { ::pumpEvents(); }

// Unlike waitPumped, this ignores terminating. A negative ms becomes 0, whose deadline has already
// expired.
void SystemClock::delayPumped(int ms) {
  QDeadlineTimer deadline(qMax(0, ms));
  while (!deadline.hasExpired()) {
    ::pumpEvents();
    QThread::msleep(1);
  }
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}
