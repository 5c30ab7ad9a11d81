#include "console/engine/fixture_colour_code.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "console/engine/channel_levels.h"
#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_library.h"
#include "console/patch/gel_palettes.h"

// A colour code is applied in two passes. The first pass walks the selected channels, finds each
// one's fixture address in the show's fixture map, and checks that the code's value, the type
// record and the channel-table file exist, collecting the work. The second pass writes the code's
// levels into each fixture's colour channels. Any failure in the first pass returns before a level
// is touched.
ColourCodeOutcome applyFixtureColourCode(const ConsoleState& S, ChannelLevels& levels,
                                         const QString& programFolder, const QString& typed) {
  FixtureMapFile map;
  FixtureMap::Table types{}, starts{};
  if (!map.open(S.FixtureMapFile) || !map.readTable(FixtureMapRecord::Types, types) ||
      !map.readTable(FixtureMapRecord::Start, starts))
    return {ColourCodeOutcome::Kind::NoFixtureMap, {}, {}};
  map.close();
  const QString code = typed.toUpper();
  FixtureLibrary library;
  readFixtureLibrary(S.FixtureLibraryFile, library);

  struct Apply {
    int base;
    FixtureTypeRecord type;
    ColourString colour;
  };
  std::vector<Apply> work;
  // The count is capped by the engine's channels, the length of the levels and the channel limit,
  // so no table is read past any of them.
  const int count = std::min({S.MaxChannels, levels.count(), kMaxChannelLimit});
  for (int i = 0; i < count; ++i) {
    if (!S.ChannelSelected[size_t(i)]) continue;
    const int s = S.Patch.ChannelFixture[size_t(i + 1)];
    // A channel with its own fixture looks up that start address in the map. Otherwise it looks up
    // its own channel number.
    const int address = s >= 1 && s <= kMaxChannelLimit ? s : i + 1;
    const int type = types[size_t(address)];
    // A plain dimmer among the selected channels has no colours to take.
    if (type <= 0) continue;
    // Adding a 1-based fixture channel to base gives the 0-based level index. Example: start 10
    // with red at channel 2 gives index 10, which is the fixture's second address.
    const int base = starts[size_t(address)] - 2;
    // Gels from the lime table, designer codes from the designer's files.
    const QString value = gelCodeValue(programFolder, code, S.UserName, QString::number(type), true);
    if (value.isEmpty())
      return {ColourCodeOutcome::Kind::Refused, "Gel file problem",
              "There is no record for Gel " + code + "."};
    const FixtureTypeRecord* record = findFixtureType(library, type);
    if (!record)
      return {ColourCodeOutcome::Kind::Refused, "Channel " + QString::number(i + 1) + " Fixture problem",
              "There is no record of fixture #" + QString::number(type) + "."};
    const QString path = channelTablePath(programFolder, record->name);
    if (!QFileInfo::exists(path))
      return {ColourCodeOutcome::Kind::Refused, "Fixture file problem",
              "The fixture file is missing.\n\r" + path};
    work.push_back({base, *record, ColourString::parse(value)});
  }

  for (const Apply& a : work) {
    auto give = [&](int channel, int field) {
      // A colour the type does not have (channel 0) is not written anywhere.
      if (channel <= 0) return;
      const int index = a.base + channel;
      if (index < 0 || index >= levels.count()) return;
      levels.show(index, a.colour.fields[size_t(field - 1)]);
      levels.applyDirect(index);
    };
    const FixtureTypeRecord& t = a.type;
    // Types with amber, white or lime take the code's fields 1 to 5, and white is used before lime
    // for the fifth field. Plain red-green-blue types take fields 6 to 8.
    if (t.amber != 0 || t.white != 0 || t.lime != 0) {
      give(t.red, 1);
      give(t.green, 2);
      give(t.blue, 3);
      give(t.amber, 4);
      give(t.white != 0 ? t.white : t.lime, 5);
    } else {
      give(t.red, 6);
      give(t.green, 7);
      give(t.blue, 8);
    }
  }
  return {};
}
