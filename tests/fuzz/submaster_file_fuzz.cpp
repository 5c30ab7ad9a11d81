// A show's submaster file from whatever bytes it holds: the strips and their members as the show's
// reading takes them, then a strip saved and its loop file looked up, as the window does, and the
// file's new bytes read again. The bytes go to the readers in memory: no file is written per input.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "console/engine/cue_submaster_file.h"
#include "console/engine/submaster_file.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the channel count (mostly small rigs, now and then the largest) and the
  // warm-up level the members are compared with.
  const int maxChannels = data[0] == 255 ? 1024 : 1 + data[0] % 48;
  const int warmUp = data[0] % 7;
  IniFile ini;
  ini.loadBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
  const SubmasterFileSetup setup = readSubmasterFileSetup(ini, maxChannels, warmUp);
  const int strip = data[0] % kSubmasterStrips;
  submasterLoopFile(ini, strip);
  SubmasterStripFields fields;
  fields.title = setup.strips[size_t(strip)].title;
  setSubmasterStrip(ini, strip, fields, data[0] & 1);
  setSubmasterLevels(ini, strip, "0,255,128,");
  IniFile saved;
  saved.loadBytes(submasterFileBytes(ini));
  const SubmasterFileSetup again = readSubmasterFileSetup(saved, maxChannels, warmUp);
  // The strip saved reads back as it was saved.
  if (again.strips[size_t(strip)].levels != "0,255,128,") __builtin_trap();
  return 0;
}
