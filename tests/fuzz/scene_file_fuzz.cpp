// A show's scene file from whatever bytes are on disk: the scenes read, the bump keys they give, one
// scene read by its index, a key moved, and the scenes written back (which must read as they were).
#include <array>
#include <cstddef>
#include <cstdint>

#include "console/engine/scene_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString file = fuzz::path("show.scne");
  static const QString copy = fuzz::path("copy.scne");
  if (!fuzz::writeFile(file, data, size)) return 0;
  QString error;
  const auto scenes = readSceneFile(file, &error);
  if (!scenes) return 0;
  std::array<int16_t, kBumpKeys> table{};
  fillBumpSceneTable(*scenes, table);
  for (const SceneRecord& s : *scenes) {
    s.name();
    s.level(1);
    s.level(kSceneChannels);
  }
  if (scenes->empty()) return 0;
  const int last = int(scenes->size()) - 1;
  if (!readScene(file, last, &error)) __builtin_trap();
  SceneKeyEdit edit;
  edit.sceneFile = file;
  edit.index = last;
  edit.formerKey = (*scenes)[size_t(last)].bumpKey();
  edit.key = data[0] % 9 - 1;
  applySceneKeyEdit(edit, table, &error);
  if (!writeSceneFile(copy, *scenes, &error)) return 0;
  const auto again = readSceneFile(copy, &error);
  if (!again || again->size() != scenes->size()) __builtin_trap();
  for (size_t i = 0; i < again->size(); ++i)
    if ((*again)[i].bytes != (*scenes)[i].bytes) __builtin_trap();
  return 0;
}
