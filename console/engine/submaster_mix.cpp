/*
 * Turns submaster fader moves into level changes: setLevels and recordLevels fill the strips'
 * stored levels and the per-channel membership tables, and SlideSet then drives a loop playback
 * through the hooks, sets inhibit percentages or sets per-channel submaster levels. restate puts
 * each affected channel's own level back on its addresses, so the stage composition applies the
 * submaster floor and the inhibit. The fader values and submaster levels live in the shared
 * EngineState; the tables are sized by resize before they are indexed.
 */
#include "console/engine/submaster_mix.h"

#include <algorithm>

#include "console/engine/dmx_out_writer.h"
#include "console/engine/level_math.h"
#include "console/engine/stage_composition.h"
#include "console/engine/tavro_utils.h"

SubmasterMixer::SubmasterMixer(EngineState& state, SessionState& session, Hooks hooks)
    : S(state), session_(session), h_(std::move(hooks)) {
  resize();
}

void SubmasterMixer::resize() {
  // Index 0 stays unused so channel ch indexes directly; a negative channel count still leaves one
  // entry.
  const size_t n = size_t(std::max(S.MaxChannels, 0)) + 1;
  SubMembers.resize(n);
  InhibitMembers.resize(n);
  SubFactors.resize(n);
}

void SubmasterMixer::setLevels(int strip, const QString& levels, int warmUpLevel) {
  resize();
  SubmasterStrip& s = strips[size_t(strip)];
  s.levels = levels;
  s.values.clear();
  if (!levels.isEmpty()) {
    const QStringList parts = levels.split(',');
    s.values.reserve(size_t(parts.size()));
    for (const QString& p : parts) s.values.push_back(StrToIntSafe(p.trimmed()));
  }
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    // Membership needs a stored level strictly above warm-up: with warm-up 10, a stored 10 joins
    // neither table. A loop strip never joins the inhibit table.
    const bool above = s.value(ch) > warmUpLevel;
    SubMembers[size_t(ch)][size_t(strip)] = s.additive && above;
    InhibitMembers[size_t(ch)][size_t(strip)] = !s.additive && above && !s.isLoopStrip();
  }
}

void SubmasterMixer::freeStrip(int strip) {
  SubmasterStrip& s = strips[size_t(strip)];
  s = SubmasterStrip{};
  S.SubFaders.setAdditive(strip, true);
  // Empty levels at warm-up 0 clear the strip's membership on every channel.
  setLevels(strip, QString(), 0);
}

void SubmasterMixer::applySetup(const SubmasterFileSetup& setup, int warmUpLevel) {
  resize();
  // Every inhibit is cleared first, so no channel is held down until an inhibitive fader moves
  // again.
  S.SubInhibit.fill(0);
  for (int k = 0; k < kSubmasterCount; ++k) {
    const SubmasterStripSetup& in = setup.strips[size_t(k)];
    SubmasterStrip& s = strips[size_t(k)];
    s = SubmasterStrip{};
    if (setup.exists) {
      s.title = in.title;
      s.hint = in.hint;
      s.additive = in.additive;
      s.loopFile = in.loopFile;
    }
    S.SubFaders.setAdditive(k, s.additive);
    S.SubFaders.set(k, s.additive ? 0 : 100);
    setLevels(k, setup.exists ? in.levels : QString(), warmUpLevel);
  }
}

void SubmasterMixer::takeReference() {
  const int row = S.Rows.RunningCue();
  // Without a valid running cue the previous reference stays. Short level text is padded with NUL,
  // so channels past it count as reference 0.
  if (row <= 0 || row >= int(S.Cues.CueTexts[CueTextColumn::Levels].size())) return;
  ReferenceLevels = S.Cues.CueTexts[CueTextColumn::Levels][size_t(row)];
  if (ReferenceLevels.size() < kMaxChannelLimit) ReferenceLevels.resize(kMaxChannelLimit, '\0');
}

void SubmasterMixer::SlideSet(int v, int j) {
  if (j < 0 || j >= kSubmasterCount) return;
  SubmasterStrip& strip = strips[size_t(j)];
  if (strip.isFree()) return;
  resize();
  v = clampPercent(v);

  // lastValue 0 marks a strip leaving rest, so the reference is taken once per lift, not on every
  // move.
  if (strip.lastValue == 0) {
    takeReference();
    // A loop strip loads its file when it leaves rest, not while its fader stays at 0.
    if (strip.isLoopStrip() && v > 0 && h_.loadLoopFile) h_.loadLoopFile(j, strip.loopFile);
  }

  if (strip.isLoopStrip()) {
    // These branches test the engine-wide S.SubLoopActive, not this strip. Going to 0 returns
    // every flagged channel to its warm-up byte through the submaster writer and clears its level
    // and steps.
    if (v == 0 && S.SubLoopActive) {
      for (int ch = 1; ch <= S.MaxChannels; ++ch) {
        if (!S.SubFlags[size_t(ch)]) continue;
        dmxout::writeAddress(S, dmxout::Writer::Submaster, ch, uint8_t(S.Fixtures.WarmUpLevels[ch] & 0xFF));
        S.CurrentLevels.set(ch, 0);
        S.LevelSteps[size_t(ch)] = 0;
        S.SubFlags[size_t(ch)] = false;
      }
      if (h_.send) h_.send();
      strip.lastValue = 0;
      session_.Unrecorded.dropped();
      S.SubLoopActive = false;
      if (h_.loopStopped) h_.loopStopped();
    } else if (v > 0 && !S.SubLoopActive) {
      S.SubLoopActive = true;
      session_.CueChanging = false;
      if (h_.startLoop) h_.startLoop(j, v / 100.0);
      strip.lastValue = v;
      session_.Unrecorded.dropped();
    } else {
      if (h_.setLoopScale) h_.setLoopScale(v / 100.0);
      strip.lastValue = v;
      session_.Unrecorded.dropped();
    }
    return;
  }

  if (!strip.additive) {
    applyInhibit(j, v);
    strip.lastValue = v;
    session_.Unrecorded.dropped();
    return;
  }

  bool wrote = false;
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (h_.hideMark) h_.hideMark(ch);
    if (!SubMembers[size_t(ch)][size_t(j)]) continue;
    // Example: fader 50 on a stored 200 gives mine = 100. A member strip giving more makes this
    // one skip the channel; a tie lets it write.
    const int mine = roundEven(v * (strip.value(ch) / 100.0));
    int others = 0;
    for (int k = 0; k < kSubmasterCount; ++k) {
      if (k == j || !SubMembers[size_t(ch)][size_t(k)] || strips[size_t(k)].isFree()) continue;
      others = std::max(others, roundEven(S.SubFaders.level(k) * (strips[size_t(k)].value(ch) / 100.0)));
    }
    if (others > mine) continue;
    const int reference = uint8_t(ReferenceLevels[ch - 1]);
    // Below the running cue's level the cue's level stands: the strip that lifted the channel
    // above it lets it back down.
    if (mine >= reference || S.SubChannelLevels[size_t(ch)] > reference) {
      S.SubChannelLevels[size_t(ch)] = clampDmx(mine);
      ChangeValue(ch);
      wrote = true;
    }
    if (h_.showMark) h_.showMark(ch, v > 0);
    S.ChannelSelected[size_t(ch - 1)] = true;
    session_.Unrecorded.dropped();
  }
  if (wrote && h_.send) h_.send();
  session_.Unrecorded.dropped();
  strip.lastValue = v;
  // A fader at 0 holds nothing, whether it was dragged, typed or keyed there.
  if (v == 0) dropContributions();
}

void SubmasterMixer::applyInhibit(int j, int v) {
  bool wrote = false;
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (!InhibitMembers[size_t(ch)][size_t(j)]) continue;
    // The deepest reduction among the channel's inhibitive strips wins: this fader at 70
    // (reduction 30) against another at 40 (reduction 60) stores 60.
    int reduction = 100 - v;
    for (int k = 0; k < kSubmasterCount; ++k) {
      if (k == j || !InhibitMembers[size_t(ch)][size_t(k)] || strips[size_t(k)].isFree()) continue;
      reduction = std::max(reduction, 100 - clampPercent(S.SubFaders.level(k)));
    }
    S.SubInhibit[size_t(ch)] = std::clamp(reduction, 0, 100);
    // The channel's level stays what it is; only what reaches its addresses is held down, when
    // the composition applies the inhibit.
    auto put = [&](int d) { wrote = restate(ch, d) || wrote; };
    // With a one-to-one patch the channel is its own address; otherwise each address the active
    // patch table gives it is restated.
    if (S.OneToOnePatch) {
      put(ch);
    } else {
      for (int16_t d : S.Patch.table(S.UseRepPlot).addresses(ch)) put(d);
    }
    // The mark follows this strip's own fader, not the combined reduction.
    if (h_.showMark) h_.showMark(ch, v < 100);
  }
  if (wrote && h_.send) h_.send();
}

bool SubmasterMixer::restate(int ch, int d) {
  if (d < 1 || d > S.MaxChannels) return false;  // submaster pseudo-addresses are not written
  // The fade step writer's rules give the address the floor, share, inhibit and curve a fade tick
  // would apply, from the channel's current level rounded and clamped to a byte.
  constexpr uint8_t rules = dmxout::pathRules(dmxout::rulesOf(dmxout::Writer::FadeStep));
  stage::putChannelLevel(S, d, ch, clampDmx(roundEven(S.CurrentLevels[size_t(ch)])), rules);
  return true;
}

void SubmasterMixer::ChangeValue(int ch) {
  // The channel keeps its own level (a cue's, a typed one, a fade moving it); the composition
  // lifts what reaches its addresses to the highest of that and what the submasters hold, each
  // address taking its share of it once, then the inhibitive submasters and the LED curve, as the
  // fade tick does.
  for (int16_t d : S.Patch.table(S.UseRepPlot).addresses(ch)) restate(ch, d);
  // The edit shows the channel's level, not one address's share of it.
  const int own = clampDmx(roundEven(S.CurrentLevels[size_t(ch)]));
  if (h_.showLevel) h_.showLevel(ch, std::max(own, S.SubChannelLevels[size_t(ch)]));
}

void SubmasterMixer::released(int j) {
  if (j < 0 || j >= kSubmasterCount) return;
  // An inhibitive strip, or a fader not at 0, keeps its contributions on release.
  if (!strips[size_t(j)].additive || S.SubFaders.level(j) != 0) return;
  dropContributions();
}

void SubmasterMixer::dropContributions() {
  // Resets every channel, whichever strip lifted it, so the submaster levels other additive strips
  // hold go too; no address is recomposed here.
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (h_.hideMark) h_.hideMark(ch);
    S.ChannelSelected[size_t(ch - 1)] = false;
    // A running cue fade keeps its steps; letting go of a fader does not freeze it.
    if (S.FadeIdle) S.LevelSteps[size_t(ch)] = 0;
    S.SubChannelLevels[size_t(ch)] = S.Fixtures.WarmUpLevels[ch];
  }
}

QString SubmasterMixer::recordLevels(int j, const std::function<QString(int ch)>& editText) {
  resize();
  QString text;
  SubmasterStrip& strip = strips[size_t(j)];
  // Every channel is rewritten: an unselected channel stores 0 and leaves both tables, and a
  // selected one joins the table of the strip's kind whatever its value, without setLevels'
  // warm-up test. The text is one "value," per channel, trailing comma included.
  strip.values.assign(size_t(std::max(S.MaxChannels, 0)), 0);
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    SubMembers[size_t(ch)][size_t(j)] = false;
    InhibitMembers[size_t(ch)][size_t(j)] = false;
    int value = 0;
    if (S.ChannelSelected[size_t(ch - 1)]) {
      value = levelFromNumber(StrToIntSafe(editText(ch)), S.RawChannels[size_t(ch)]);
      SubMembers[size_t(ch)][size_t(j)] = strip.additive;
      InhibitMembers[size_t(ch)][size_t(j)] = !strip.additive;
    }
    strip.values[size_t(ch - 1)] = value;
    text += QString::number(value) + ",";
  }
  strip.levels = text;
  session_.Unrecorded.dropped();
  return text;
}

void SubmasterMixer::setupsub(int j, const std::function<void(int ch, bool shown)>& mark) {
  if (j < 0 || j >= kSubmasterCount) return;
  const SubmasterStrip& strip = strips[size_t(j)];
  if (strip.isFree() || strip.values.empty()) return;
  resize();
  takeReference();
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (!SubMembers[size_t(ch)][size_t(j)] && !InhibitMembers[size_t(ch)][size_t(j)]) continue;
    // Example: stored 200 at fader 50 gives x = 100, shown above any warm-up below 100, with
    // factor 1.0; a channel not shown keeps its previous factor.
    const float x = float(strip.value(ch)) * float(S.SubFaders.level(j)) / 100.0f;
    const bool shown = x > float(S.Fixtures.WarmUpLevels[ch]);
    if (shown) SubFactors[size_t(ch)] = x / 100.0f;
    if (mark) mark(ch, shown);
  }
}

void restSubmasterFaders(EngineState& S) { S.SubFaders.rest(); }
