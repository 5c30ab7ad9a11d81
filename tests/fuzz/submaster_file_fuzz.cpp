// A show's submaster file from whatever bytes are on disk: the strips and their members as the
// show's reading takes them, then a strip saved and its loop file looked up, as the window does.
#include <cstddef>
#include <cstdint>

#include "console/engine/cue_submaster_file.h"
#include "console/engine/submaster_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString file = fuzz::path("show.subs");
  if (size == 0) return 0;
  // The first byte picks the channel count (mostly small rigs, now and then the largest) and the
  // warm-up level the members are compared with.
  const int maxChannels = data[0] == 255 ? 1024 : 1 + data[0] % 48;
  const int warmUp = data[0] % 7;
  if (!fuzz::writeFile(file, data + 1, size - 1)) return 0;
  const SubmasterFileSetup setup = readSubmasterFileSetup(file, maxChannels, warmUp);
  const int strip = data[0] % kSubmasterStrips;
  submasterLoopFile(file, strip);
  SubmasterStripFields fields;
  fields.title = setup.strips[size_t(strip)].title;
  saveSubmasterStrip(file, strip, fields, data[0] & 1);
  saveSubmasterLevels(file, strip, "0,255,128,");
  readSubmasterFileSetup(file, maxChannels, warmUp);
  return 0;
}
