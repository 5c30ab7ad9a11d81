#include "console/engine/stage_composition.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "console/engine/bump_engine.h"
#include "console/engine/dmx_out_writer.h"
#include "console/engine/fade_engine.h"
#include "console/engine/lamp_hunt.h"
#include "console/engine/loop_steps.h"
#include "console/engine/submaster_mix.h"
#include "tests/support/bump_tables_setup.h"
#include "tests/support/test_clock.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace stage_composition_test {
using stage::Combine;
using stage::Source;

enum Table { N = 0, F = 8, T = 16, A = 24 };

// Channels 1..64 at 20 steps per second, bump fade 1 s, the real engines of every source on one
// engine state. `proportional`: channel 2 drives address 2 at 40 % and address 50 at 50 % (its
// number is one of its addresses); otherwise every channel drives its own address.
struct StageFixture : ::testing::Test {
  ConsoleState S;
  TestClock clock;
  std::unique_ptr<BumpEngine> bumps;
  std::unique_ptr<SubmasterMixer> subs;
  std::map<int, SceneRecord> scenes;

  void SetUp() override {
    S.MaxChannels = 64;
    S.StepsPerSecond = 20;
    S.FadeInterval = 50;
    S.Bumps.setFadeSeconds(1.0f);
    S.BumpOvrRpl = true;  // a scene only raises (the setting's default)
    for (int a = 1; a <= 1024; ++a) S.Patch.PatchPercent[size_t(a)] = 100;
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
    BumpEngine::Hooks h;
    h.readScene = [this](int record, QString*) -> std::optional<SceneRecord> {
      auto it = scenes.find(record);
      if (it == scenes.end()) return std::nullopt;
      return it->second;
    };
    bumps = std::make_unique<BumpEngine>(S, S, clock, h);
    subs = std::make_unique<SubmasterMixer>(S, S, SubmasterMixer::Hooks{});
    for (int j = 0; j < kSubmasterCount; ++j) S.SubFaders.setAdditive(j, true);
  }
  void proportional() {
    S.Patch.PatchTable.set(2, "|2|50|", S.MaxChannels);
    S.Patch.PatchTable.set(50, "||", S.MaxChannels);
    S.Patch.PatchPercent[2] = 40;
    S.Patch.PatchPercent[50] = 50;
  }
  int out(int a) const { return S.DmxOutBuffer[size_t(a - 1)]; }
  void tag(Table t, int key, int address, std::optional<int> ms = std::nullopt) {
    bump_setup::tag(S.Bumps, t + key, address, ms);
  }

  // A cue that puts channel `ch` at `level` in `ticks` ticks (the fade engine's GO); runs it to its
  // end unless told otherwise.
  void go(int ch, int level, int ticks = 1) {
    S.CueLevels[ch - 1] = char(level);
    fade::CueTiming timing;
    timing.fadeUpTicks = timing.fadeDownTicks = ticks;
    timing.timingMode = 1;
    const fade::FadeLength n = fade::startCue(S, timing, false);
    fade::armFade(S, n.up, n.down);
  }
  // A cue played to its end.
  void play(int ch, int level) {
    go(ch, level);
    runCue();
  }
  // One tick of the cue fade; true while it runs.
  bool cueTick() { return !S.FadeIdle && fade::tick(S) != fade::Tick::Ended; }
  void runCue() {
    for (int t = 0; t < 1000 && cueTick(); ++t) {
    }
  }
  // A strip holding channel 2 at `stored` (additive) or holding it down (inhibitive).
  void strip(int j, bool additive, int stored) {
    subs->strips[size_t(j)].title = "Strip";
    subs->strips[size_t(j)].additive = additive;
    S.SubFaders.setAdditive(j, additive);
    S.SubFaders.set(j, additive ? 0 : 100);
    subs->setLevels(j, "0," + QString::number(stored) + ",", 0);
  }
  void fader(int j, int v) {
    S.SubFaders.set(j, v);
    subs->SlideSet(v, j);
  }
  // Black-out as the console makes it: the fade and the contributions black-out ends stop, every
  // channel goes to its warm-up level, the faders go to rest.
  void blackOut() {
    S.FadeIdle = true;
    stage::blackOut(S);
    for (int ch = 1; ch <= S.MaxChannels; ++ch) {
      S.LevelSteps[size_t(ch)] = 0;
      dmxout::writeChannel(S, dmxout::Writer::WarmUp, ch, 0,
                           [&](const dmxout::Written& w) { S.CurrentLevels.set(ch, float(w.level)); });
    }
    for (int j = 0; j < kSubmasterCount; ++j) {
      if (S.SubFaders.level(j) == (S.SubFaders.additive(j) ? 0 : 100)) continue;
      fader(j, S.SubFaders.additive(j) ? 0 : 100);
    }
  }
};

// ---- The sources of one address, as the table declares them ----

struct Contribution {
  const char* name;
  Source source;
  Combine combine;                           // how it meets the others in this test
  std::function<void(StageFixture&)> apply;  // the operator's action that makes it contribute
  // A byte put on an address as it is leaves the channel numbered as the address at this level:
  // whatever renders that channel next starts from it.
  int channelLevel = 0;
};

const std::vector<Contribution>& contributions() {
  static const std::vector<Contribution> all = {
      {"cue fade to 200", Source::CueFade, Combine::ChannelLevel,
       [](StageFixture& f) {
         f.go(2, 200, 4);
         f.runCue();
       }},
      {"typed 100", Source::TypedLevel, Combine::ChannelLevel,
       [](StageFixture& f) {
         f.S.CurrentLevels.set(2, 100);
         dmxout::writeChannel(f.S, dmxout::Writer::TypedLevel, 2, 100);
       }},
      {"submaster at 60 % of 255", Source::Submaster, Combine::Highest,
       [](StageFixture& f) {
         f.strip(0, true, 255);
         f.fader(0, 60);
       }},
      {"inhibitive submaster at 50", Source::InhibitiveSubmaster, Combine::Inhibits,
       [](StageFixture& f) {
         f.strip(1, false, 255);
         f.fader(1, 50);
       }},
      {"normal bump held", Source::NormalBump, Combine::Holds,
       [](StageFixture& f) {
         for (int d : {2, 50}) f.tag(N, 0, d);
         f.bumps->keyDown(0, false);
       }},
      {"fade bump held", Source::FadeBump, Combine::Holds,
       [](StageFixture& f) {
         for (int d : {2, 50}) f.tag(F, 1, d);
         f.bumps->keyDown(1, false);
       }},
      {"timed bump running", Source::TimedBump, Combine::Holds,
       [](StageFixture& f) {
         f.tag(T, 2, 2, 5000);
         f.bumps->keyDown(2, false);
         f.bumps->keyUp(2);
       }},
      {"alternate bump latched", Source::AlternateBump, Combine::Holds,
       [](StageFixture& f) {
         for (int d : {2, 50}) f.tag(A, 3, d);
         f.bumps->keyDown(3, false);
         f.bumps->keyUp(3);
       }},
      {"scene bump held (30 %)", Source::SceneBump, Combine::HoldsHighest,
       [](StageFixture& f) {
         f.scenes[1] = makeScene("look", {0, 30}, 4);
         bump_setup::playScene(f.S.Bumps, 4, 1);
         f.bumps->keyDown(4, false);
       }},
      {"master fade at half", Source::MasterFade, Combine::Scales,
       [](StageFixture& f) {
         f.S.MasterFadeFactor = 1.0f;
         f.S.MasterFadeStep = -0.5f;
         fade::masterFadeStep(f.S);
       }},
      {"black-out", Source::BlackOut, Combine::Ends, [](StageFixture& f) { f.blackOut(); }},
      {"dimmer check at 90", Source::DimmerCheck, Combine::AddressByte,
       [](StageFixture& f) { dmxout::writeAddress(f.S, dmxout::Writer::DimmerCheck, 2, 90); }},
      {"network level 70", Source::NetworkLevels, Combine::AddressByte,
       [](StageFixture& f) { dmxout::writeAddress(f.S, dmxout::Writer::Network, 2, 70); }, 70},
      {"loop step to 150", Source::LoopStep, Combine::ChannelLevel,
       [](StageFixture& f) {
         LoopTables loops;
         loops.LoopLevels.assign(2, QByteArray(kMaxChannelLimit, '\0'));
         loops.LoopLevels[1][1] = char(150);
         for (auto& column : loops.LoopTable) column.assign(2, 0);
         loops.LoopTable[LoopColumn::FadeUpTicks][1] = loops.LoopTable[LoopColumn::FadeDownTicks][1] = 4;
         f.S.SubFlags[2] = true;
         loops::computeStepTargets(f.S, loops, 1, false, true, 1.0);
         fade::armFade(f.S, 4, 4);
         f.runCue();
       }},
      {"lamp hunt at 120", Source::LampHunt, Combine::ChannelLevel,
       [](StageFixture& f) { SetLevel(f.S, 2, 120); }},
      {"fixture preview 80", Source::FixturePreview, Combine::AddressByte,
       [](StageFixture& f) { dmxout::writeAddress(f.S, dmxout::Writer::FixtureMix, 2, 80); }},
  };
  return all;
}

// What an address carries after `first` then `second`, from what each gives it alone (`a`, `b`; -1
// where a source does not write the address), by the declared combination.
int declared(const Contribution& first, int a, const Contribution& second, int b) {
  if (b < 0) return std::max(a, 0);  // the second leaves the address alone
  if (a < 0) return b;
  const auto half = [](int v) { return int(std::nearbyint(v * 0.5)); };
  const bool firstHolds = first.combine == Combine::Holds;
  // A scene that only raises takes an address only above what is there, and stays over what comes.
  if (first.combine == Combine::HoldsHighest && second.combine != Combine::Holds) return std::max(a, b);
  if (second.combine == Combine::HoldsHighest) return std::max(a, b);
  switch (second.combine) {
    case Combine::Holds:
      return b;  // the newest hold wins while held
    case Combine::Ends:
      return firstHolds ? a : 0;  // a held key stays under the operator's finger; the rest ends
    default:
      break;
  }
  if (firstHolds) return a;  // a hold overrides everything under it
  switch (second.combine) {
    case Combine::ChannelLevel:
      // The newest level of the channel stands, lifted by a submaster and held down by an
      // inhibitive one where the table says the submasters reach it.
      if (!stage::ruleOf(second.source).submasters) return b;
      if (first.combine == Combine::Highest) return std::max(a, b);
      if (first.combine == Combine::Inhibits) return half(b);
      return b;
    case Combine::Highest:
      if (first.combine == Combine::Inhibits) return half(b);
      return std::max(a, b);
    case Combine::Inhibits:
      return half(a);
    case Combine::Scales:
      // The master fade scales the channel's own level; a submaster's lift is not its to scale.
      if (first.combine == Combine::Highest) return a;
      return half(a);
    case Combine::AddressByte:
      return b;
    default:
      return -2;
  }
}

struct Patching {
  const char* name;
  bool proportional;
  std::vector<int> addresses;
};

class StagePairs : public StageFixture, public ::testing::WithParamInterface<Patching> {
 public:
  void SetUp() override {
    StageFixture::SetUp();
    if (GetParam().proportional) proportional();
  }
};

// A fixture of its own, outside a test's.
struct Fresh : StageFixture {
  explicit Fresh(const Patching& p) {
    SetUp();
    if (p.proportional) proportional();
  }
  void TestBody() override {}
};

// Whether the source, once applied, gives address d anything of its own (-1 in `alone` otherwise).
bool gives(const StageFixture& f, const Contribution& c, int d) {
  if (c.combine == Combine::Holds) return f.S.Stage.bumps[size_t(d)].held >= 0;
  if (c.combine == Combine::AddressByte) return d == 2;
  return true;
}

// Each source alone on a dark stage, on the given patch: what it gives each observed address.
std::map<int, int> alone(const Patching& p, const Contribution& c) {
  Fresh f(p);
  c.apply(f);
  std::map<int, int> got;
  for (int d : p.addresses) got[d] = gives(f, c, d) ? f.out(d) : -1;
  return got;
}

TEST_P(StagePairs, EveryPairOfSourcesMeetsOnAnAddressByTheTable) {
  const Patching& p = GetParam();
  for (const Contribution& first : contributions()) {
    for (const Contribution& second : contributions()) {
      if (&first == &second) continue;
      const std::map<int, int> a = alone(p, first);
      const std::map<int, int> b = alone(p, second);
      Fresh f(p);
      first.apply(f);
      second.apply(f);
      // A byte put on an address as it is stands until something renders the channel on it again,
      // which starts from the channel's level: as if that level had been typed.
      const bool rendered = first.combine == Combine::AddressByte &&
                            (second.combine == Combine::ChannelLevel || second.combine == Combine::Highest ||
                             second.combine == Combine::Inhibits || second.combine == Combine::Scales);
      std::map<int, int> asTyped;
      if (rendered) {
        Fresh g(p);
        g.S.CurrentLevels.set(2, float(first.channelLevel));
        dmxout::writeChannel(g.S, dmxout::Writer::TypedLevel, 2, first.channelLevel);
        second.apply(g);
        for (int d : p.addresses) asTyped[d] = g.out(d);
      }
      for (int d : p.addresses) {
        EXPECT_EQ(f.out(d), rendered ? asTyped.at(d) : declared(first, a.at(d), second, b.at(d)))
            << first.name << ", then " << second.name << ": address " << d;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stage, StagePairs,
                         ::testing::Values(Patching{"OneToOne", false, {2}},
                                           Patching{
                                               "ChannelOnItsOwnAddressAt40AndAnotherAt50", true, {2, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every source the console has is a row of the table, in order, and the rows this test drives
// declare the combination the test expects of them.
TEST(StageRules, EverySourceHasOneRowInOrder) {
  for (int i = 0; i < stage::kSourceCount; ++i) EXPECT_EQ(int(stage::kStageRules[size_t(i)].source), i);
  for (const Contribution& c : contributions()) {
    const Combine declaredHere = stage::ruleOf(c.source).combine;
    if (c.source == Source::FadeBump)
      EXPECT_EQ(c.combine, Combine::Holds) << c.name;  // held: the fade-back comes after the release
    else
      EXPECT_EQ(c.combine, declaredHere) << c.name;
  }
  EXPECT_TRUE(stage::ruleOf(Source::BlackOut).warmUpFloor);
  EXPECT_TRUE(stage::ruleOf(Source::FadeBump).endsAtBlackOut);
  EXPECT_TRUE(stage::ruleOf(Source::Submaster).share);
}

// ---- Items where two sources meet in time ----

// A fade bump let go falls from full; black-out ends the fall at once and nothing comes back.
TEST_F(StageFixture, BlackOutEndsAFadeBumpsFadeBack) {
  tag(F, 7, 20);
  play(20, 128);
  ASSERT_EQ(out(20), 128);
  bumps->keyDown(7, false);
  bumps->keyUp(7);
  for (int t = 0; t < 9; ++t) clock.advance(S.FadeInterval);
  ASSERT_GT(out(20), 128);
  blackOut();
  std::vector<int> after;
  for (int t = 0; t < 30; ++t) {
    clock.advance(S.FadeInterval);
    after.push_back(out(20));
  }
  for (int v : after) EXPECT_EQ(v, 0);
  EXPECT_FALSE(bumps->fading());
}

// A fade bump let go while a cue fade moves its channel: the cue fade keeps its own pace (its steps
// and its last tick are those it has without the bump), and the address carries the highest of the
// falling bump and the cue's path until the bump is under it.
TEST_F(StageFixture, AFadeBumpMeetingACueFadeLeavesTheCueItsPace) {
  const auto cuePath = [](bool withBump) {
    Fresh f(Patching{"", false, {}});
    f.tag(F, 4, 1);
    f.play(1, 255);
    f.go(1, 0, 100);
    std::vector<int> wire;
    for (int t = 0; t < 24; ++t) {
      f.cueTick();
      if (withBump) f.clock.advance(f.S.FadeInterval);
      wire.push_back(f.out(1));
    }
    if (withBump) {
      f.bumps->keyDown(4, false);
      f.bumps->keyUp(4);
    }
    std::vector<float> levels;
    for (int t = 0; t < 120; ++t) {
      f.cueTick();
      if (withBump) f.clock.advance(f.S.FadeInterval);
      levels.push_back(f.S.CurrentLevels[1]);
      wire.push_back(f.out(1));
    }
    return std::make_pair(levels, wire);
  };
  const auto [alone, aloneWire] = cuePath(false);
  const auto [met, metWire] = cuePath(true);
  EXPECT_EQ(alone, met);  // the channel's own level, tick by tick
  for (size_t i = 0; i < metWire.size(); ++i) EXPECT_GE(metWire[i], aloneWire[i]) << i;
  EXPECT_EQ(metWire.back(), 0);
  EXPECT_GT(metWire[24], aloneWire[24] + 50);  // let go from full, one tick of its fall
  // The bump's fall is over within its second: the cue's path from there on.
  for (size_t i = 24 + 21; i < metWire.size(); ++i) EXPECT_EQ(metWire[i], aloneWire[i]) << i;
}

// A GO during a fade bump's fall: the cue's fade runs in its own time, not also on the bump's ticks.
TEST_F(StageFixture, AGoDuringAFadeBackRunsInTheCuesOwnTime) {
  tag(F, 7, 20);
  play(20, 128);
  bumps->keyDown(7, false);
  bumps->keyUp(7);
  clock.advance(S.FadeInterval);
  go(20, 255, 100);
  int ticks = 0;
  while (cueTick()) {
    clock.advance(S.FadeInterval);
    ++ticks;
  }
  EXPECT_EQ(ticks, 101);
  EXPECT_EQ(out(20), 255);
}

// Channel 2 on address 2 at 40 % and address 50 at 50 %; a submaster holds channel 2 at 255. Each
// address takes its share of the lifted level once, at the fader and after the next GO.
TEST_F(StageFixture, ASubmasterGivesEachAddressItsShareOnce) {
  proportional();
  strip(0, true, 255);
  fader(0, 100);
  EXPECT_EQ(out(2), 102);
  EXPECT_EQ(out(50), 128);
  play(2, 0);
  EXPECT_EQ(out(2), 102);
  EXPECT_EQ(out(50), 128);
  play(2, 255);
  EXPECT_EQ(out(2), 102);
  EXPECT_EQ(out(50), 128);
}

// A submaster pulled to 0 by a typed or keyed value (no fader release) holds nothing: the running
// cue keeps what it put on stage, and the next dark cue puts the channel out.
TEST_F(StageFixture, ASubmasterAt0HoldsNothingHoweverItGotThere) {
  strip(0, true, 200);
  fader(0, 100);
  ASSERT_EQ(out(2), 200);
  play(2, 255);
  ASSERT_EQ(out(2), 255);
  fader(0, 0);
  EXPECT_EQ(out(2), 255);
  play(2, 0);
  EXPECT_EQ(out(2), 0);
  EXPECT_EQ(S.SubChannelLevels[2], 0);
}

// The submaster lifts a channel without taking its level over: a typed level above it stays, and the
// channel falls back to its own level when the fader comes down.
TEST_F(StageFixture, ASubmasterLiftsTheChannelWithoutTakingItsLevel) {
  S.CurrentLevels.set(2, 200);
  dmxout::writeChannel(S, dmxout::Writer::TypedLevel, 2, 200);
  strip(0, true, 255);
  fader(0, 60);
  EXPECT_EQ(out(2), 200);
  fader(0, 100);
  EXPECT_EQ(out(2), 255);
  fader(0, 0);
  EXPECT_EQ(out(2), 200);
  EXPECT_FLOAT_EQ(S.CurrentLevels[2], 200.0f);
}

// A normal bump held across a cue fade: while held it wins on its address, and let go it stops
// contributing, so the address shows the cue's path at once (not the level saved at the press).
// A fade bump let go at the same moment falls from full and meets the same path.
TEST_F(StageFixture, HeldNormalAndFadeBumpsLetGoDuringACueFadeBothLandOnTheCuesPath) {
  tag(N, 0, 3);
  tag(F, 1, 4);
  go(3, 255);
  play(4, 255);
  S.CueLevels[2] = 0;
  go(4, 0, 40);
  bumps->keyDown(0, false);
  bumps->keyDown(1, false);
  for (int t = 0; t < 20; ++t) {
    cueTick();
    clock.advance(S.FadeInterval);
    EXPECT_EQ(out(3), 255);
    EXPECT_EQ(out(4), 255);
  }
  bumps->keyUp(0);
  bumps->keyUp(1);
  const int path = roundEven(S.CurrentLevels[3]);
  EXPECT_EQ(out(3), path);
  EXPECT_EQ(out(4), 255);
  runCue();
  for (int t = 0; t < 30; ++t) clock.advance(S.FadeInterval);
  EXPECT_EQ(out(3), 0);
  EXPECT_EQ(out(4), 0);
}

// A submaster raised during a cue fade: the fading channel goes on on its own path, lifted to the
// submaster's level where the submaster is higher; the fade lands where it would alone.
TEST_F(StageFixture, ASubmasterRaisedDuringAFadeLiftsTheFadingChannel) {
  play(2, 255);
  go(2, 0, 40);
  for (int t = 0; t < 10; ++t) cueTick();
  strip(0, true, 150);
  fader(0, 100);
  std::vector<int> wire;
  while (cueTick()) wire.push_back(out(2));
  for (int v : wire) EXPECT_GE(v, 150);
  EXPECT_EQ(out(2), 150);
  EXPECT_FLOAT_EQ(S.CurrentLevels[2], 0.0f);  // the channel's own level is the cue's
  fader(0, 0);
  EXPECT_EQ(out(2), 0);
}

// LED curve and warm-up floor on the submaster path as on the fade's: an LED channel lifted by a
// submaster goes through the curve, never below its warm-up level.
TEST_F(StageFixture, TheLedCurveAndWarmUpFloorHoldOnTheSubmasterPath) {
  S.LedChannels[2] = true;
  for (int i = 0; i < 256; ++i) S.LedCurve[size_t(i)] = i / 2;
  S.Fixtures.WarmUpLevels[2] = 20;
  strip(0, true, 200);
  fader(0, 100);
  EXPECT_EQ(out(2), 100);
  fader(0, 10);
  EXPECT_EQ(out(2), 20);
  play(2, 200);
  EXPECT_EQ(out(2), 100);
}

// A locked channel refuses the fade's levels: nothing of the fade reaches the stage for it.
TEST_F(StageFixture, ALockedChannelsRefusedLevelsNeverReachTheStage) {
  play(2, 100);
  S.ChannelLocked[1] = true;
  go(2, 255, 10);
  runCue();
  EXPECT_EQ(out(2), 100);
}

// A cue taken while a master fade is under way (a Ctrl+GO restarting it included) goes on from what
// the stage shows, never from the levels before the master fade: no light comes back.
TEST_F(StageFixture, ACueTakenDuringAMasterFadeGoesOnFromTheStage) {
  play(2, 200);
  S.MasterFadeActive = true;
  S.FadeIdle = false;
  S.MasterFadeFactor = 1;
  S.MasterFadeStep = -0.25f;
  fade::masterFadeStep(S);
  fade::masterFadeStep(S);
  ASSERT_EQ(out(2), 100);
  fade::foldMasterFade(S);  // the cue selection the GO makes
  EXPECT_FLOAT_EQ(S.MasterFadeFactor, 1.0f);
  EXPECT_FLOAT_EQ(S.CurrentLevels[2], 100.0f);
  fade::masterFadeStep(S);  // the master fade again, from the stage
  EXPECT_EQ(out(2), 75);
  // Once the master fade is over, a selection keeps the levels it left.
  S.FadeIdle = true;
  S.MasterFadeFactor = 0;
  fade::foldMasterFade(S);
  EXPECT_FLOAT_EQ(S.CurrentLevels[2], 100.0f);
}

TEST_F(StageFixture, TheFrameIsTheCompositionOfTheContributions) {
  tag(N, 0, 5);
  go(5, 40);
  play(6, 60);
  bumps->keyDown(0, false);
  const auto frame = S.DmxOutBuffer;
  stage::composeFrame(S);
  EXPECT_EQ(S.DmxOutBuffer, frame);
  EXPECT_EQ(out(5), 255);
  EXPECT_EQ(stage::channelPath(S, 5), 40);
}
}  // namespace stage_composition_test
