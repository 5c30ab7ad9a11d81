#pragma once

// The bump keys F5..F12 (key 0..7). While a key is held its tagged DMX addresses go to full and come
// back when it is released: normal addresses at once, fade addresses over the bump fade time, the
// timed address when the key's own timer runs out, alternate addresses on the key's next press. A key
// that carries a scene merges the scene's levels into the output instead. The engine owns its timers
// (one per key for the timed bumps, one for the fade-back ticks), all on the clock it is given.
//
// A key takes each of its addresses to its share of full (the proportional patch), and a scene's
// channel levels reach their addresses the same way. Every key remembers, per address, what it holds;
// an address held by several keys carries the level of the newest holder.
//
// The keys are a contribution to the stage (stage_composition.h): a held address is the key's level
// over whatever the channel path has there, and when the last holder lets go the key simply stops
// contributing, so the address shows what the channel path has now (a cue that moved meanwhile
// included). A fade key's address falls back from full over the bump fade time, the highest of its
// falling level and the channel path, until it is under the channel path; the channel's own level
// (and a cue fade moving it) is never touched. Black-out ends the fade-backs.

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
  bool fading() const { return S.Stage.bumpFades > 0; }
  // The latched alternate keys, each as its name and a blank ("F5 F7 ").
  QString alternateLabel() const;

  static QString keyName(int key) { return "F" + QString::number(key + 5); }

 private:
  struct Holder {
    int key;
    Kind kind;
    uint8_t level;
    bool onlyRaises;  // a scene that only raises the addresses it takes
  };
  struct AddressState {
    std::vector<Holder> holders;
  };
  struct KeyState {
    bool active = false;
    bool timerRunning = false;
    bool alternateOn = false;
  };

  void send();

  // `key` takes `address` (kind, level).
  void take(int address, int key, Kind kind, uint8_t level, bool onlyRaises = false);
  // `key` lets go of `address` for the kinds in `kinds`; true when the key held it.
  // With `fade`, the last holder's letting go leaves the address to fade back (in fadeBack_).
  bool release(int address, int key, std::initializer_list<Kind> kinds, bool fade);
  // The addresses in fadeBack_ start falling back from where they stand.
  void startFades();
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
  int fadeTick_ = 0;
  int fadeTicks_ = 0;
};
