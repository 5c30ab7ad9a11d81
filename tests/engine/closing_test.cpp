// Closing the console: once the levels are stopped nothing moves a level any more, and the closing
// frame goes out live.

#include "console/engine/closing.h"

#include <gtest/gtest.h>

#include "console/engine/cue_player.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/test_clock.h"

namespace {

TEST(Closing, StoppedLevelsNeverMoveAgain) {
  ConsoleState S;
  S.MaxChannels = 8;
  S.StepsPerSecond = 20;
  S.FadeInterval = 50;
  TestClock clock;
  ScriptedOperator op;
  Playback playback{S, op};
  int sends = 0;
  CuePlayer::Events ev;
  ev.send = [&] { ++sends; };
  CuePlayer player(S, clock, playback, std::move(ev));
  player.arm(10, 10);
  ASSERT_TRUE(player.running());
  S.LevelSteps[3] = 2.5f;
  S.DimmerCheckRunning = true;

  closing::stopLevels(S, &player, nullptr);
  EXPECT_FALSE(player.running());
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_FALSE(S.DimmerCheckRunning);
  EXPECT_EQ(S.LevelSteps[3], 0.0f);
  const int sentAtStop = sends;
  clock.advance(2000);
  EXPECT_EQ(sends, sentAtStop);  // no tick of the fade runs after the stop
}

TEST(Closing, StoppingBeforeThePartsWereMadeIsSafe) {
  ConsoleState S;
  S.FadeIdle = false;
  closing::stopLevels(S, nullptr, nullptr);
  EXPECT_TRUE(S.FadeIdle);
}

TEST(Closing, TheClosingFrameGoesOutLiveEvenFromBlind) {
  ConsoleState S;
  S.LiveMode = false;
  bool liveWhenSent = false;
  int sends = 0;
  closing::sendLive(S, [&] {
    liveWhenSent = S.LiveMode;
    ++sends;
  });
  EXPECT_EQ(sends, 1);
  EXPECT_TRUE(liveWhenSent);
  EXPECT_TRUE(S.LiveMode);
}

}  // namespace
