#include "console/remote/remote_dispatcher.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "platform/operator.h"
#include "platform/pumped_wait.h"
#include "tests/remote/remote_test_support.h"

namespace {
// An operator whose question is opened and answered by the test.
class ScriptedOperator : public Operator {
 public:
  using Operator::ask;
  using Operator::tell;
  DialogResult ask(const Question& question) override { return defaultAnswer(question.spec()); }
  bool tell(const Notice&) override { return true; }
  bool questionOpen() const override { return open; }
  void whenNoQuestionOpen(QObject* context, std::function<void()> then) override {
    waiters.emplace_back(context, std::move(then));
  }
  void answer() {
    open = false;
    for (auto& [context, then] : std::exchange(waiters, {})) Operator::whenNoQuestionOpen(context, then);
  }
  bool open = false;
  std::vector<std::pair<QObject*, std::function<void()>>> waiters;
};

void drainEvents() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}
}  // namespace

TEST(RemoteDispatcher, CommandsRunFromTheEventLoopInOrderAndWaitWhileAQuestionIsOpen) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QStringList ran;
  op.open = true;
  for (const QString c : {"goto 1", "play", "set 5@20"}) dispatcher.post([&ran, c](QObject*) { ran << c; });
  EXPECT_TRUE(ran.isEmpty()) << "nothing runs inside the call that posts";
  drainEvents();
  EXPECT_TRUE(ran.isEmpty()) << "nothing runs while the question is open";
  EXPECT_EQ(dispatcher.waiting(), 3);
  op.answer();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (QStringList{"goto 1", "play", "set 5@20"}));
}

TEST(RemoteDispatcher, ACommandThatWaitsLettingEventsRunIsNeverOvertaken) {
  // Its own question holds later commands back anyway; a plain pumped wait (a fade, a pause) does
  // not, and there only the run in progress keeps the next command out.
  for (const bool asks : {true, false}) {
    SCOPED_TRACE(asks ? "waits on a question" : "waits without a question");
    ScriptedOperator op;
    RemoteDispatcher dispatcher(op);
    QStringList ran;
    dispatcher.post([&](QObject*) {
      ran << "first begins";
      op.open = asks;
      dispatcher.post([&](QObject*) { ran << "second"; });
      drainEvents();  // its event loop runs while the later command waits
      op.open = false;
      ran << "first ends";
    });
    ASSERT_TRUE(pumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{"first begins", "first ends", "second"}));
  }
}

TEST(RemoteDispatcher, NothingRunsWhileHeldAndTheWaitingCommandsRunInOrderOnceTheLastHoldIsReleased) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QStringList ran;
  dispatcher.hold();
  dispatcher.hold();  // a file chooser opened from an editor
  for (const QString c : {"goto 5", "set 7@33", "record"}) dispatcher.post([&ran, c](QObject*) { ran << c; });
  drainEvents();
  EXPECT_TRUE(ran.isEmpty());
  dispatcher.release();
  drainEvents();
  EXPECT_TRUE(ran.isEmpty()) << "one hold is still taken";
  EXPECT_TRUE(dispatcher.held());
  // A question opens as the last window closes: the commands wait for its answer too.
  op.open = true;
  dispatcher.release();
  drainEvents();
  EXPECT_TRUE(ran.isEmpty());
  op.answer();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (QStringList{"goto 5", "set 7@33", "record"}));
  dispatcher.release();  // one release too many changes nothing
  EXPECT_FALSE(dispatcher.held());
}

TEST(RemoteDispatcher, ACommandThatOpensAWindowLeavesTheCommandsBehindItWaitingUntilItCloses) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QStringList ran;
  dispatcher.post([&](QObject*) {
    ran << "opens";
    dispatcher.hold();  // the window stays open after the command returns
  });
  dispatcher.post([&](QObject*) { ran << "behind"; });
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 1; }));
  drainEvents();
  EXPECT_EQ(ran, QStringList{"opens"});
  EXPECT_EQ(dispatcher.waiting(), 1);
  dispatcher.release();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran.last(), "behind");
}

TEST(RemoteDispatcher, AConnectionThatClosesMeanwhileIsSeenAsGoneAndItsCommandStillRuns) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  auto connection = std::make_unique<QObject>();
  QObject* seen = connection.get();
  bool ran = false;
  op.open = true;
  dispatcher.post(connection.get(), [&](QObject* origin) {
    seen = origin;
    ran = true;
  });
  connection.reset();
  op.answer();
  ASSERT_TRUE(pumpUntil([&] { return ran; }));
  EXPECT_EQ(seen, nullptr);
}

TEST(RemoteDispatcher, AConnectionWithTooManyWaitingCommandsIsHeldBackUntilSomeRun) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QObject connection;
  QObject other;
  int roomSignals = 0;
  QObject::connect(&dispatcher, &RemoteDispatcher::roomAgain, [&] { ++roomSignals; });
  op.open = true;
  for (int i = 0; i < RemoteDispatcher::kMaxWaitingPerOrigin; ++i) {
    EXPECT_TRUE(dispatcher.hasRoomFor(&connection));
    dispatcher.post(&connection, [](QObject*) {});
  }
  EXPECT_FALSE(dispatcher.hasRoomFor(&connection));
  EXPECT_TRUE(dispatcher.hasRoomFor(&other));
  op.answer();
  ASSERT_TRUE(pumpUntil([&] { return dispatcher.waiting() == 0; }));
  EXPECT_TRUE(dispatcher.hasRoomFor(&connection));
  EXPECT_EQ(roomSignals, 1);
}

// Counted as the console counts them: inside the handler of an event that waits (two events deep),
// the commands wait; once that handler has returned, they run from the top of the event loop.
TEST(RemoteDispatcher, CommandsArrivingDuringANestedWaitRunOnlyOnceTheWaitingOperationHasReturned) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QStringList ran;
  countEventHandling(true);
  struct Uncount {
    ~Uncount() { countEventHandling(false); }
  } uncount;
  QEventLoop loop;  // the application's own loop
  QTimer::singleShot(0, [&] {
    // An operation (a Delete) handling its event, in a nested wait that handles another one.
    const EventHandling operation;
    const EventHandling nested;
    ran << "operation begins";
    dispatcher.post([&](QObject*) { ran << "command"; });
    drainEvents();
    EXPECT_FALSE(atTopOfEventLoop());
    ran << "operation ends";
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
  });
  loop.exec();
  EXPECT_EQ(ran, (QStringList{"operation begins", "operation ends", "command"}));
}

// Another show opened while commands waited: those meant for a show are refused (each tells its
// sender), the others stay and run in order once the hold is gone.
TEST(RemoteDispatcher, AShowChangeRefusesTheWaitingCommandsMeantForTheShowThatWent) {
  ScriptedOperator op;
  RemoteDispatcher dispatcher(op);
  QStringList ran, refused;
  dispatcher.hold();  // the file chooser
  const auto command = [&](const QString& text) {
    dispatcher.post(
        nullptr, [&ran, text](QObject*) { ran << text; }, [&refused, text] { refused << text; });
  };
  command("goto 1");
  dispatcher.post([&ran](QObject*) { ran << "a socket error to show"; });
  command("play next");
  EXPECT_EQ(dispatcher.showChanged(), 2);
  EXPECT_EQ(refused, (QStringList{"goto 1", "play next"}));
  EXPECT_EQ(dispatcher.waiting(), 1);
  command("read 1");  // after the change: for the new show
  dispatcher.release();
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (QStringList{"a socket error to show", "read 1"}));
  EXPECT_EQ(refused.size(), 2);
}
