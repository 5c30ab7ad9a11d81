// The magic sheet's two layout files from whatever bytes they hold: the layout read, its sections
// and duplicate channels, and the layout's files as the sheet writes them, read again. The bytes go
// to the readers in memory: no file is written per input.
#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/engine/magic_layout.h"
#include "platform/ini_file.h"

namespace {
MagicLayout read(const QByteArray& groupBytes, const QByteArray& buttonBytes) {
  IniFile groups, buttons;
  groups.loadBytes(groupBytes);
  buttons.loadBytes(buttonBytes);
  return readMagicLayout(groups, buttons);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes say how much of the rest is the group file; the remainder is the button file.
  const size_t split = std::min(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
  const char* text = reinterpret_cast<const char*>(data) + 2;
  const MagicLayout layout = read(QByteArray::fromRawData(text, qsizetype(split)),
                                  QByteArray::fromRawData(text + split, qsizetype(size - 2 - split)));
  if (int(layout.groups.size()) > kMagicGroupLimit) __builtin_trap();
  magicGroupSections(layout);
  findDuplicateChannels(layout);
  for (const MagicGroup& g : layout.groups) {
    snapToGrid(g.x, 1 + data[0] % 12);
    snapToGrid(g.y, 1 + data[1] % 12);
  }
  // What the sheet writes, it reads back whole.
  const MagicLayout again = read(magicGroupFileBytes(layout), magicChannelFileBytes(layout));
  if (again.groups.size() != layout.groups.size()) __builtin_trap();
  for (size_t i = 0; i < layout.groups.size(); ++i)
    if (again.groups[i].buttons.size() != layout.groups[i].buttons.size()) __builtin_trap();
  return 0;
}
