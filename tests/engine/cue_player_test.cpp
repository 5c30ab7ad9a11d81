// Starting a cue and its fade without any window, on virtual time: what each kind of cue starts, the
// fade timer's ticks up to the end of the cue, the master fade, going back, replaying and auto
// advance. The events are recorded as the window would receive them.

#include "console/engine/cue_player.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "console/engine/cue_record.h"
#include "console/engine/loops.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/test_clock.h"

namespace {

// Each test gets a fresh console state, virtual clock and scripted operator. The player's events
// write into the fields below, so a test checks what the window would have received by reading
// these fields instead of a window.
struct CuePlayerTest : ::testing::Test {
  ConsoleState S;
  TestClock clock;
  ScriptedOperator op;
  // Members are built in declaration order, so the state and operator declared above already exist
  // when the playback is built from them.
  Playback playback{S, op};
  // Built in SetUp rather than here, because the player needs the event callbacks that point into
  // this object, and the loops need the player.
  std::unique_ptr<CuePlayer> player;
  std::unique_ptr<Loops> loops;
  // Holds only ticks whose end is not None. A test counts how often a cue finished by the size of
  // this vector and reads the done record from it.
  std::vector<CuePlayer::Ticked> ends;  // every tick that ended a cue
  // Rows passed to the starting event, in order. Follow-spot alerts and master fades are checked
  // against it to see whether a cue's levels started.
  std::vector<int> starting;
  // Counts send events. The late-tick test compares the difference before and after each step, so
  // only the changes matter, not the total.
  int sends = 0;
  int armed = 0;
  // The cue list: its cursor, the rows the cue player selected, the follow-spot alerts shown, and
  // the unrecorded-changes question (how often asked; what the answer does).
  int cursor = 0;
  // Rows passed to the selected event, in the order the player selected them.
  std::vector<int> selections;
  std::vector<int> followSpotAlerts;
  int unrecordedAsked = 0;
  // When set, the unrecorded-changes answer is nullopt, which holds the selection back.
  bool recordPending = false;
  // When nonzero, this replaces the row the unrecorded-changes answer returns, so the cursor moves
  // to a row other than the one clicked.
  int answerMoves = 0;

  void SetUp() override {
    // The progress test ticks StepsPerSecond intervals, which is 20 here, to move the shown time
    // down by one second.
    S.MaxChannels = 8;
    S.StepsPerSecond = 20;
    // Patch percent is set to 100 for every index from 1 to 1024, not just the 8 channels in use.
    for (int ch = 1; ch <= 1024; ++ch) S.Patch.PatchPercent[ch] = 100;
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
    // CueLevels is zero-based while CurrentLevels is read from index 1. select() writes channel 1
    // into CueLevels[0], and the tests read it back as CurrentLevels[1] and DmxOutBuffer[0].
    S.CueLevels = QByteArray(1024, '\0');
    // Cues numbered 100, 200, 300, 400 on rows 1..4, each a fade of `ticks` both ways.
    S.Cues.resize(4);
    // Both counts are set to 4, so row 5 and above hold no cue. The select and start tests rely on
    // this limit.
    S.Cues.CueFileRecords = S.Cues.CueCount = 4;
    for (int r = 1; r <= 4; ++r) {
      S.Cues.CueTable[CueColumn::Number][r] = r * 100;
      // With ten ticks each way, a plain start sets FadeTotalTicks to 10 unless the test overrides
      // the column.
      S.Cues.CueTable[CueColumn::FadeUpTicks][r] = 10;
      S.Cues.CueTable[CueColumn::FadeDownTicks][r] = 10;
    }
    CuePlayer::Events ev;
    ev.send = [this] { ++sends; };
    ev.starting = [this](int row) { starting.push_back(row); };
    ev.armed = [this] { ++armed; };
    // Ticks that end nothing are dropped here, so ends.size() counts finished cues only.
    ev.ticked = [this](const CuePlayer::Ticked& t) {
      if (t.end != CuePlayer::Ticked::End::None) ends.push_back(t);
    };
    ev.moved = [this](int row) { cursor = row; };
    ev.selected = [this](const CuePlayer::Selected&, int row, bool) { selections.push_back(row); };
    ev.followSpotAlert = [this](int row) { followSpotAlerts.push_back(row); };
    // Each question is counted. With a record pending the answer is nullopt. Otherwise it returns
    // answerMoves if that is nonzero, or else the row that was asked about.
    ev.unrecorded = [this](int row) -> std::optional<int> {
      ++unrecordedAsked;
      if (recordPending) return std::nullopt;
      return answerMoves ? answerMoves : row;
    };
    // The player is built before the loops because Loops takes the player by reference. setLoops
    // then closes the loop, and start() is not called before this point.
    player = std::make_unique<CuePlayer>(S, clock, playback, std::move(ev));
    loops = std::make_unique<Loops>(S, clock, op, *player, Loops::Hooks{});
    player->setLoops(*loops);
  }

  // The selected cue `row` with channel 1 at `level`.
  void select(int row, int level) {
    // This only moves the current cue. No selection event is raised and no levels are read from
    // the cue text.
    S.Rows.setCurrent(row);
    // Overwrites channel 1's target after any earlier selection, so the next start fades channel 1
    // toward `level`.
    S.CueLevels[0] = char(level);
  }
  // Timer ticks come only from advancing the virtual clock. n whole fade intervals give n ticks,
  // as long as the player's timer is running.
  void ticks(int n) { clock.advance(n * S.FadeInterval); }
};

}  // namespace

TEST_F(CuePlayerTest, ACueFadesOnTheTimerThenIsDonePlayedAndAnsweredToTheRemotes) {
  select(1, 255);
  const CuePlayer::Start started = player->start(1);
  EXPECT_EQ(started.kind, CuePlayer::Start::Kind::Levels);
  EXPECT_EQ(starting, std::vector<int>{1});
  // The cue is marked as fading from the moment it starts, before any tick has run.
  EXPECT_EQ(playback.mark(1), CueMark::Fading);
  EXPECT_TRUE(player->running());
  EXPECT_EQ(S.FadeTotalTicks, 10);
  // Halfway through the ten-tick fade, the channel is strictly between 0 and 255 and no cue has
  // ended yet.
  ticks(5);
  EXPECT_GT(S.CurrentLevels[1], 0.0f);
  EXPECT_LT(S.CurrentLevels[1], 255.0f);
  EXPECT_TRUE(ends.empty());
  // The extra intervals go well past the tenth tick, so the fade ends, the cue's closing step
  // runs, and the timer stops.
  ticks(20);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].end, CuePlayer::Ticked::End::Fade);
  EXPECT_TRUE(ends[0].done.replyDone) << "the remotes learn the cue has run";
  EXPECT_EQ(ends[0].done.played, 1);
  EXPECT_EQ(ends[0].done.next, Playback::Done::Next::Select);
  // The cue on row 1 ended, so the done record asks for row 2 to be selected next.
  EXPECT_EQ(ends[0].done.nextRow, 2);
  EXPECT_EQ(playback.mark(1), CueMark::Played);
  EXPECT_EQ(S.CurrentLevels[1], 255.0f);
  EXPECT_EQ(S.DmxOutBuffer[0], 255);
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_FALSE(player->running());
  // The count must be at least ten because every one of the ten fade ticks is expected to send.
  EXPECT_GE(sends, 10);
}

// A busy machine fires the fade timer late, once, and the timer does not make the lost ticks up.
// The ticks missed are run when the late one comes: the levels land where ticking one by one puts
// them, in one frame, and the cue still ends on its tick.
TEST_F(CuePlayerTest, ATickThatComesLateRunsTheTicksMissedAndTheFadeEndsOnItsTick) {
  // Channel 1 rises, 2 falls after an up delay of 3 ticks on the rise of 3, 3 rises over the fade.
  S.Cues.CueTable[CueColumn::FadeUpTicks][1] = 12;
  // With the 3-tick up delay added to the 12-tick fade, the baseline run ends on the 17th tick,
  // which is sample index 16.
  S.Cues.CueTable[CueColumn::FadeDownTicks][1] = 12;
  S.Cues.CueTable[CueColumn::UpDelayTicks][1] = 3;
  struct Sample {
    float ch1, ch2, ch3;
    bool ended;
    bool operator==(const Sample&) const = default;
  };
  // The levels after each fade interval from GO; `late` (ticks) of them pass in one jump at `at`.
  auto play = [this](int at, int late) {
    // Stops the previous run's timer, so a fade left over from the last call cannot tick into this
    // one.
    player->stopTimer();
    ends.clear();
    S.CurrentLevels.set(1, 0);
    S.CurrentLevels.set(2, 200);
    S.CurrentLevels.set(3, 10);
    S.FadeTick = 0;
    S.FadeTotalTicks = -1;
    select(1, 255);
    // Channel 2 falls from 200 to 0 and channel 3 rises from 10 to 130. Index 1 is channel 2
    // because CueLevels is zero-based.
    S.CueLevels[1] = char(0);
    S.CueLevels[2] = char(130);
    player->start(1);
    std::vector<Sample> samples;
    std::vector<int> sendsAfter;
    for (int t = 1; t <= 20; ++t) {
      const int before = sends;
      // Ticks after `at` up to `at + late` are stalled. Only the last of them advances the clock,
      // by all `late` intervals at once, so the stalled samples before it still show the levels
      // from before the stall.
      if (late > 0 && t > at && t <= at + late) {
        // Stalled: the time moves on and nothing runs until the stall's end.
        if (t == at + late) clock.stall(late * S.FadeInterval);
      } else {
        ticks(1);
      }
      samples.push_back({S.CurrentLevels[1], S.CurrentLevels[2], S.CurrentLevels[3], !ends.empty()});
      sendsAfter.push_back(sends - before);
    }
    return std::make_pair(samples, sendsAfter);
  };
  // Run with no stall: this is the reference every stalled run must match.
  const auto [oneByOne, framesOneByOne] = play(0, 0);
  // The fade of 12 + 3 ticks ends on the 17th tick after GO.
  ASSERT_FALSE(oneByOne[15].ended);
  ASSERT_TRUE(oneByOne[16].ended);
  EXPECT_EQ(oneByOne[16].ch1, 255.0f);
  EXPECT_EQ(oneByOne[16].ch3, 130.0f);
  struct Case {
    int at, late;
  };
  // For example, {2, 4} runs ticks 1 and 2, then jumps four intervals at tick 6. {12, 8} puts the
  // 17th tick, where the fade ends, inside a single jump that ends at tick 20.
  for (const Case c : {Case{2, 4}, Case{0, 5}, Case{10, 7}, Case{12, 8}}) {
    SCOPED_TRACE(testing::Message() << "stalled after tick " << c.at << " for " << c.late << " ticks");
    const auto [samples, frames] = play(c.at, c.late);
    for (int t = 0; t < 20; ++t) {
      // Samples at indices from `at` to `at + late - 2` are taken while stalled and are skipped.
      // The sample at the jump itself must equal the baseline.
      if (t >= c.at && t < c.at + c.late - 1) continue;  // in the stall: nothing ran yet
      EXPECT_EQ(samples[size_t(t)], oneByOne[size_t(t)]) << "after tick " << t + 1;
    }
    // Every tick caught up sends the frames it sends ticked one by one: each step reaches the wire.
    const int jump = c.at + c.late - 1;
    int expected = 0;
    for (int t = c.at; t <= jump; ++t) expected += framesOneByOne[size_t(t)];
    EXPECT_EQ(frames[size_t(jump)], expected);
  }
}

TEST_F(CuePlayerTest, ASubmasterLoopKeepsTheFadeTimerWhenACueFadeEnds) {
  for (const bool subLoop : {false, true}) {
    SCOPED_TRACE(subLoop);
    ends.clear();
    // Both settings are run. Only with a submaster loop active does the timer stay on after the
    // cue ends.
    S.SubLoopActive = subLoop;
    select(1, 255);
    player->start(1);
    ticks(25);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].done.replyDone);
    EXPECT_EQ(player->running(), subLoop);
    if (!subLoop) continue;
    // Later ticks only step the loop: no cue ends on them until the next cue's fade.
    EXPECT_EQ(S.FadeTotalTicks, -1);
    // Fifty more ticks step only the loop. The end count stays at one.
    ticks(50);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_TRUE(player->running());
    // Turns the loop off and stops the timer, so nothing keeps ticking after the last case.
    S.SubLoopActive = false;
    player->stopTimer();
  }
}

TEST_F(CuePlayerTest, EachKindOfCueStartsWhatItSends) {
  struct Case {
    const char* name;
    int kind;
    int timingMode;
    bool peerConnected;
    CuePlayer::Start::Kind started;
    bool osc, companion, followSpot;
    int fadeTicks;
  } cases[] = {
      {"levels", 0, 0, false, CuePlayer::Start::Kind::Levels, false, false, false, 10},
      {"master fade", 0, 2, false, CuePlayer::Start::Kind::MasterFade, false, false, false, 10},
      {"OSC command", kCueOscCommand, 0, false, CuePlayer::Start::Kind::Levels, true, false, false, 10},
      {"companion, connected", kCueCompanionMessage, 0, true, CuePlayer::Start::Kind::Levels, false, true,
       false, 10},
      {"companion, not connected", kCueCompanionMessage, 0, false, CuePlayer::Start::Kind::Levels, false,
       false, false, 10},
      {"follow-spot alert", kCueFollowspotAlert, 0, false, CuePlayer::Start::Kind::Levels, false, false, true,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the previous case's timer and clears its tick counts and master fade, so each case
    // starts from idle.
    player->stopTimer();
    S.FadeTotalTicks = S.FadeTick = 0;
    S.MasterFadeActive = false;
    S.Cues.CueTable[CueColumn::CueKind][2] = c.kind;
    S.Cues.CueTable[CueColumn::TimingMode][2] = c.timingMode;
    S.PeerConnected = c.peerConnected;
    select(2, 128);
    const CuePlayer::Start started = player->start(2);
    EXPECT_EQ(started.kind, c.started);
    EXPECT_EQ(started.oscCommand, c.osc);
    EXPECT_EQ(started.companion, c.companion);
    EXPECT_EQ(started.followSpot, c.followSpot);
    EXPECT_EQ(S.MasterFadeActive, c.timingMode == 2);
    EXPECT_EQ(S.FadeTotalTicks, c.fadeTicks);
    EXPECT_TRUE(player->running());
    EXPECT_EQ(playback.mark(2), CueMark::Fading);
  }
  // No cue on the row: nothing starts.
  armed = 0;
  // No cue is stored on row 9 because only four rows exist, so the kind is None and no armed event
  // is raised.
  EXPECT_EQ(player->start(9).kind, CuePlayer::Start::Kind::None);
  EXPECT_EQ(armed, 0);
}

TEST_F(CuePlayerTest, TheAdvanceDelayRunsOnlyUnderAutoAdvanceAndBeforeTheLastCue) {
  struct Case {
    bool autoAdvance;
    int advanceAfter;
    int row;
    int delayMs;
  } cases[] = {{true, 1, 2, 1500}, {false, 1, 2, -1}, {true, 0, 2, -1}, {true, 1, 4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoAdvance << c.advanceAfter << c.row);
    S.AutoAdvanceChosen = c.autoAdvance;
    S.Cues.CueTable[CueColumn::AdvanceAfter][c.row] = c.advanceAfter;
    S.Cues.CueTable[CueColumn::AdvanceDelay][c.row] = 15;
    select(c.row, 10);
    EXPECT_EQ(player->start(c.row).advanceDelayMs, c.delayMs);
  }
}

TEST_F(CuePlayerTest, AMasterFadeWaitsItsDelayThenScalesTheOutputToZeroAndEndsTheCue) {
  S.Cues.CueTable[CueColumn::TimingMode][3] = 2;
  S.Cues.CueTable[CueColumn::FadeDownTicks][3] = 4;
  S.Cues.CueTable[CueColumn::DownDelayTicks][3] = 2;
  S.CurrentLevels.set(1, 200);
  S.DmxOutBuffer[0] = 200;
  select(3, 0);
  EXPECT_EQ(player->start(3).kind, CuePlayer::Start::Kind::MasterFade);
  // With a 4-tick fade down, the step is -1/4 of the output per tick.
  EXPECT_FLOAT_EQ(S.MasterFadeStep, -0.25f);
  ticks(1);  // the delay counts down
  EXPECT_EQ(S.DmxOutBuffer[0], 200);
  ticks(1);  // and the first step falls on the tick it runs out
  // The first step scales 200 by 0.75, giving 150. Three more steps give 100, 50 and 0, and the
  // cue ends on the last of them.
  EXPECT_EQ(S.DmxOutBuffer[0], 150);
  EXPECT_TRUE(ends.empty());
  ticks(3);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].masterFadeEnded);
  EXPECT_EQ(ends[0].end, CuePlayer::Ticked::End::MasterFade);
  EXPECT_TRUE(ends[0].done.replyDone);
  // The done record names row 3, the cue the master fade belonged to.
  EXPECT_EQ(ends[0].done.played, 3);
  EXPECT_EQ(S.DmxOutBuffer[0], 0);
  EXPECT_EQ(S.CurrentLevels[1], 0.0f);
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_FALSE(player->running());
}

TEST_F(CuePlayerTest, GoingBackStopsTheFadeAndStartsThePreviousCueWithoutAdvancing) {
  S.AutoAdvanceChosen = true;
  select(3, 255);
  player->start(3);
  ASSERT_TRUE(player->running());
  // back() stops the running fade and returns the row before the current one, which is row 2 here.
  EXPECT_EQ(player->back(), 2);
  EXPECT_FALSE(player->running());
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_EQ(S.Rows.CurrentCue(), 2);
  // Starting with How::Back copies the operator's choice back into AutoAdvance.
  EXPECT_EQ(player->start(2, CuePlayer::How::Back).kind, CuePlayer::Start::Kind::Levels);
  EXPECT_TRUE(S.AutoAdvance) << "the operator's choice again after the cue started";
  // The first cue stays the first; no cue selected: nothing.
  S.Rows.setCurrent(1);
  // On the first row, back() returns that same row. With no row selected, it returns 0.
  EXPECT_EQ(player->back(), 1);
  S.Rows.setCurrent(0);
  EXPECT_EQ(player->back(), 0);
}

TEST_F(CuePlayerTest, ResetReplaysTheSelectedCueAtOnceDroppingTheLiveChanges) {
  S.Unrecorded = true;
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), S.Rows.RunningCue(), 0);
  S.Rows.setCurrent(2);
  // The last selected row is 0, so there is nothing to replay. reset() returns 0 and the live
  // changes stay.
  EXPECT_EQ(player->reset(), 0);
  EXPECT_TRUE(S.Unrecorded);
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), S.Rows.RunningCue(), 2);
  // With row 2 as the last selected row, reset() returns it and clears the unrecorded flag.
  EXPECT_EQ(player->reset(), 2);
  EXPECT_FALSE(S.Unrecorded);
  select(2, 255);
  player->start(2, CuePlayer::How::Replay);
  // A replay uses a 2-tick fade, so within five ticks the level is at 255 and the cue has ended
  // once.
  EXPECT_EQ(S.FadeTotalTicks, 2) << "a replay lands at once, not over the cue's time";
  EXPECT_FALSE(S.GoWithCtrl);
  ticks(5);
  EXPECT_EQ(S.DmxOutBuffer[0], 255);
  ASSERT_EQ(ends.size(), 1u);
}

TEST_F(CuePlayerTest, TheAdvanceButtonFlipsTheOperatorsChoice) {
  S.AutoAdvance = S.AutoAdvanceChosen = false;
  // toggleAutoAdvance returns the new state and writes it into both the active and the chosen
  // flag.
  EXPECT_TRUE(player->toggleAutoAdvance());
  EXPECT_TRUE(S.AutoAdvance);
  EXPECT_TRUE(S.AutoAdvanceChosen);
  EXPECT_FALSE(player->toggleAutoAdvance());
  EXPECT_FALSE(S.AutoAdvanceChosen);
}

TEST_F(CuePlayerTest, SelectingACueMakesItsLevelsTheNextTargetAndMarksTheCueThatLastFinished) {
  S.Cues.CueTexts[CueTextColumn::Levels][1] = QByteArray("\x10\x20", 2);
  S.Cues.CueTexts[CueTextColumn::Levels][2] = QByteArray("\x30", 1);
  S.Cues.CueTable[CueColumn::CueKind][2] = kCueOscCommand;
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), 2, S.Rows.LastSelectedRow());
  // Row 0 and row 5 hold no cue. The selection is invalid and the current cue stays at 0.
  EXPECT_FALSE(player->select(0).valid);
  EXPECT_FALSE(player->select(5).valid);
  EXPECT_EQ(S.Rows.CurrentCue(), 0) << "no cue: nothing changes";

  const CuePlayer::Selected first = player->select(1);
  ASSERT_TRUE(first.valid);
  EXPECT_EQ(first.last, 0);
  EXPECT_TRUE(first.previous.isEmpty());
  EXPECT_FALSE(first.oscCommand);
  EXPECT_EQ(S.Rows.CurrentCue(), 1);
  EXPECT_EQ(S.Rows.LastSelectedRow(), 1);
  // CueLevels is resized to the full channel limit and filled from the cue's stored level bytes.
  // Bytes the cue does not store are left at zero.
  EXPECT_EQ(S.CueLevels.size(), kMaxChannelLimit);
  EXPECT_EQ(uint8_t(S.CueLevels[1]), 0x20);
  EXPECT_EQ(playback.mark(1), CueMark::Plain);

  const CuePlayer::Selected second = player->select(2);
  EXPECT_EQ(second.last, 1);
  // The second selection returns the first cue's level bytes as `previous`, and its `last` is the
  // row selected before it.
  EXPECT_EQ(second.previous, QByteArray("\x10\x20", 2));
  EXPECT_TRUE(second.oscCommand);
  EXPECT_EQ(uint8_t(S.CueLevels[0]), 0x30);
  EXPECT_EQ(uint8_t(S.CueLevels[1]), 0) << "the rest of the channels are at zero";
  // Row 2 was named as the running cue before it was selected, and it is left marked Played. Row 1
  // stayed Plain.
  EXPECT_EQ(playback.mark(2), CueMark::Played);
}

TEST_F(CuePlayerTest, LeavingALoopFilesStepStopsItsFade) {
  for (const CueMark mark : {CueMark::Plain, CueMark::LoopStep}) {
    SCOPED_TRACE(int(mark));
    player->select(1);
    player->start(1);
    // The started cue's mark is overwritten, so the next select() sees either a plain cue or a
    // loop step.
    playback.setMark(1, mark);
    S.CueChanging = false;
    player->select(2);
    // Selecting away from a loop step stops the timer and sets CueChanging. A plain cue keeps its
    // fade running.
    EXPECT_EQ(player->running(), mark != CueMark::LoopStep);
    EXPECT_EQ(S.CueChanging, mark == CueMark::LoopStep);
    player->stopTimer();
  }
}

TEST_F(CuePlayerTest, AFollowCueStartsWhenShownUnderAutoAdvanceUnlessPickedForEditing) {
  struct Case {
    bool autoAdvance, byMouse, followSpot;
    bool starts;
  } cases[] = {
      {true, false, false, true},
      {false, false, false, false},
      {true, true, false, false},
      {true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoAdvance << c.byMouse << c.followSpot);
    player->stopTimer();
    starting.clear();
    S.FadeTotalTicks = S.FadeTick = 0;
    S.AutoAdvanceChosen = c.autoAdvance;
    S.CueListByMouse = c.byMouse;
    // Start mode 1 makes row 3 a follow cue, started once its selection has been shown.
    S.Cues.CueTable[CueColumn::StartMode][3] = 1;
    S.Cues.CueTable[CueColumn::CueKind][3] = c.followSpot ? kCueFollowspotAlert : 0;
    const CuePlayer::Selected sel = player->select(3);
    EXPECT_EQ(sel.followSpot, c.followSpot);
    // selectionShown returns true only when a follow-spot alert started, which tells the caller to
    // show it.
    const bool tellFollowSpot = player->selectionShown(3, sel.followSpot);
    EXPECT_EQ(tellFollowSpot, c.starts && c.followSpot);
    EXPECT_EQ(player->running(), c.starts);
    // A follow-spot alert runs a short fade of its own without starting the cue's levels.
    EXPECT_EQ(starting, c.starts && !c.followSpot ? std::vector<int>{3} : std::vector<int>{});
    // The alert's own fade is 2 ticks, not the cue's 10.
    if (c.starts && c.followSpot) EXPECT_EQ(S.FadeTotalTicks, 2);
  }
}

TEST_F(CuePlayerTest, TheEndKeyLandsTheRunningFadeOnTheNextTick) {
  select(1, 255);
  // With nothing running, endKey does not start the timer.
  player->endKey();
  EXPECT_FALSE(player->running()) << "nothing to finish";
  player->start(1);
  ticks(1);
  ASSERT_LT(S.DmxOutBuffer[0], 255);
  // In the middle of the fade, endKey makes the next tick land the levels at their target. The cue
  // then ends within two more ticks.
  player->endKey();
  ticks(1);
  EXPECT_EQ(S.DmxOutBuffer[0], 255);
  ticks(2);
  ASSERT_EQ(ends.size(), 1u);
}

TEST_F(CuePlayerTest, ACuePickedForEditingDropsItsFadeWhereItStands) {
  S.Cues.CueTable[CueColumn::FadeUpTicks][1] = 100;
  S.Cues.CueTable[CueColumn::FadeDownTicks][1] = 100;
  select(1, 255);
  player->start(1);
  ticks(3);
  const float standing = S.CurrentLevels[1];
  ASSERT_GT(standing, 0.0f);
  ASSERT_LT(standing, 255.0f);
  // stopFade leaves the levels where the fade had them and stops the timer. Later ticks neither
  // move them nor end the cue.
  player->stopFade();
  EXPECT_FALSE(player->running());
  ticks(20);
  EXPECT_EQ(S.CurrentLevels[1], standing);
  EXPECT_TRUE(ends.empty()) << "a dropped fade does not end the cue";

  // The timer running again for a loop's step moves no channel: no step of the dropped fade is left.
  player->startTimer();
  ticks(1);
  player->stopTimer();
  EXPECT_EQ(S.CurrentLevels[1], standing);

  // The next cue is a fade of its own length: none of the dropped fade's time is left to finish.
  S.Cues.CueTable[CueColumn::FadeUpTicks][2] = 4;
  S.Cues.CueTable[CueColumn::FadeDownTicks][2] = 4;
  select(2, 0);
  player->start(2);
  int ticked = 0;
  while (ends.empty() && ticked < 200) {
    ticks(1);
    ++ticked;
  }
  // The count is six ticks: the four of the fade, the tick past its end, and the closing step that
  // ends the cue.
  EXPECT_EQ(ticked, 6) << "four ticks of fade, the tick past its end and the closing step";
  EXPECT_EQ(S.CurrentLevels[1], 0.0f);
}

TEST_F(CuePlayerTest, StoppingAFadeToEditEndsTheCueOnTheNextTicks) {
  S.Cues.CueTable[CueColumn::FadeUpTicks][1] = 100;
  select(1, 255);
  player->start(1);
  ticks(2);
  // The fade tick jumps to the total, so the cue ends within two ticks instead of a hundred.
  player->landFadeForEdit();
  EXPECT_EQ(S.FadeTick, S.FadeTotalTicks);
  ticks(2);
  EXPECT_EQ(ends.size(), 1u) << "long before the fade's hundred ticks";
}

TEST_F(CuePlayerTest, ReplayingByDoubleClickDoesNotAdvanceAfterTheCueThatJustRan) {
  S.AutoAdvance = true;
  // Row 2 has not been marked Played yet, so AutoAdvance is left on.
  player->prepareReplay(2);
  EXPECT_TRUE(S.AutoAdvance) << "a cue that has not run advances as usual";
  playback.setMark(2, CueMark::Played);
  select(1, 255);
  player->start(1);
  ticks(2);
  const int tick = S.FadeTick;
  // Row 2 is now marked Played, so the replay clears AutoAdvance. With no loop active, the running
  // fade's tick is left unchanged.
  player->prepareReplay(2);
  EXPECT_FALSE(S.AutoAdvance);
  EXPECT_EQ(S.FadeTick, tick) << "without a loop the fade under way is left alone";
  EXPECT_TRUE(player->running());
}

TEST_F(CuePlayerTest, TheProgressDisplayIsToldOnlyWhenTheWholeSecondsLeftChange) {
  S.Cues.CueTable[CueColumn::FadeUpTicks][1] = 100;
  S.Cues.CueTable[CueColumn::FadeDownTicks][1] = 100;
  select(1, 255);
  player->start(1);
  // Setting the shown value to -1 makes the first call report a value.
  S.ShownSeconds = -1;
  const int first = player->secondsToShow();
  EXPECT_GT(first, 0);
  // Each call returns -1 unless the whole seconds left differ from the last value reported.
  EXPECT_EQ(player->secondsToShow(), -1) << "unchanged: nothing to show";
  // StepsPerSecond ticks take one second off the time left.
  ticks(S.StepsPerSecond);
  EXPECT_EQ(player->secondsToShow(), first - 1);
  EXPECT_EQ(player->secondsToShow(), -1);
}

TEST_F(CuePlayerTest, TheLiveButtonFlipsLiveAndBlindAsTheOperatorsChoice) {
  S.LiveMode = S.LiveChosen = true;
  // toggleLive returns the new mode and writes it into both LiveMode and LiveChosen.
  EXPECT_FALSE(player->toggleLive());
  EXPECT_FALSE(S.LiveMode);
  EXPECT_FALSE(S.LiveChosen);
  EXPECT_TRUE(player->toggleLive());
  EXPECT_TRUE(S.LiveMode);
  EXPECT_TRUE(S.LiveChosen);
}

TEST_F(CuePlayerTest, BackLiveTheAdvanceIsTheOperatorsChoiceAgain) {
  S.AutoAdvanceChosen = true;
  S.AutoAdvance = false;
  // wentLive copies the operator's chosen advance back into AutoAdvance.
  player->wentLive();
  EXPECT_TRUE(S.AutoAdvance);
  S.AutoAdvanceChosen = false;
  player->wentLive();
  EXPECT_FALSE(S.AutoAdvance);
}

TEST_F(CuePlayerTest, BlackOutStopsTheFadeAndWithTheOutputOpenGoesLive) {
  S.InterfaceOpen = true;
  S.LiveMode = S.LiveChosen = false;
  S.DimmerCheckRunning = true;
  select(1, 255);
  player->start(1);
  ticks(3);
  ASSERT_TRUE(player->running());
  S.ShownSeconds = 4;
  // With the output open, blackOut returns true. It stops the fade and the dimmer check, zeroes
  // the fade counters and shown seconds, and switches to live.
  EXPECT_TRUE(player->blackOut());
  EXPECT_FALSE(player->running());
  EXPECT_FALSE(S.DimmerCheckRunning);
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_TRUE(S.LiveMode);
  EXPECT_TRUE(S.LiveChosen);
  EXPECT_EQ(S.FadeTotalTicks, 0);
  EXPECT_EQ(S.FadeTick, 0);
  EXPECT_EQ(S.ShownSeconds, 0);
  ticks(20);
  EXPECT_TRUE(ends.empty()) << "the stopped fade never ends its cue";
}

TEST_F(CuePlayerTest, BlackOutWithTheOutputClosedOnlyStopsTheFade) {
  S.InterfaceOpen = false;
  S.LiveMode = S.LiveChosen = false;
  select(1, 255);
  player->start(1);
  ticks(3);
  const int tick = S.FadeTick;
  // With the output closed, blackOut returns false and only stops the timer. The fade tick and the
  // blind mode are kept.
  EXPECT_FALSE(player->blackOut());
  EXPECT_FALSE(player->running());
  EXPECT_TRUE(S.FadeIdle);
  EXPECT_FALSE(S.LiveMode);
  EXPECT_FALSE(S.LiveChosen);
  EXPECT_EQ(S.FadeTick, tick);
}

TEST_F(CuePlayerTest, GoWithCtrlPlaysTheCueAtOnceAndTheKeysAreLetGoWhenItEnds) {
  // The arguments are (Ctrl, Shift). With Ctrl held, the next cue lands on its first tick, and
  // GoWithCtrl is cleared when that cue ends.
  player->goKeys(true, false);
  select(1, 255);
  player->start(1);
  ticks(2);
  EXPECT_EQ(S.DmxOutBuffer[0], 255) << "the levels land on the first tick";
  EXPECT_TRUE(S.GoWithCtrl);
  ticks(20);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(S.GoWithCtrl);
  // Without Ctrl the next cue takes its time.
  select(2, 0);
  player->start(2);
  ticks(2);
  // Ctrl was let go when cue 1 ended, so cue 2 fades over its ten ticks again.
  EXPECT_GT(S.DmxOutBuffer[0], 0);
}

TEST_F(CuePlayerTest, GoWithShiftGivesTheCueItsOwnLengthOverARunningFade) {
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    player->stopTimer();
    S.FadeTotalTicks = S.FadeTick = 0;
    S.Cues.CueTable[CueColumn::FadeUpTicks][1] = 40;
    S.Cues.CueTable[CueColumn::FadeDownTicks][1] = 40;
    select(1, 255);
    player->start(1);
    ticks(5);
    player->goKeys(false, shift);
    select(2, 0);
    player->start(2);
    // Five ticks into cue 1's 40-tick fade, a plain GO gives cue 2 the 35 ticks left. Shift gives
    // cue 2 its own 10 ticks.
    EXPECT_EQ(S.FadeTotalTicks, shift ? 10 : 35);
  }
}

TEST_F(CuePlayerTest, EnterTakesOnlyCtrl) {
  player->goKeys(false, true);
  // goCtrl sets Ctrl only, and the Shift set just before stays on.
  player->goCtrl(true);
  EXPECT_TRUE(S.GoWithCtrl);
  EXPECT_TRUE(S.GoWithShift);
}

TEST_F(CuePlayerTest, DeleteLandsTheRunningFadeOnTheNextTickWithoutJumpingItsLevels) {
  select(1, 255);
  player->start(1);
  ticks(2);
  const uint8_t before = S.DmxOutBuffer[0];
  // The fade ends on the next tick, but the output stays between where it was and the target. It
  // does not jump to 255.
  player->landFadeOnNextTick();
  ticks(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_LT(S.DmxOutBuffer[0], 255) << "the levels are where the fade left them";
  EXPECT_GE(S.DmxOutBuffer[0], before);
}

TEST_F(CuePlayerTest, TheCueNamedCurrentIsTheOneTheNextSelectionTakes) {
  player->setCurrentCue(3);
  EXPECT_EQ(S.Rows.CurrentCue(), 3);
}

TEST_F(CuePlayerTest, ACueThatEndsSelectsTheNextCueAndStartsAFollowCueUnderAutoAdvance) {
  struct Case {
    bool autoAdvance, follows, byMouse;
    bool starts;
  } cases[] = {
      {false, false, false, false},
      {true, false, false, false},
      {false, true, false, false},
      {true, true, false, true},
      // Picked by a right-click, the follow cue is not started by its selection but right after it.
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoAdvance << c.follows << c.byMouse);
    ends.clear();
    starting.clear();
    S.Cues.CueTexts[CueTextColumn::Levels][2] = QByteArray("\x40", 1);
    S.Cues.CueTable[CueColumn::StartMode][2] = c.follows ? 1 : 0;
    S.AutoAdvanceChosen = c.autoAdvance;
    // selectRow puts row 1 on the current cue before it starts. CueListByMouse is set after that,
    // so only the move to row 2 sees it.
    player->selectRow(1);
    S.CueListByMouse = c.byMouse;
    player->start(1);
    ticks(25);
    ASSERT_EQ(ends.size(), 1u);
    starting.clear();
    selections.clear();
    // moveOn follows the done record: it moves the cursor to row 2, selects it, loads its level
    // byte, and starts it only as a follow cue under auto advance.
    player->moveOn(ends[0].done);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(selections, std::vector<int>{2});
    EXPECT_EQ(S.Rows.CurrentCue(), 2);
    EXPECT_EQ(uint8_t(S.CueLevels[0]), 0x40) << "the next cue's levels are the next target";
    // The starting events are cleared just before moveOn, so this checks that the follow cue is
    // started at most once by it.
    EXPECT_EQ(starting, c.starts ? std::vector<int>{2} : std::vector<int>{}) << "started once at most";
    EXPECT_EQ(player->running(), c.starts);
    player->stopTimer();
  }
}

TEST_F(CuePlayerTest, NothingIsSelectedPastTheLastCue) {
  player->selectRow(4);
  S.AutoAdvanceChosen = true;
  player->start(4);
  ticks(25);
  ASSERT_EQ(ends.size(), 1u);
  // No row follows row 4, so the done record asks for nothing. moveOn then moves neither the
  // cursor nor the selection.
  EXPECT_EQ(ends[0].done.next, Playback::Done::Next::Nothing);
  cursor = 0;
  selections.clear();
  player->moveOn(ends[0].done);
  EXPECT_EQ(cursor, 0) << "the cursor stays";
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(S.Rows.CurrentCue(), 4);
  EXPECT_TRUE(starting == std::vector<int>{4});
  EXPECT_FALSE(player->running());
}

TEST_F(CuePlayerTest, SelectingAsksAboutUnrecordedChangesFirstAndAPendingRecordHoldsItBack) {
  player->selectRow(1);
  // The question is asked only when unrecorded changes exist.
  EXPECT_EQ(unrecordedAsked, 0) << "nothing to ask without unrecorded changes";
  S.Unrecorded = true;
  recordPending = true;
  // The pending record makes the answer nullopt. Row 3 is not selected and the current cue stays
  // on row 1.
  player->selectRow(3);
  EXPECT_EQ(unrecordedAsked, 1);
  EXPECT_EQ(selections, std::vector<int>{1}) << "a pending record holds the selection back";
  EXPECT_EQ(S.Rows.CurrentCue(), 1);
  // An answer that replays the cue selected before moves the cursor: that row is selected.
  recordPending = false;
  answerMoves = 2;
  // The answer returns row 2 instead of 3, so row 2 is the row selected and made current.
  player->choose(3, false);
  EXPECT_EQ(unrecordedAsked, 2);
  EXPECT_EQ(selections, (std::vector<int>{1, 2}));
  EXPECT_EQ(S.Rows.CurrentCue(), 2);
}

TEST_F(CuePlayerTest, AFollowSpotAlertShownUnderAutoAdvanceTellsTheFollowSpotDisplay) {
  S.AutoAdvanceChosen = true;
  S.Cues.CueTable[CueColumn::StartMode][3] = 1;
  S.Cues.CueTable[CueColumn::CueKind][3] = kCueFollowspotAlert;
  player->selectRow(2);
  EXPECT_TRUE(followSpotAlerts.empty());
  player->selectRow(3);
  // Row 3 is a follow cue of the follow-spot kind. Selecting it under auto advance raises the
  // alert event and starts the alert's short fade.
  EXPECT_EQ(followSpotAlerts, std::vector<int>{3});
  EXPECT_TRUE(player->running()) << "its own short fade";
}
