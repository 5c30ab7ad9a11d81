// A show's fixture map from whatever bytes are on disk, as each of its readers takes it: the records
// read whole (the inspection tool and the fixtures window), the start addresses and warm-up levels
// read at activation, the hints loaded with a small library beside it, and the "In Use" list.
#include <QDir>
#include <cstddef>
#include <cstdint>

#include "console/engine/channel_hints.h"
#include "console/engine/console_state.h"
#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_install.h"
#include "console/patch/fixture_library.h"
#include "console/patch/fixture_map.h"
#include "console/patch/fixture_map_tools.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A library of two types (ids 1 and 7, the second longer than its table) and their tables.
bool writeLibrary(const QString& folder, const QString& library) {
  FixtureTypeRecord rgbi;
  rgbi.id = 1;
  rgbi.name = "RGBI";
  rgbi.channelCount = 4;
  rgbi.intensity = 1;
  rgbi.red = 2;
  rgbi.green = 3;
  rgbi.blue = 4;
  FixtureTypeRecord mover = rgbi;
  mover.id = 7;
  mover.name = "Mover";
  mover.channelCount = 30;
  FixtureChannelTable t = FixtureChannelTable::blank();
  t.setChannel(1, "0-100", "Intensity");
  t.setChannel(2, "0-255", "Pan");
  t.setChannel(3, "0-255", "Tilt");
  t.setChannel(4, "0-255", "Blue");
  QDir(folder).mkpath("lcsv");
  return writeFixtureLibrary(library, {rgbi, mover}).ok() &&
         writeChannelTable(channelTablePath(folder, "RGBI"), t).ok() &&
         writeChannelTable(channelTablePath(folder, "Mover"), t).ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = fuzz::setUp().path();
  static const QString map = fuzz::path("show.fmap");
  static const QString library = fuzz::path("vqlighting.lfix");
  static const bool ready = writeLibrary(folder, library);
  static const FixtureLibrary lib = [] {
    FixtureLibrary read;
    readFixtureLibrary(library, read);
    return read;
  }();
  if (!ready || size == 0) return 0;
  // The first byte picks the channel count; the rest is the map.
  const int maxChannels = data[0] == 255 ? 1024 : 1 + data[0] % 64;
  if (!fuzz::writeFile(map, data + 1, size - 1)) return 0;

  FixtureMap records;
  if (readFixtureMapRecords(map, records)) fixturesInUse(records, lib, maxChannels);
  fixture_tools::MapRecords raw;
  fixture_tools::readMapRecords(map, raw);

  static ConsoleState S;
  S.MaxChannels = maxChannels;
  S.FixtureMapFile = map;
  S.FixtureLibraryFile = library;
  FixtureMapFile open;
  readFixtureMapAtActivation(open, map, maxChannels, S.Fixtures);
  open.close();

  static PatchGrid grid;
  if (int(grid.rows.size()) != maxChannels) {
    grid.rows.clear();
    for (int ch = 1; ch <= maxChannels; ++ch) {
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), maxChannels);
      grid.rows.push_back({ch, QString::number(ch), QString::number(ch), QString(), "chan"});
    }
  }
  loadChannelHints(S, grid, maxChannels, folder);
  return 0;
}
