#pragma once

// The bump keys F5..F12 (key 0..7). While a key is held its tagged DMX addresses go to full and come
// back when it is released: normal addresses at once, fade addresses over the bump fade time, the
// timed address when the key's own timer runs out, alternate addresses on the key's next press. A key
// that carries a scene merges the scene's levels into the output instead. The engine owns its timers
// (one per key for the timed bumps, one for the fade-back ticks), all on the clock it is given.
//
// A key takes each of its addresses to its share of full (the proportional patch), and a scene's
// channel levels reach their addresses the same way. Every key remembers, per address, what it took
// over; an address held by several keys keeps the level of the newest holder and goes back to the
// level it had before the first one only when the last holder lets go.
//
// The fade-back: a channel has one level. While a cue fade moves the channel, the fade-back acts on
// that level (the channel's level goes back to full and steps towards the cue's target on the bump's
// ticks as on the cue's), so the two never write the channel's addresses from two levels. Otherwise
// each address fades back by itself to the level it had before the bump, the channel's level going
// back in step with it, and a GO meanwhile takes the channel on from that level.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/engine/console_state.h"
#include "console/engine/scene_file.h"
#include "platform/clock.h"

class BumpEngine {
 public:
  enum class Kind : uint8_t { Normal, Fade, Timed, Alternate, Scene };

  // What the engine needs from around it. Unset hooks do nothing.
  struct Hooks {
    std::function<void()> send;  // `sendDMX`
    std::function<std::optional<SceneRecord>(int record, QString* error)> readScene;
    std::function<void(const QString& line)> log;                    // the log file (LogLevel > 0)
    std::function<void(const QString& text)> alternateLabelChanged;  // `bumpkey`
  };

  // What a press leaves for the window to show: the error of a key's scene that could not be read
  // (the press then took nothing).
  struct Press {
    std::optional<QString> sceneError;
  };

  // It plays on the engine state and reads two settings: the log level and whether a scene only
  // raises addresses (BumpOvrRpl).
  BumpEngine(EngineState& state, const ConsoleSettings& settings, Clock& clock, Hooks hooks);
  ~BumpEngine();

  // The keyboard's entry points. `keyHeld`: a key is down and not yet released (this key's
  // auto-repeat, or another key still held); such a press does nothing.
  Press keyDown(int key, bool keyHeld);
  void keyUp(int key);

  // Key pressed without a scene (`SendBump`), with scene record `record`, released
  // (`ClearBump`).
  void SendBump(int key, bool keyHeld);
  Press pressScene(int key, int record, bool keyHeld);
  void ClearBump(int key);

  // ---- The scenes the keys play (`BumpSceneTable`, kept in S.Bumps) ----
  // The scenes read from the show's scene file name their keys (fillBumpSceneTable).
  void takeSceneKeys(const std::vector<SceneRecord>& scenes) { S.Bumps.takeSceneKeys(scenes); }
  // A scene's key chosen in the scene dialog: written into the scene's record and moved between the
  // keys (applySceneKeyEdit). False, with the keys as they were, when the file fails.
  bool applySceneKeyEdit(const SceneKeyEdit& edit, QString* error) {
    return S.Bumps.applySceneKeyEdit(edit, error);
  }
  // Scene record `record` was deleted: no key plays it.
  void sceneDeleted(int record) { S.Bumps.sceneDeleted(record); }

  // Forgets every bump (a new show): nothing is restored.
  void reset();
  // Stops every timer (shut-down): no bump returns any more.
  void stopTimers();

  // The timed-bump timer of a key (`BumpTimers`) and the fade-back tick timer (`bumptimer`).
  const ClockTimer& keyTimer(int key) const { return *keyTimers_[size_t(key)]; }
  const ClockTimer& fadeTimer() const { return *fadeTimer_; }

  bool active(int key) const { return keys_[size_t(key)].active; }
  bool timerRunning(int key) const { return keys_[size_t(key)].timerRunning; }
  bool alternateOn(int key) const { return keys_[size_t(key)].alternateOn; }
  bool fading() const { return fadeCount_ > 0; }
  // The fade-back is stepping channel ch's own level, along with a cue fade that moves it.
  bool fadingChannel(int ch) const {
    return ch >= 1 && ch < int(sharedFade_.size()) && sharedFade_[size_t(ch)];
  }
  // The latched alternate keys, each as its name and a blank ("F5 F7 ").
  QString alternateLabel() const;

  static QString keyName(int key) { return "F" + QString::number(key + 5); }

 private:
  struct Holder {
    int key;
    Kind kind;
    uint8_t level;
  };
  struct AddressState {
    uint8_t base = 0;  // the level before the first holder took the address
    std::vector<Holder> holders;
    bool fading = false;  // fading back by itself
    float fadeStart = 0;
    float fadeLevel = 0;
    float fadeStep = 0;
    int fadeTarget = 0;
    int fadeChannel = 0;    // the channel the address belongs to (0: none)
    float channelBase = 0;  // that channel's level before the fade-back, where it returns
  };
  struct KeyState {
    bool active = false;
    bool timerRunning = false;
    bool alternateOn = false;
  };

  // The only place bump levels are written to the output.
  void put(int address, uint8_t level);
  void send();
  uint8_t out(int address) const;

  // `key` takes `address` (kind, level); the address's level before the first holder is kept.
  void take(int address, int key, Kind kind, uint8_t level);
  // `key` lets go of `address` for the kinds in `kinds`; true when the key held it.
  // With `fade`, the last holder's letting go leaves the address to fade back (in fadeBack_) instead
  // of restoring it.
  bool release(int address, int key, std::initializer_list<Kind> kinds, bool fade);
  // The addresses in fadeBack_ start fading back, each on its channel's level or by itself.
  void startFades();
  void startFade(int address, int channel);
  // `FadeBump` on channel ch's one level: from full towards the target a cue fade gives it.
  void FadeBump(int ch, float fromLevel, float ticks);
  // A cue fade moves channel ch (its level has a step while a fade runs), or the fade-back does.
  bool movedByFade(int ch) const;
  // Per address, the first channel that drives it (0: none).
  std::vector<int> addressChannels() const;
  // The key's timed-bump timer fired.
  void timedBumpEnded(int key);
  // One tick of the bump fade-back.
  void fadeBackTick();
  void log(const QString& line);
  void labelChanged();

  EngineState& S;
  const ConsoleSettings& settings_;
  Hooks h_;
  std::array<std::unique_ptr<ClockTimer>, kBumpKeys> keyTimers_;
  std::unique_ptr<ClockTimer> fadeTimer_;
  std::array<KeyState, kBumpKeys> keys_{};
  std::array<AddressState, kMaxChannelLimit + 1> addresses_{};
  std::vector<int> alternateOrder_;  // keys in the order they were latched
  std::vector<int> fadeBack_;        // addresses let go with a fade, waiting for startFades()
  // Channels whose own level the fade-back steps (with the cue fade), by channel number.
  std::array<bool, kChannelSlots> sharedFade_{};
  int fadeCount_ = 0;  // addresses fading back by themselves and channels in sharedFade_
  int fadeTick_ = 0;
  int fadeTicks_ = 0;
};
