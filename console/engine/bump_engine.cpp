#include "console/engine/bump_engine.h"

#include <algorithm>

#include "console/engine/level_math.h"
#include "console/engine/stage_composition.h"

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

void BumpEngine::take(int address, int key, Kind kind, uint8_t level, bool onlyRaises) {
  if (address < 1 || address > S.MaxChannels) return;
  AddressState& a = addresses_[size_t(address)];
  if (a.holders.empty())
    fadeBack_.erase(std::remove(fadeBack_.begin(), fadeBack_.end(), address), fadeBack_.end());
  a.holders.push_back({key, kind, level, onlyRaises});
  stage::holdBump(S, address, level, onlyRaises);
}

bool BumpEngine::release(int address, int key, std::initializer_list<Kind> kinds, bool fade) {
  AddressState& a = addresses_[size_t(address)];
  const auto mine = [&](const Holder& h) {
    return h.key == key && std::find(kinds.begin(), kinds.end(), h.kind) != kinds.end();
  };
  const auto end = std::remove_if(a.holders.begin(), a.holders.end(), mine);
  if (end == a.holders.end()) return false;
  a.holders.erase(end, a.holders.end());
  if (!a.holders.empty()) {
    stage::holdBump(S, address, a.holders.back().level, a.holders.back().onlyRaises);
  } else if (fade) {
    fadeBack_.push_back(address);  // it stands where it is until startFades()
  } else {
    stage::releaseBump(S, address);
  }
  return true;
}

void BumpEngine::startFades() {
  const float span = S.Bumps.fadeSeconds() * float(S.StepsPerSecond);
  for (int d : fadeBack_) {
    // Falls from where it stands; with no fade time, or already where the channel path is, the key
    // just stops contributing.
    if (fadeTicks_ > 0 && span > 0) stage::startBumpFadeBack(S, d, span);
    stage::releaseBump(S, d);
  }
  fadeBack_.clear();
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
      const bool onlyRaises = settings_.BumpOvrRpl;
      if (!onlyRaises || share > S.DmxOutBuffer[size_t(d - 1)])
        take(d, key, Kind::Scene, uint8_t(share), onlyRaises);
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
  const int before = S.Stage.bumpFades;
  fadeTicks_ = roundEven(double(S.Bumps.fadeSeconds()) * S.StepsPerSecond);
  for (int i = 1; i <= S.MaxChannels; ++i) {
    release(i, key, {Kind::Normal, Kind::Scene}, false);
    release(i, key, {Kind::Fade}, true);
  }
  startFades();
  if (S.Stage.bumpFades > before) {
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
  stage::stepBumpFadeBacks(S);
  // While a cue fade runs, its tick sends the frame, the fall included: one frame per tick.
  if (S.FadeIdle) send();
  ++fadeTick_;
  if (fadeTick_ > fadeTicks_ && !fading()) fadeTimer_->stop();
}

void BumpEngine::reset() {
  stopTimers();
  for (KeyState& k : keys_) k = KeyState{};
  for (AddressState& a : addresses_) a = AddressState{};
  alternateOrder_.clear();
  fadeBack_.clear();
  // Forgotten, not let go: the new show's grid clears the stage.
  stage::forgetBumps(S);
  fadeTick_ = 0;
  labelChanged();
}

void BumpEngine::stopTimers() {
  for (auto& t : keyTimers_) t->stop();
  fadeTimer_->stop();
}
