// The loops without any window: loop cues, a loop file's steps and a submaster's loop, on virtual
// time. Their steps, and the cues they select and start, run on the real cue player; a small
// stand-in for the cue list fills the hooks and events and traces what the loops ask of it.

#include "console/engine/loops.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "tests/engine/cue_test_util.h"
#include "tests/support/player_events.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/test_clock.h"

namespace {

const char* markName(CueMark mark) {
  switch (mark) {
    case CueMark::Plain:
      return "plain";
    case CueMark::Fading:
      return "fading";
    case CueMark::Played:
      return "played";
    case CueMark::LoopStep:
      return "loop step";
  }
  return "";
}

struct Harness {
  ConsoleState S;
  TestClock clock;
  ScriptedOperator op;
  QStringList trace;
  int selected = 0;
  // The cue fade the loops' steps and the cues they start run on: the real one, on the virtual clock.
  Playback playback{S, op};
  std::unique_ptr<CuePlayer> player;
  std::unique_ptr<Loops> loops;
  QTemporaryDir dir;

  Harness() {
    S.MaxChannels = 8;
    S.LogLevel = 1;
    S.AutoAdvanceChosen = false;
    S.CueFileName = dir.filePath("show.lcue");
    CuePlayer::Events ev = playerEvents();
    ev.started = [this](const CuePlayer::Start& started, int row) {
      if (started.kind == CuePlayer::Start::Kind::Levels) trace << "play " + QString::number(row);
    };
    ev.ticked = [this](const CuePlayer::Ticked& ticked) {
      if (ticked.end != CuePlayer::Ticked::End::None) trace << "cue done";
    };
    const auto log = [this](const QString& line) {
      if (line.startsWith("LLine ")) trace << "step " + line.mid(6);
      // A submaster loop's step: the level it takes channel 1 to.
      if (line.startsWith("smFade- ")) trace << "step at " + QString::number(S.TargetLevels[1]);
    };
    ev.log = log;
    // The cue list: its cursor, and each cue the cue player selects (a load, or a plain click).
    ev.moved = [this](int row) { selected = row; };
    ev.selected = [this](const CuePlayer::Selected&, int row, bool presets) {
      trace << QString(presets ? "load " : "click ") + QString::number(row);
    };
    player = std::make_unique<CuePlayer>(S, clock, playback, std::move(ev));
    Loops::Hooks h;
    h.markRow = [this](int row, CueMark mark) {
      trace << QString(markName(mark)) + " " + QString::number(row);
    };
    h.loopFileDone = [this] { trace << "file done"; };
    h.progressCleared = [this] { trace << "progress cleared"; };
    h.log = log;
    h.subLoopLoading = [this](bool loading) { trace << (loading ? "loading" : "loaded"); };
    loops = std::make_unique<Loops>(S, clock, op, *player, std::move(h));
    player->setLoops(*loops);
  }

  // The cue list loads the row under its cursor: a loop-file cue loads its file, a loop cue arms
  // its repetitions.
  void load() { player->choose(selected, true); }

  // Cues numbered 100, 200, ... on rows 1..n.
  void cues(int n) {
    S.Cues.resize(n);
    S.Cues.CueFileRecords = S.Cues.CueCount = n;
    for (int r = 1; r <= n; ++r) S.Cues.CueTable[CueColumn::Number][r] = r * 100;
  }
  void loopCue(int row, int target, int count) {
    S.Cues.CueTable[CueColumn::LoopTarget][row] = target;
    S.Cues.CueTable[CueColumn::LoopCount][row] = count;
  }

  // GO on the loop cue of `row` as the section arrives at it, then the jump 10 ms later.
  void arriveAt(int row) {
    S.Rows.setCurrent(row);
    loops->loopCueSelected(row);
    ASSERT_TRUE(loops->sendLoopCue(row));
    clock.advance(loops->timer().interval());
  }

  // A loop file with channel 1 at `levels` in its steps, listed under key 1 of the show's loop list.
  QString writeLoopFile(const std::vector<int>& levels, int loopBackStep, int target, int count) {
    std::vector<CueRecord> steps;
    for (size_t s = 0; s < levels.size(); ++s) {
      steps.push_back(cue_test::cue(int(s + 1) * 100, "step"));
      steps.back().levels[0] = char(levels[s]);
    }
    if (loopBackStep > 0) {
      steps[size_t(loopBackStep - 1)].loopTarget = target;
      steps[size_t(loopBackStep - 1)].loopCount = count;
    }
    const QString path = dir.filePath("steps.lcue");
    cue_test::writeCueFile(path, steps);
    cue_test::writeText(dir.filePath("show.loop"), "[Files]\n1=" + path + "\n");
    return path;
  }
};

}  // namespace

TEST(LoopsEngine, LoopCueRepeatsItsSectionThenTheRowAfterItIsSelected) {
  struct Case {
    int count;
    const char* trace;  // after the first GO on the loop cue
  } cases[] = {
      {3, "load 2|play 2|load 2|play 2|load 5"},
      {1, "load 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Harness w;
    w.cues(5);
    w.loopCue(4, 200, c.count);
    w.selected = 4;
    w.load();
    EXPECT_EQ(w.loops->state().LoopPosition, c.count + 1);
    w.trace.clear();
    for (int i = 0; i < 5 && (i == 0 || w.loops->state().LoopCueActive); ++i) w.arriveAt(4);
    EXPECT_EQ(w.trace.join('|').toStdString(), c.trace);
    EXPECT_FALSE(w.loops->state().LoopCueActive);
    EXPECT_EQ(w.loops->state().LoopReturnRow, 0);
    EXPECT_EQ(w.S.Rows.CurrentCue(), 5);
    EXPECT_FALSE(w.loops->timer().isActive());
    EXPECT_TRUE(w.op.asked.empty());
  }
}

TEST(LoopsEngine, EndlessLoopCueStopsByStopOrEndKey) {
  for (const bool byEndKey : {false, true}) {
    SCOPED_TRACE(byEndKey);
    Harness w;
    w.cues(4);
    w.loopCue(3, 100, 0);
    // No loop to stop before the loop cue is played: the fade stops, nothing is selected.
    EXPECT_FALSE(w.loops->keyEnd());
    w.loops->stop();
    EXPECT_EQ(w.trace.join('|').toStdString(), "progress cleared");
    w.selected = 3;
    w.load();
    EXPECT_EQ(w.loops->state().LoopPosition, 999999);
    for (int i = 0; i < 3; ++i) w.arriveAt(3);
    EXPECT_TRUE(w.loops->active());
    // While a submaster loop runs the End key belongs to the loop but stops nothing.
    w.S.SubLoopActive = true;
    w.trace.clear();
    EXPECT_TRUE(w.loops->keyEnd());
    EXPECT_TRUE(w.trace.isEmpty());
    EXPECT_TRUE(w.loops->active());
    w.S.SubLoopActive = false;

    if (byEndKey)
      EXPECT_TRUE(w.loops->keyEnd());
    else
      w.loops->stop();
    EXPECT_EQ(w.trace.join('|').toStdString(), "progress cleared|click 4");
    EXPECT_FALSE(w.player->running());
    EXPECT_FALSE(w.loops->active());
    EXPECT_FALSE(w.loops->state().LoopCueActive);
    EXPECT_TRUE(w.S.FadeIdle);
    EXPECT_TRUE(w.S.CueChanging);
    // A second stop has no loop to stop: it selects nothing.
    w.trace.clear();
    w.loops->stop();
    EXPECT_FALSE(w.loops->keyEnd());
    EXPECT_EQ(w.trace.join('|').toStdString(), "progress cleared");
  }
}

TEST(LoopsEngine, MissingTargetIsALoopErrorAndNothingFurtherPlays) {
  struct Case {
    bool loopFile;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loopFile);
    Harness w;
    w.cues(3);
    if (c.loopFile) {
      w.writeLoopFile({90, 10}, 2, 700, 0);
      w.S.Cues.CueTable[CueColumn::LoopFileKey][2] = 1;
    } else {
      w.loopCue(2, 900, 2);
    }
    w.selected = 2;
    w.load();
    w.trace.clear();
    EXPECT_TRUE(w.loops->sendLoopCue(2));
    w.clock.advance(1000);
    ASSERT_EQ(w.op.asked.size(), 1u);
    EXPECT_EQ(w.op.asked[0].title, "Cue File loop error");
    EXPECT_EQ(w.op.asked[0].text, "Could not find the Cue to loop to. Please check your file.");
    EXPECT_EQ(w.op.asked[0].icon, DialogIcon::Warning);
    EXPECT_EQ(w.op.asked[0].buttons, DialogButtons::Retry);
    EXPECT_EQ(w.trace.join('|').toStdString(), c.loopFile ? "step 1|loop step 2" : "")
        << "no jump, no step after the error";
    EXPECT_FALSE(w.loops->active());
    EXPECT_FALSE(w.loops->state().LoopCueActive);
    EXPECT_FALSE(w.loops->state().LoopRunning);
    EXPECT_FALSE(w.loops->timer().isActive());
    EXPECT_EQ(w.S.Rows.CurrentCue(), 2);
    w.trace.clear();
    w.loops->stop();
    EXPECT_EQ(w.trace.join('|').toStdString(), "progress cleared") << "no loop to stop";
  }
}

TEST(LoopsEngine, LoopFileStepsLoopBackThenCountsAsPlayedAndAutoAdvanceGoesOn) {
  Harness w;
  w.cues(3);
  w.S.AutoAdvanceChosen = true;
  w.S.Cues.CueTable[CueColumn::LoopFileKey][2] = 1;
  w.writeLoopFile({50, 100, 150, 200}, 4, 100, 3);
  w.selected = 2;
  w.load();
  ASSERT_TRUE(w.loops->state().LoopRunning);
  EXPECT_EQ(w.loops->state().LoopPosition, 3);
  EXPECT_EQ(w.loops->state().Loops.steps(), 4);
  EXPECT_TRUE(w.S.SubFlags[1]);
  w.trace.clear();
  ASSERT_TRUE(w.loops->sendLoopCue(2));
  EXPECT_EQ(w.loops->state().LoopReturnRow, 2);
  w.clock.advance(20 * w.S.FadeInterval);
  EXPECT_EQ(w.trace.join('|').toStdString(),
            "step 1|step 2|step 3|loop step 2|step 1|step 2|step 3|"
            "plain 2|played 2|file done|load 3|play 3")
      << "step 4 only loops back; auto advance plays the next cue";
  EXPECT_EQ(w.loops->state().LoopStepCount, 4);
  EXPECT_EQ(w.S.Rows.RunningCue(), 2);
  EXPECT_FALSE(w.loops->active());
  EXPECT_FALSE(w.S.SubFlags[1]);
}

TEST(LoopsEngine, PausingALoopFileGoesOnAfterItsLoopBackStep) {
  Harness w;
  w.cues(3);
  w.S.Cues.CueTable[CueColumn::LoopFileKey][2] = 1;
  w.S.AutoAdvanceChosen = true;
  w.writeLoopFile({50, 100, 150, 200}, 4, 100, 0);
  w.selected = 2;
  w.load();
  ASSERT_TRUE(w.loops->sendLoopCue(2));
  w.clock.advance(12 * w.S.FadeInterval);  // past the loop-back step
  w.trace.clear();
  w.loops->stop();
  EXPECT_EQ(w.trace.join('|').toStdString(), "progress cleared|plain 2|played 2|file done|load 3|play 3")
      << "the step after the loop-back step is past the end: the file ends";
  EXPECT_FALSE(w.loops->active());
}

TEST(LoopsEngine, SubmasterLoopIsScaledByItsFaderAndRefusesALoopFileCue) {
  struct Case {
    bool loopsBack;
    const char* steps;
  } cases[] = {{false, "step at 100|step at 50|step at 25"},
               {true, "step at 100|step at 50|step at 100|step at 50|step at 100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loopsBack);
    Harness w;
    w.cues(2);
    const QString path = w.writeLoopFile({200, 100, 50}, c.loopsBack ? 3 : 0, 100, 0);
    w.loops->readSubmasterLoop(path);
    EXPECT_EQ(w.trace.join('|').toStdString(), "loading|loaded");
    EXPECT_FALSE(w.loops->state().SubLoopLoaded);
    w.trace.clear();
    // The fader comes up to half.
    w.S.SubLoopActive = true;
    w.loops->startSubmasterLoop(0.5);
    // Each step of one tick lasts three.
    w.clock.advance((c.loopsBack ? 13 : 20) * w.S.FadeInterval);
    QStringList steps = w.trace.filter("step at");
    EXPECT_EQ(steps.join('|').toStdString(), c.steps);
    EXPECT_FALSE(w.loops->state().LoopRunning) << "the cue list plays on";

    // A loop-file cue is refused while the submaster loop runs.
    w.S.Cues.CueTable[CueColumn::LoopFileKey][1] = 1;
    w.selected = 1;
    w.load();
    EXPECT_TRUE(w.loops->sendLoopCue(1));
    ASSERT_EQ(w.op.asked.size(), 1u);
    EXPECT_EQ(w.op.asked[0].title, "Cue File loop error");
    EXPECT_EQ(w.op.asked[0].text, "You cannot run a loop cue while one is running as a submaster.");
    EXPECT_EQ(w.op.asked[0].buttons, DialogButtons::Retry);

    // The fader goes down: the timer ran on only for the loop.
    w.S.SubLoopActive = false;
    w.S.FadeIdle = true;
    w.loops->submasterLoopStopped();
    EXPECT_FALSE(w.player->running());
    w.trace.clear();
    w.loops->startSubmasterLoop(0.5);
    EXPECT_TRUE(w.trace.isEmpty()) << "nothing plays until the file is read again";
  }
}

TEST(LoopsEngine, AnUnreadableSubmasterFilePlaysNothing) {
  Harness w;
  w.cues(1);
  w.loops->readSubmasterLoop(w.dir.filePath("missing.lcue"));
  ASSERT_EQ(w.op.asked.size(), 1u);
  EXPECT_EQ(w.op.asked[0].title, "Cue File problem");
  EXPECT_FALSE(w.loops->state().SubLoopLoaded);
  w.trace.clear();
  w.S.SubLoopActive = true;
  w.loops->startSubmasterLoop(1.0);
  w.clock.advance(10 * w.S.FadeInterval);
  EXPECT_TRUE(w.trace.isEmpty());
  EXPECT_FALSE(w.player->running());
}

TEST(LoopsEngine, ALoopCueJumpsBackAndTheSelectionFollowsThroughTheCuePlayer) {
  Harness w;
  w.cues(5);
  w.loopCue(4, 200, 2);
  w.S.Cues.CueTexts[CueTextColumn::Levels][2] = QByteArray("\x22", 1);
  w.selected = 4;
  w.load();
  w.trace.clear();
  w.S.Rows.setCurrent(4);
  ASSERT_TRUE(w.loops->sendLoopCue(4));
  EXPECT_EQ(w.selected, 2) << "the cursor goes to the target at once";
  EXPECT_EQ(w.S.Rows.CurrentCue(), 4) << "the target is selected when the jump comes";
  w.clock.advance(w.loops->timer().interval());
  EXPECT_EQ(w.trace.join('|').toStdString(), "load 2|play 2");
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2);
  EXPECT_EQ(w.S.Rows.LastSelectedRow(), 2);
  EXPECT_EQ(uint8_t(w.S.CueLevels[0]), 0x22) << "the target's levels are the next fade target";
}

TEST(LoopsEngine, AFollowCueTheLoopJumpsToStartsOnceByItsSelection) {
  Harness w;
  w.cues(5);
  w.loopCue(4, 200, 2);
  w.S.AutoAdvanceChosen = true;
  w.S.Cues.CueTable[CueColumn::StartMode][2] = 1;
  w.selected = 4;
  w.load();
  w.trace.clear();
  w.arriveAt(4);
  EXPECT_EQ(w.trace.join('|').toStdString(), "load 2|play 2");
  EXPECT_TRUE(w.player->running());
}
