#pragma once

// The tables behind the bump keys F5..F12 (key k = 0..7): which DMX addresses each key takes, the
// interval of each key's timed bump, the scene record each key plays and the bump fade time. They
// change only here: the soft patch's bump tags fill the members and intervals, the scene file and
// the scene dialog move the scene keys, the settings give the fade time. Everyone else reads.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/engine/bump_tags.h"
#include "console/patch/patch_tables.h"

struct SceneRecord;
struct SceneKeyEdit;

class BumpTables {
 public:
  // Members by DMX address 0..1024: table k normal, 8 + k fade, 16 + k timed, 24 + k alternate.
  using Members = std::array<bool, kBumpMemberSlots>;

  // ---- Reading ----
  const Members& table(int table) const { return members_[size_t(table)]; }
  bool member(int table, int address) const { return members_[size_t(table)][size_t(address)]; }
  // Milliseconds, the timed bump of key `key`.
  int timerInterval(int key) const { return intervals_[size_t(key)]; }
  // The scene record key `key` plays; 0 or less for none (so record 0 never plays from a key).
  int sceneOf(int key) const { return scenes_[size_t(key)]; }
  const std::array<int16_t, kBumpTagKeys>& scenes() const { return scenes_; }
  float fadeSeconds() const { return fadeSeconds_; }

  // ---- Members and timed intervals, from the bump tags of the soft patch ----
  // Every address leaves every table (the intervals stay as they were).
  void clearMembers() {
    for (auto& t : members_) t.fill(false);
  }
  // The tags of one channel's description, on that channel's addresses (readBumpTags).
  void readTags(const QString& description, const AddressList& addresses,
                const std::function<void()>& badTime) {
    readBumpTags(description, addresses, members_, intervals_, badTime);
  }

  // ---- The scenes the keys play ----
  // The scenes read from the show's scene file name their keys (fillBumpSceneTable).
  void takeSceneKeys(const std::vector<SceneRecord>& scenes);
  // A scene's key chosen in the scene dialog: written into the scene's record and moved between the
  // keys. False, with the keys as they were, when the file fails.
  bool applySceneKeyEdit(const SceneKeyEdit& edit, QString* error);
  // Scene record `record` was deleted: no key plays it.
  void sceneDeleted(int record);
  // No key plays any scene.
  void clearScenes() { scenes_.fill(0); }

  // ---- The bump fade time ----
  void setFadeSeconds(float seconds) { fadeSeconds_ = seconds; }

 private:
  BumpMemberTables members_{};
  std::array<int, kBumpTagKeys> intervals_{};
  std::array<int16_t, kBumpTagKeys> scenes_{};
  float fadeSeconds_ = 1.0f;
};
