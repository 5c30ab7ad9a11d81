/*
 * Hands the bump keys' scene table to the scene-file helpers, which fill and change it.
 */
#include "console/engine/bump_tables.h"

#include "console/engine/scene_file.h"

// The scene table is sized by the tag keys, so both counts must match.
static_assert(kBumpKeys == kBumpTagKeys, "one scene per bump key");

void BumpTables::takeSceneKeys(const std::vector<SceneRecord>& scenes) {
  fillBumpSceneTable(scenes, scenes_);
}

bool BumpTables::applySceneKeyEdit(const SceneKeyEdit& edit, QString* error) {
  return ::applySceneKeyEdit(edit, scenes_, error);
}

void BumpTables::sceneDeleted(int record) { forgetDeletedScene(record, scenes_); }
