#pragma once

// Setting up the bump tables in a test the way a show does: members and timed intervals through
// the bump tags of a soft patch description, scene keys through scene records.

#include <QString>
#include <optional>
#include <vector>

#include "console/engine/bump_tables.h"
#include "console/engine/scene_file.h"

namespace bump_setup {

// Makes `address` a member of table `table` (kind * 8 + key) besides the keys of that kind it
// already belongs to. A timed tag carries `ms` as its key's interval (the key's interval as it was
// when none is given); the other timed keys keep theirs.
inline void tag(BumpTables& b, int table, int address, std::optional<int> ms = std::nullopt) {
  static const char* const kPrefixes[4] = {"NBUMP", "FBUMP", "TBUMP", "ABUMP"};
  const int kind = table / kBumpTagKeys;
  const int key = table % kBumpTagKeys;
  QString description;
  for (int k = 0; k < kBumpTagKeys; ++k) {
    if (k != key && !b.member(kind * kBumpTagKeys + k, address)) continue;
    description += QLatin1String(kPrefixes[kind]) + QString::number(k + 5);
    if (kind == int(BumpKind::Timed)) {
      const int interval = k == key && ms ? *ms : b.timerInterval(k);
      description += "(" + QString::number(interval / 1000.0, 'f', 3) + ")";
    }
    description += " ";
  }
  AddressList addresses;
  addresses.push_back(int16_t(address));
  b.readTags(description, addresses, {});
}

// Key `key` plays scene record `record` (the other keys keep theirs).
inline void playScene(BumpTables& b, int key, int record) {
  std::vector<SceneRecord> scenes(size_t(record + 1));
  for (SceneRecord& r : scenes) r.setBumpKey(-1);
  scenes[size_t(record)].setBumpKey(int16_t(key));
  b.takeSceneKeys(scenes);
}

}  // namespace bump_setup
