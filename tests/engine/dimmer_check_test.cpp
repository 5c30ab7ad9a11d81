// The dimmer check without any window, on virtual time: each address ramps up and down in turn, a
// timed check waits its advance on each address, a manual one steps and stops by hand, and a stop
// from outside lets the address under test come down first.

#include "console/engine/dimmer_check.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "tests/support/test_clock.h"

namespace {

struct DimmerCheckTest : ::testing::Test {
  ConsoleState S;
  TestClock clock;
  QStringList told;
  std::vector<int> marked;    // addresses as they come up
  std::vector<int> unmarked;  // addresses as they come down
  std::vector<std::vector<uint8_t>> frames;  // addresses 1..3 at each send
  std::function<void(int address)> onTesting;
  DimmerCheck check{S, clock, events()};

  DimmerCheck::Events events() {
    DimmerCheck::Events ev;
    ev.send = [this] {
      frames.push_back({uint8_t(S.DmxOutBuffer[0]), uint8_t(S.DmxOutBuffer[1]), uint8_t(S.DmxOutBuffer[2])});
    };
    ev.testing = [this](int address) {
      marked.push_back(address);
      if (onTesting) onTesting(address);
    };
    ev.tested = [this](int address) { unmarked.push_back(address); };
    ev.tell = [this](const QString& text) { told << text; };
    return ev;
  }

  void SetUp() override {
    S.MaxChannels = 3;
    S.DmxOutBuffer.fill(0);
  }
  int peakOf(int address) const {
    int peak = 0;
    for (const auto& f : frames) peak = std::max(peak, int(f[size_t(address - 1)]));
    return peak;
  }
};

}  // namespace

TEST_F(DimmerCheckTest, ATimedCheckRampsEveryAddressInTurnThenCompletes) {
  const qint64 start = clock.nowMs();
  check.run(1);
  EXPECT_EQ(told, (QStringList{"Starting Dimmer check. Press Esc to Stop.", "Dimmer check has completed."}));
  EXPECT_EQ(marked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(unmarked, (std::vector<int>{1, 2, 3}));
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(peakOf(a), 255) << a;
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), (std::vector<uint8_t>{0, 0, 0})) << "every address is down at the end";
  EXPECT_FALSE(S.DimmerCheckRunning);
  EXPECT_FALSE(check.manual());
  EXPECT_EQ(check.channel(), 4);
  EXPECT_GE(clock.nowMs() - start, 3 * 1000) << "each address waits its second up";
}

TEST_F(DimmerCheckTest, AStopFromOutsideLetsTheAddressUnderTestComeDownAndASecondStartIsRefused) {
  onTesting = [this](int address) {
    if (address != 2) return;
    check.run(1);  // refused: one check at a time
    S.DimmerCheckRunning = false;  // Esc, black-out or a loop stop
  };
  check.run(1);
  EXPECT_EQ(marked, (std::vector<int>{1, 2}));
  EXPECT_EQ(unmarked, (std::vector<int>{1, 2}));
  EXPECT_EQ(peakOf(3), 0);
  EXPECT_EQ(frames.back()[1], 0) << "the second address came down";
  EXPECT_EQ(told.count("Starting Dimmer check. Press Esc to Stop."), 1);
  EXPECT_EQ(check.channel(), 3);
}

TEST_F(DimmerCheckTest, AManualCheckStepsByHandAndStopsAfterTheAddressComesDown) {
  check.run(0);
  EXPECT_TRUE(check.manual());
  EXPECT_TRUE(S.DimmerCheckRunning);
  EXPECT_EQ(check.channel(), 1);
  EXPECT_EQ(frames.back()[0], 254) << "the first address is up, waiting for Space";
  check.run(1);
  EXPECT_EQ(told.size(), 1) << "a second start is refused";
  check.step();
  EXPECT_EQ(check.channel(), 2);
  EXPECT_EQ(frames.back(), (std::vector<uint8_t>{0, 254, 0}));
  check.stop();
  EXPECT_FALSE(check.manual());
  EXPECT_FALSE(S.DimmerCheckRunning);
  EXPECT_EQ(check.channel(), 3);
  EXPECT_EQ(frames.back(), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(told.back(), "Dimmer check has completed.");
  check.step();
  check.stop();
  EXPECT_EQ(told.size(), 2) << "nothing to step or stop once it has ended";
}

TEST_F(DimmerCheckTest, AManualCheckCompletesWhenSteppedPastTheLastAddress) {
  check.run(0);
  check.step();
  check.step();
  EXPECT_TRUE(check.manual());
  check.step();
  EXPECT_FALSE(check.manual());
  EXPECT_FALSE(S.DimmerCheckRunning);
  EXPECT_EQ(unmarked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(told.back(), "Dimmer check has completed.");
}
