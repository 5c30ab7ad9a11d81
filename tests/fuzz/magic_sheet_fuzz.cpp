// The magic sheet's two layout files from whatever bytes are on disk: the layout read, its sections
// and duplicate channels, and the layout written back and read again.
#include <QDir>
#include <cstddef>
#include <cstdint>

#include "console/engine/magic_layout.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString groups = fuzz::path("vqlighting.mgrp");
  static const QString buttons = fuzz::path("vqlighting.mchl");
  static const QString saved = [] {
    QDir(fuzz::setUp().path()).mkpath("saved");
    return fuzz::path("saved");
  }();
  if (size < 2) return 0;
  // The first two bytes say how much of the rest is the group file; the remainder is the button file.
  const size_t split = std::min(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
  if (!fuzz::writeFile(groups, data + 2, split) ||
      !fuzz::writeFile(buttons, data + 2 + split, size - 2 - split))
    return 0;
  QString error;
  const MagicLayout layout = readMagicLayout(groups, buttons, &error);
  if (int(layout.groups.size()) > kMagicGroupLimit) __builtin_trap();
  magicGroupSections(layout);
  findDuplicateChannels(layout);
  for (const MagicGroup& g : layout.groups) {
    snapToGrid(g.x, 1 + data[0] % 12);
    snapToGrid(g.y, 1 + data[1] % 12);
  }
  const QString savedGroups = saved + "/vqlighting.mgrp";
  const QString savedButtons = saved + "/vqlighting.mchl";
  if (!writeMagicLayout(layout, savedGroups, savedButtons, &error)) return 0;
  const MagicLayout again = readMagicLayout(savedGroups, savedButtons, &error);
  // What the sheet writes, it reads back whole.
  if (again.groups.size() != layout.groups.size()) __builtin_trap();
  for (size_t i = 0; i < layout.groups.size(); ++i)
    if (again.groups[i].buttons.size() != layout.groups[i].buttons.size()) __builtin_trap();
  return 0;
}
