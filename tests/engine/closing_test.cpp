// Closing the console: once the levels are stopped nothing moves a level any more, and the closing
// frame goes out live.

#include "console/engine/closing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/engine/console_colours.h"
#include "console/engine/cue_player.h"
#include "tests/support/player_events.h"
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
  CuePlayer::Events ev = playerEvents();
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

// Changes with no cue to go into are said at the close: how many channels were changed live, and
// why they were not recorded. With a cue selected, or nothing unrecorded, there is nothing to say.
TEST(Closing, UnrecordedChangesWithoutACueAreCounted) {
  struct Case {
    bool unrecorded;
    int cues, current;
    std::vector<int> changed;  // 0-based channels marked as changed live
    QString said;
  };
  const Case cases[] = {
      {true, 4, 0, {1}, "1 unrecorded change was not recorded because no cue was selected"},
      {true, 4, 0, {1, 5, 6}, "3 unrecorded changes were not recorded because no cue was selected"},
      {true, 0, 0, {0}, "1 unrecorded change was not recorded because no cue was selected"},
      {true, 4, 0, {}, "1 unrecorded change was not recorded because no cue was selected"},
      {true, 4, 2, {1}, ""},
      {false, 4, 0, {1}, ""},
  };
  for (const Case& c : cases) {
    ConsoleState S;
    S.MaxChannels = 8;
    S.Cues.CueCount = c.cues;
    S.Rows = CuePlaybackRows(c.current, 0, c.current);
    for (int ch : c.changed) S.ChannelColors[size_t(ch)] = kChangedColour;
    S.ChannelColors[20] = kChangedColour;  // beyond the channel count: not counted
    EXPECT_EQ(closing::unrecordedWithoutCue(S, c.unrecorded), c.said) << c.said.toStdString();
  }
}

// A show that holds nothing is removed at the close, and with it its place in the recent shows; a
// show with bytes in it (a cue, or a damaged part of one) stays, listed where it was.
TEST(Closing, AnEmptyShowLeavesTheDiskAndTheRecentShows) {
  struct Case {
    QByteArray content;
    bool removed;
  };
  const Case cases[] = {{{}, true}, {QByteArray(1240, 'x'), false}, {QByteArray(7, 'x'), false}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString show = dir.filePath("NEW1.lcue");
    const QString other = dir.filePath("demo.lcue");
    QFile file(show);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    ConsoleSettings settings;
    settings.CueFileName = show;
    settings.MostRecentFiles1.AddFile(other);
    settings.MostRecentFiles1.AddFile(show);
    EXPECT_EQ(closing::removeEmptyShow(settings), c.removed) << c.content.size();
    EXPECT_EQ(QFile::exists(show), !c.removed);
    const QStringList listed = c.removed ? QStringList{other} : QStringList{show, other};
    EXPECT_EQ(settings.MostRecentFiles1.files(), listed);
  }
  // No show, or one already gone: nothing is removed and the list stays as it is.
  ConsoleSettings none;
  none.MostRecentFiles1.AddFile("/gone/show.lcue");
  EXPECT_FALSE(closing::removeEmptyShow(none));
  none.CueFileName = "/gone/show.lcue";
  EXPECT_FALSE(closing::removeEmptyShow(none));
  EXPECT_EQ(none.MostRecentFiles1.files(), QStringList{"/gone/show.lcue"});
}

}  // namespace
