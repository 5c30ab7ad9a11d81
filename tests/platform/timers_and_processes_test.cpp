/*
 * Checks platform helpers: a list of named timers driven by a virtual clock, pumped waits that run
 * Qt events and stop when their clock is terminating, file lookup that ignores case, and a
 * registry that finds and closes a window by its caption. The timer and virtual-clock tests move a
 * TestClock forward by hand, so each firing can be checked to the millisecond. The pumped-wait and
 * window tests use real time, and each of their waits has a bound.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/program_folder.h"
#include "platform/pumped_wait.h"
#include "platform/timer_list.h"
#include "tests/support/test_clock.h"

TEST(TimerList, NamedEventsFireOnceAndCanBeRearmedOrCancelled) {
  TestClock clock;
  TimerList list(clock);
  int shown = 0, keyed = 0;
  list.addEvent("showok", 1500, [&] { ++shown; });
  list.addEvent("Keytimer", 1500, [&] { ++keyed; });
  // Arming uses a different case from the name the event was added with, so lookups ignore case.
  // With no interval given, the 1500 from addEvent is used.
  list.arm("ShowOK");
  EXPECT_TRUE(list.isArmed("showok"));
  clock.advance(1499);
  EXPECT_EQ(shown, 0);
  clock.advance(1);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(list.isArmed("showok"));
  clock.advance(5000);
  EXPECT_EQ(shown, 1) << "an event fires once";
  list.arm("keytimer", 5);
  // Cancelling before the 5 ms have run out means nothing fires, even 30 ms later.
  list.cancel("keytimer");
  clock.advance(30);
  EXPECT_EQ(keyed, 0);
  list.arm("keytimer", 5);
  clock.advance(3);
  list.arm("keytimer");  // arming again restarts the interval
  clock.advance(4);
  EXPECT_EQ(keyed, 0);
  // The event fires 5 ms after it was armed again. So an arm without an interval kept the 5 given
  // before, not the 1500 given to addEvent.
  clock.advance(1);
  EXPECT_EQ(keyed, 1);
}

TEST(PumpedWait, RunsEventsWhileWaitingAndReturnsAtOnceWhenItsClockIsTerminating) {
  SystemClock ending;
  SystemClock other;
  int ran = 0;
  QTimer::singleShot(5, [&] { ++ran; });
  ending.waitPumped(100);
  EXPECT_EQ(ran, 1);
  ending.setTerminating(true);
  QElapsedTimer t;
  t.start();
  ending.waitPumped(5000);
  // The predicate never holds, so this returns false at once instead of waiting 5000 ms.
  EXPECT_FALSE(ending.waitPumpedUntil([] { return false; }, 5000));
  EXPECT_LT(t.elapsed(), 1000);
  // The end of one program's clock is not another clock's: its waits still run their events.
  EXPECT_FALSE(other.terminating());
  QTimer::singleShot(20, [&] { ++ran; });
  other.waitPumped(300);
  EXPECT_EQ(ran, 2);
}

TEST(PumpedWait, AVirtualClockMarkedTerminatingWaitsNoMore) {
  TestClock clock;
  int fired = 0;
  ClockTimer timer(clock);
  QObject::connect(&timer, &ClockTimer::timeout, [&] { ++fired; });
  timer.start(50);
  clock.setTerminating(true);
  clock.waitPumped(100);
  // The virtual clock never moved, so the 50 ms timer could not fire.
  EXPECT_EQ(clock.now, 0);
  EXPECT_EQ(fired, 0);
}

TEST(ProgramFolder, FindsFilesWithoutRegardToCase) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("LCSV");
  QFile f(dir.filePath("LCSV/Add.lcsv"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QFile g(dir.filePath("VqLighting.spch"));
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.close();
  EXPECT_EQ(findFileNoCase(dir.path(), "vqlighting.spch"), dir.filePath("VqLighting.spch"));
  EXPECT_EQ(findFileNoCase(dir.path(), "lcsv/add.lcsv"), dir.filePath("LCSV/Add.lcsv"));
  // A name that matches nothing is joined to the folder as it was given.
  EXPECT_EQ(findFileNoCase(dir.path(), "new.fmap"), dir.filePath("new.fmap"));
}

TEST(WindowRegistry, FindsAndClosesAWindowByCaption) {
  int closes = 0;
  const QString caption = "Remote test window " + QString::number(QCoreApplication::applicationPid());
  EXPECT_FALSE(windowExists(caption));
  {
    WindowEndpoint endpoint(caption, [&] { ++closes; });
    ASSERT_TRUE(endpoint.listening());
    EXPECT_TRUE(windowExists(caption));
    EXPECT_TRUE(postCloseWindow(caption));
    // Polls up to 50 times, 10 ms each, for the close request to come through the event loop.
    for (int i = 0; i < 50 && closes == 0; ++i) systemClock().waitPumped(10);
    EXPECT_EQ(closes, 1);
  }
  // Leaving the scope destroys the endpoint, so the caption is no longer found and a close can no
  // longer be posted.
  EXPECT_FALSE(windowExists(caption));
  EXPECT_FALSE(postCloseWindow(caption));
}
