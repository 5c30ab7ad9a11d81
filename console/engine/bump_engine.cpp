#include "console/engine/bump_engine.h"

#include <algorithm>

#include "console/engine/dmx_out_writer.h"
#include "console/engine/level_math.h"

BumpEngine::BumpEngine(EngineState& state, const ConsoleSettings& settings, Clock& clock, Hooks hooks)
    : S(state), settings_(settings), h_(std::move(hooks)) {
  for (int k = 0; k < kBumpKeys; ++k) {
    auto& t = keyTimers_[size_t(k)];
    t = std::make_unique<ClockTimer>(clock);
    t->setSingleShot(true);
    QObject::connect(t.get(), &ClockTimer::timeout, [this, k] { timedBumpEnded(k); });
  }
  fadeTimer_ = std::make_unique<ClockTimer>(clock);
  fadeTimer_->setInterval(S.FadeInterval);
  QObject::connect(fadeTimer_.get(), &ClockTimer::timeout, [this] { fadeBackTick(); });
}

BumpEngine::~BumpEngine() = default;

void BumpEngine::put(int address, uint8_t level) {
  if (address >= 1 && address <= S.MaxChannels) dmxout::writeAddress(S, dmxout::Writer::Bump, address, level);
}

uint8_t BumpEngine::out(int address) const { return S.DmxOutBuffer[size_t(address - 1)]; }

void BumpEngine::send() {
  if (h_.send) h_.send();
}

void BumpEngine::log(const QString& line) {
  if (settings_.LogLevel > 0 && h_.log) h_.log(line);
}

void BumpEngine::labelChanged() {
  if (h_.alternateLabelChanged) h_.alternateLabelChanged(alternateLabel());
}

QString BumpEngine::alternateLabel() const {
  QString text;
  for (int k : alternateOrder_) text += keyName(k) + " ";
  return text;
}

void BumpEngine::take(int address, int key, Kind kind, uint8_t level) {
  AddressState& a = addresses_[size_t(address)];
  if (a.holders.empty()) {
    fadeBack_.erase(std::remove(fadeBack_.begin(), fadeBack_.end(), address), fadeBack_.end());
    if (a.fading) {
      a.fading = false;  // the level it was fading back to stays the one to return to
      --fadeCount_;
      if (a.fadeChannel > 0 && !sharedFade_[size_t(a.fadeChannel)])
        S.CurrentLevels.set(a.fadeChannel, a.channelBase);
    } else {
      a.base = out(address);
    }
  }
  a.holders.push_back({key, kind, level});
  put(address, level);
}

bool BumpEngine::release(int address, int key, std::initializer_list<Kind> kinds, bool fade) {
  AddressState& a = addresses_[size_t(address)];
  const auto mine = [&](const Holder& h) {
    return h.key == key && std::find(kinds.begin(), kinds.end(), h.kind) != kinds.end();
  };
  const auto end = std::remove_if(a.holders.begin(), a.holders.end(), mine);
  if (end == a.holders.end()) return false;
  a.holders.erase(end, a.holders.end());
  if (!a.holders.empty())
    put(address, a.holders.back().level);
  else if (fade)
    fadeBack_.push_back(address);
  else
    put(address, a.base);
  return true;
}

std::vector<int> BumpEngine::addressChannels() const {
  // The channels the fade steps, through the addresses it writes them to.
  std::vector<int> channels(kChannelSlots, 0);
  for (int ch = 1; ch <= S.MaxChannels; ++ch)
    for (int16_t d : S.Patch.PatchTable.addresses(ch))
      if (d >= 1 && d < kChannelSlots && channels[size_t(d)] == 0) channels[size_t(d)] = ch;
  return channels;
}

bool BumpEngine::movedByFade(int ch) const {
  if (ch < 1 || ch > S.MaxChannels) return false;
  return sharedFade_[size_t(ch)] || (!S.FadeIdle && S.LevelSteps[size_t(ch)] != 0);
}

void BumpEngine::startFades() {
  if (fadeBack_.empty()) return;
  const std::vector<int> channels = addressChannels();
  const float span = S.Bumps.fadeSeconds() * float(S.StepsPerSecond);
  for (int d : fadeBack_) {
    const int ch = channels[size_t(d)];
    if (movedByFade(ch) && fadeTicks_ > 0 && span > 0)
      FadeBump(ch, 255.0f, span);
    else
      startFade(d, ch);
  }
  fadeBack_.clear();
}

void BumpEngine::startFade(int address, int channel) {
  AddressState& a = addresses_[size_t(address)];
  const float span = S.Bumps.fadeSeconds() * float(S.StepsPerSecond);
  if (fadeTicks_ <= 0 || span <= 0 || out(address) == a.base) {
    put(address, a.base);  // no fade time: back at once
    return;
  }
  a.fading = true;
  a.fadeTarget = a.base;
  a.fadeStart = a.fadeLevel = float(out(address));
  a.fadeStep = (float(a.base) - a.fadeLevel) / span;
  a.fadeChannel = channel;
  ++fadeCount_;
  if (channel > 0) {
    // The channel's one level goes back with the address, from full to where it stood (as another of
    // its addresses fading back already knows it): a GO during the fade-back takes it on from there.
    a.channelBase = S.CurrentLevels[size_t(channel)];
    for (int d = 1; d <= S.MaxChannels; ++d) {
      const AddressState& other = addresses_[size_t(d)];
      if (d != address && other.fading && other.fadeChannel == channel) {
        a.channelBase = other.channelBase;
        break;
      }
    }
    S.CurrentLevels.set(channel, 255.0f);
  }
}

void BumpEngine::FadeBump(int ch, float fromLevel, float ticks) {
  // The channel's one level leaves from where the bump has it and goes where the cue fade takes it;
  // the cue's ticks and the bump's both step it, and it lands on the cue's target.
  // Addresses of the channel still fading by themselves now follow the channel's level.
  for (int d = 1; d <= S.MaxChannels; ++d) {
    AddressState& a = addresses_[size_t(d)];
    if (!a.fading || a.fadeChannel != ch) continue;
    a.fading = false;
    --fadeCount_;
  }
  S.CurrentLevels.set(ch, fromLevel);
  const float step = (float(S.TargetLevels[size_t(ch)]) - fromLevel) / std::max(ticks, 1.0f);
  S.LevelSteps[size_t(ch)] = step;
  if (step == 0) {
    dmxout::writeChannel(S, dmxout::Writer::FadeStep, ch, clampDmx(roundEven(fromLevel)));
    return;
  }
  if (!sharedFade_[size_t(ch)]) {
    sharedFade_[size_t(ch)] = true;
    ++fadeCount_;
  }
}

BumpEngine::Press BumpEngine::keyDown(int key, bool keyHeld) {
  if (key < 0 || key >= kBumpKeys) return {};
  const int scene = S.Bumps.sceneOf(key);
  if (scene > 0) return pressScene(key, scene, keyHeld);
  SendBump(key, keyHeld);
  return {};
}

void BumpEngine::keyUp(int key) {
  if (key < 0 || key >= kBumpKeys) return;
  ClearBump(key);
}

void BumpEngine::SendBump(int key, bool keyHeld) {
  KeyState& k = keys_[size_t(key)];
  if (k.active || keyHeld || k.timerRunning) return;
  k.active = true;
  log("Bump for " + QString::number(key));

  const bool alternateOff = k.alternateOn;
  if (alternateOff) {
    for (int i = 1; i <= S.MaxChannels; ++i) release(i, key, {Kind::Alternate}, false);
    k.alternateOn = false;
    alternateOrder_.erase(std::remove(alternateOrder_.begin(), alternateOrder_.end(), key),
                          alternateOrder_.end());
    labelChanged();
  }
  const auto& normal = S.Bumps.table(key);
  const auto& fade = S.Bumps.table(8 + key);
  const auto& timed = S.Bumps.table(16 + key);
  const auto& alternate = S.Bumps.table(24 + key);
  // A bumped address takes its share of full, as its channel at full would give it.
  const auto full = [this](int address) { return uint8_t(clampDmx(addressShare(S, address, 255))); };
  bool latched = false;
  for (int i = 1; i <= S.MaxChannels; ++i) {
    if (normal[size_t(i)] || fade[size_t(i)]) {
      take(i, key, normal[size_t(i)] ? Kind::Normal : Kind::Fade, full(i));
    } else if (timed[size_t(i)]) {
      // Only the lowest timed address of a key is bumped; it ends the key's press.
      take(i, key, Kind::Timed, full(i));
      k.timerRunning = true;
      keyTimers_[size_t(key)]->start(std::max(S.Bumps.timerInterval(key), 0));
      break;
    } else if (alternate[size_t(i)] && !alternateOff) {
      take(i, key, Kind::Alternate, full(i));
      latched = true;
    }
  }
  if (latched) {
    k.alternateOn = true;
    alternateOrder_.push_back(key);
    labelChanged();
  }
  send();
}

BumpEngine::Press BumpEngine::pressScene(int key, int record, bool keyHeld) {
  KeyState& k = keys_[size_t(key)];
  if (keyHeld || k.active) return {};
  QString error;
  std::optional<SceneRecord> scene = h_.readScene ? h_.readScene(record, &error) : std::nullopt;
  if (!scene) return {error};  // nothing taken: the release restores nothing
  k.active = true;
  log("Bump for " + QString::number(key));
  // A scene holds each channel's level as its edit showed it: percent unless the channel is raw. It
  // reaches the output like any channel level, through the channel's patched addresses, each taking
  // its share of the channel's level (the one-to-one patch mode overrides the soft patch).
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    const int level =
        S.RawChannels[size_t(ch)] ? scene->level(ch) : percentToDmx(clampPercent(scene->level(ch)));
    auto apply = [&](int d, int share) {
      if (d < 1 || d > S.MaxChannels) return;
      share = clampDmx(share);
      if (!settings_.BumpOvrRpl || share > out(d)) take(d, key, Kind::Scene, uint8_t(share));
    };
    if (S.OneToOnePatch) {
      apply(ch, level);
    } else {
      for (int16_t d : S.Patch.PatchTable.addresses(ch)) apply(d, addressShare(S, d, level));
    }
  }
  send();
  return {};
}

void BumpEngine::ClearBump(int key) {
  KeyState& k = keys_[size_t(key)];
  log("Clear for " + QString::number(key));
  k.active = false;
  const int before = fadeCount_;
  fadeTicks_ = roundEven(double(S.Bumps.fadeSeconds()) * S.StepsPerSecond);
  for (int i = 1; i <= S.MaxChannels; ++i) {
    release(i, key, {Kind::Normal, Kind::Scene}, false);
    release(i, key, {Kind::Fade}, true);
  }
  startFades();
  if (fadeCount_ > before) {
    fadeTick_ = 0;
    if (!fadeTimer_->isActive()) fadeTimer_->start(S.FadeInterval);
  }
  send();
}

void BumpEngine::timedBumpEnded(int key) {
  KeyState& k = keys_[size_t(key)];
  keyTimers_[size_t(key)]->stop();
  if (!k.timerRunning) return;
  k.timerRunning = false;
  k.active = false;
  for (int i = 1; i <= S.MaxChannels; ++i) release(i, key, {Kind::Timed}, false);
  send();
}

void BumpEngine::fadeBackTick() {
  // The channels whose one level the fade-back steps, as the cue's tick steps it too.
  for (int ch = 1; ch <= S.MaxChannels && fadeCount_ > 0; ++ch) {
    if (!sharedFade_[size_t(ch)]) continue;
    float& step = S.LevelSteps[size_t(ch)];
    if (step != 0) {
      float v = S.CurrentLevels[size_t(ch)] + step;
      const float target = float(S.TargetLevels[size_t(ch)]);
      if ((step < 0 && v <= target) || (step > 0 && v >= target)) {
        v = target;
        step = 0;
      }
      S.CurrentLevels.set(ch, v);
      dmxout::writeChannel(S, dmxout::Writer::FadeStep, ch, clampDmx(roundEven(v)));
    }
    if (step == 0) {  // landed, here or on the cue's tick
      sharedFade_[size_t(ch)] = false;
      --fadeCount_;
    }
  }
  for (int i = 1; i <= S.MaxChannels && fadeCount_ > 0; ++i) {
    AddressState& a = addresses_[size_t(i)];
    if (!a.fading) continue;
    const int ch = a.fadeChannel;
    if (ch > 0 && !sharedFade_[size_t(ch)] && movedByFade(ch)) {
      // A GO has started to move the channel: the rest of the way back is on its one level, which
      // the cue took on from where the fade-back had it.
      const float ticksLeft = a.fadeStep != 0 ? (float(a.fadeTarget) - a.fadeLevel) / a.fadeStep : 1.0f;
      FadeBump(ch, S.CurrentLevels[size_t(ch)], ticksLeft);
      continue;
    }
    float v = a.fadeLevel + a.fadeStep;
    const float target = float(a.fadeTarget);
    if ((a.fadeStep <= 0 && v <= target) || (a.fadeStep > 0 && v >= target)) {
      v = target;
      a.fading = false;
      --fadeCount_;
    }
    a.fadeLevel = v;
    put(i, uint8_t(clampDmx(roundEven(v))));
    if (ch > 0) {
      // The channel's level goes back in step with the address, and ends exactly where it stood.
      const float span = a.fadeStart - target;
      const float part = a.fading && span != 0 ? (v - target) / span : 0.0f;
      S.CurrentLevels.set(ch, a.channelBase + (255.0f - a.channelBase) * part);
    }
  }
  send();
  ++fadeTick_;
  if (fadeTick_ > fadeTicks_ && fadeCount_ == 0) fadeTimer_->stop();
}

void BumpEngine::reset() {
  stopTimers();
  for (KeyState& k : keys_) k = KeyState{};
  for (AddressState& a : addresses_) a = AddressState{};
  alternateOrder_.clear();
  fadeBack_.clear();
  sharedFade_.fill(false);
  fadeCount_ = 0;
  fadeTick_ = 0;
  labelChanged();
}

void BumpEngine::stopTimers() {
  for (auto& t : keyTimers_) t->stop();
  fadeTimer_->stop();
}
