/*
 * Installs and removes fixtures by editing the four map records on disk and the in-memory
 * FixtureMap together, then saving the soft patch through SavePatchfile. Newfixture and DelAddress
 * each open the map, read all four records (a missing record 3 reads as zeros), change the stored
 * and in-memory tables and the grid rows, and write all four records back through writeRecords.
 * readFixtureMapRecords does the same reading without any change. clearTypeFromMap touches only
 * records 0 and 2, and saveScrollerList only record 0. installedInstances and fixturesInUse only
 * read the in-memory map: the first through the patch table's addresses, the second by walking
 * addresses in order.
 */
#include "console/patch/fixture_install.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// A map that has vanished is reported as not found; any other failure carries the file's own error
// text after the path.
PatchFileResult mapError(const QString& path, FixtureMapFile& map) {
  if (!QFileInfo::exists(path)) return PatchFileResult::fileError(patch::fileNotFound(path));
  return PatchFileResult::fileError(path + ": " + map.errorString());
}

// The in-memory warm-up level of an address from its record 1 value, as the map is read at
// activation: fixture channels (negative) and mover/scroller addresses have none.
int16_t warmUpInMemory(int16_t record1, int16_t start) {
  // For example, a record 1 value of -1 on a fixture channel gives 0, 40 on a free address gives
  // 40, and any value on a mover/scroller address gives 0.
  return record1 >= 0 && start != kMoverScrollerChannel ? record1 : 0;
}

bool writeRecords(FixtureMapFile& file, const FixtureMap& r) {
  // Writes the records in order 0 to 3 and stops at the first failure; each writeTable flushes, so
  // the records written before a failing one stay on disk.
  return file.writeTable(FixtureMapRecord::Start, r.FixtureStart) &&
         file.writeTable(FixtureMapRecord::WarmUp, r.WarmUpLevels) &&
         file.writeTable(FixtureMapRecord::Types, r.FixtureTypes) &&
         file.writeTable(FixtureMapRecord::Attributes, r.FixtureAttributes);
}

// Frees address a in the stored records and the in-memory map.
void freeAddress(FixtureMap& records, FixtureMap& map, int a, int warmUpLevel) {
  // The stored and in-memory tables get identical values, so a freed address is free in both
  // before the map is written.
  records.FixtureStart[a] = 0;
  records.WarmUpLevels[a] = int16_t(warmUpLevel);
  records.FixtureTypes[a] = 0;
  records.FixtureAttributes[a] = 0;
  map.FixtureStart[a] = 0;
  map.WarmUpLevels[a] = int16_t(warmUpLevel);
  map.FixtureTypes[a] = 0;
  map.FixtureAttributes[a] = 0;
}

QString addressPart(const QString& entry) {
  // A dimmer entry may carry a level after a slash: "12/80" gives "12", and "12" with no slash is
  // returned whole.
  const qsizetype slash = entry.indexOf(u'/');
  return slash < 0 ? entry : entry.left(slash);
}

}  // namespace

SelectedTypeLayout layoutOfType(const FixtureTypeRecord& type, const FixtureChannelTable& table) {
  // Offsets are copied as the type stores them; only the pan offset comes from the channel table.
  SelectedTypeLayout l;
  l.IntensityOffset = type.intensity;
  l.RedOffset = type.red;
  l.GreenOffset = type.green;
  l.BlueOffset = type.blue;
  l.AmberOffset = type.amber;
  l.PanRange = type.panRange;
  l.PanOffset = int16_t(panRow(table));
  // A lime offset of 1 or more makes the type a lime type, and its lime channel then takes the
  // white slot, so colourCount counts it as the fifth colour.
  l.lime = type.lime >= 1;
  l.WhiteOffset = l.lime ? type.lime : type.white;
  return l;
}

bool readFixtureMapRecords(const QString& mapPath, FixtureMap& r) {
  // Records 0..2 are required, and a false return can leave r partly filled; only record 3 may be
  // absent, and it then reads as zeros.
  FixtureMapFile file;
  if (!QFileInfo::exists(mapPath) || !file.open(mapPath)) return false;
  if (!file.readTable(FixtureMapRecord::Start, r.FixtureStart) ||
      !file.readTable(FixtureMapRecord::WarmUp, r.WarmUpLevels) ||
      !file.readTable(FixtureMapRecord::Types, r.FixtureTypes))
    return false;
  if (!file.readTable(FixtureMapRecord::Attributes, r.FixtureAttributes)) r.FixtureAttributes.fill(0);
  return true;
}

PatchFileResult Newfixture(FixtureInstallContext& ctx, int s, const FixtureTypeRecord& type,
                           const FixtureChannelTable& table, const QString& note,
                           const FixtureLibrary& library) {
  // n must be in 1..kMaxFixtureChannels, and the fixture must fit between address 1 and the lower
  // of MaxChannels and kMaxChannels: with last 512, an 8-channel type fits at 505 (505..512) but
  // not at 506.
  const int n = type.channelCount;
  const int last = std::min(ctx.patch.MaxChannels, patch::kMaxChannels);
  if (n < 1 || n > kMaxFixtureChannels || s < 1 || s + n - 1 > last) {
    patch::operatorOf(ctx.patch).tell("Fixture Address problem",
                                      "A fixture of " + QString::number(n) +
                                          " channels does not fit at address " + QString::number(s) + ".",
                                      DialogIcon::Error, NoticeButton::Cancel);
    return PatchFileResult::refused();
  }

  const QString& path = ctx.patch.FixtureMapName;
  FixtureMapFile file;
  // All four stored records are read, so the write at the end puts back every address this install
  // does not touch.
  if (!QFileInfo::exists(path) || !file.open(path)) return mapError(path, file);
  FixtureMap records;
  if (!file.readTable(FixtureMapRecord::Start, records.FixtureStart)) return mapError(path, file);
  ctx.map.FixtureStart = records.FixtureStart;
  if (!file.readTable(FixtureMapRecord::WarmUp, records.WarmUpLevels) ||
      !file.readTable(FixtureMapRecord::Types, records.FixtureTypes))
    return mapError(path, file);
  if (!file.readTable(FixtureMapRecord::Attributes, records.FixtureAttributes))
    records.FixtureAttributes.fill(0);

  // Every occupied address in the new extent gets its own question, including the addresses of a
  // fixture already at s; the first Cancel returns before anything is written or any grid row
  // changes.
  for (int a = s; a <= s + n - 1; ++a) {
    if (records.FixtureStart[a] == 0) continue;
    if (patch::operatorOf(ctx.patch).ask(
            "Fixture Address warning",
            "Channel " + QString::number(a) + " is already assigned.\n\rClick OK to override.",
            DialogIcon::Warning, Answers::OkCancel) != DialogResult::Ok)
      return PatchFileResult::refused();
  }

  // A type the library no longer holds (deleted meanwhile) has no roles to give its channels: such
  // an install would leave a fixture of an unknown type on the map, so nothing is written.
  const FixtureTypeRecord* rec = findFixtureType(library, type.id);
  if (!rec) {
    patch::operatorOf(ctx.patch).tell("Fixture file problem",
                                      "The fixture number " + QString::number(type.id) + " was not found.",
                                      DialogIcon::Error);
    return PatchFileResult::refused();
  }

  // An earlier instance at s that reached further keeps no addresses beyond the new extent.
  for (int a = s + n; a <= patch::kMaxChannels && records.FixtureStart[a] == s; ++a) {
    // The walk stops at the first address that is not started at s: an 8-channel instance at 10
    // (10..17) replaced by a 6-channel type frees 16 and 17 and clears their descriptions.
    freeAddress(records, ctx.map, a, ctx.patch.WarmUpLevel);
    if (PatchGridRow* row = ctx.grid.rowForChannel(a)) row->description.clear();
  }

  for (int a = s; a <= s + n - 1; ++a) {
    records.FixtureStart[a] = int16_t(s);
    records.WarmUpLevels[a] = -1;
    records.FixtureTypes[a] = int16_t(type.id);
  }
  // The intensity channel's record 1 holds the minimum intensity clamped to 0..255: intensity
  // offset 3 at s 10 puts it on address 12, and a minimum of 300 is stored as 255. An offset of 0,
  // or one beyond n, leaves every channel at -1.
  if (type.intensity > 0 && type.intensity <= n)
    records.WarmUpLevels[s + type.intensity - 1] = int16_t(std::clamp<int>(type.minIntensity, 0, 255));

  // Roles come from the library's record, not from the passed type; applied in this order, a
  // channel named for two roles keeps the later one, so intensity wins over any colour.
  const std::pair<int, int16_t> roles[] = {{rec->red, kRoleRed},
                                           {rec->green, kRoleGreen},
                                           {rec->blue, kRoleBlue},
                                           {rec->amber, kRoleAmber},
                                           {rec->white, kRoleWhite},
                                           {rec->lime, kRoleLime},
                                           {rec->intensity, kRoleIntensity}};
  for (const auto& [offset, role] : roles)
    if (offset > 0 && s + offset - 1 <= patch::kMaxChannels) records.FixtureAttributes[s + offset - 1] = role;

  if (!writeRecords(file, records)) return mapError(path, file);
  file.close();

  // The in-memory tables change only after the write has succeeded, and only within the new
  // extent; warmUpInMemory turns the -1 of fixture channels into 0, while the intensity channel
  // keeps its minimum.
  for (int a = s; a <= s + n - 1; ++a) {
    ctx.map.FixtureStart[a] = records.FixtureStart[a];
    ctx.map.WarmUpLevels[a] = warmUpInMemory(records.WarmUpLevels[a], records.FixtureStart[a]);
    ctx.map.FixtureTypes[a] = records.FixtureTypes[a];
    ctx.map.FixtureAttributes[a] = records.FixtureAttributes[a];
  }

  const QString trimmedNote = note.trimmed();
  // Row i of the fixture gets the channel table's function text i (1-based) followed by the note,
  // so address 12 of an install at 10 shows function 3.
  for (int i = 1; i <= n; ++i)
    if (PatchGridRow* row = ctx.grid.rowForChannel(s + i - 1))
      row->description = table.function(i) + " " + trimmedNote;
  // The soft patch is saved with the in-memory start table just updated.
  return SavePatchfile(ctx.patch, ctx.tables, ctx.grid, ctx.map.FixtureStart, ctx.bumpSceneTable);
}

PatchFileResult DelAddress(FixtureInstallContext& ctx, int s) {
  // Addresses outside 1..kMaxChannels are refused before the file is opened.
  if (s < 1 || s > patch::kMaxChannels) return PatchFileResult::refused();
  const QString& path = ctx.patch.FixtureMapName;
  FixtureMapFile file;
  if (!QFileInfo::exists(path) || !file.open(path)) return mapError(path, file);
  FixtureMap records;
  if (!file.readTable(FixtureMapRecord::Start, records.FixtureStart) ||
      !file.readTable(FixtureMapRecord::WarmUp, records.WarmUpLevels) ||
      !file.readTable(FixtureMapRecord::Types, records.FixtureTypes))
    return mapError(path, file);
  if (!file.readTable(FixtureMapRecord::Attributes, records.FixtureAttributes))
    records.FixtureAttributes.fill(0);

  // The fixture's addresses: those the map gives to s, from s on.
  std::vector<int> addresses;
  // The walk collects consecutive addresses started at s and stops at the first that is not; when
  // s itself is not started at s, nothing is freed and only the fixture-field sweep below has any
  // effect.
  for (int a = s; a <= patch::kMaxChannels && records.FixtureStart[a] == s; ++a) addresses.push_back(a);

  // At least one channel row is scanned even when MaxChannels is 0 or negative.
  const int channels = std::clamp(ctx.patch.MaxChannels, 1, patch::kMaxChannels);
  const QString fixtureText = QString::number(s);
  for (int a : addresses) {
    freeAddress(records, ctx.map, a, ctx.patch.WarmUpLevel);
    if (PatchGridRow* row = ctx.grid.rowForChannel(a)) {
      row->description.clear();
      // The freed address's own row goes back to one-to-one: row 12 gets dimmer "12".
      row->dimmer = QString::number(a);
    }
    const QString addressText = QString::number(a);
    // Every channel row drops its patch entries for the freed address: a row reading "5 12/80 13"
    // becomes "5 13" when 12 is freed, and a row whose only entry is "12" goes back to its own
    // number.
    for (int j = 1; j <= channels; ++j) {
      PatchGridRow* row = ctx.grid.rowForChannel(j);
      if (!row) continue;
      if (row->fixture.trimmed() == fixtureText) row->fixture.clear();
      const QStringList entries = row->dimmer.split(u' ', Qt::SkipEmptyParts);
      if (entries.size() > 1) {
        QStringList kept;
        for (const QString& e : entries)
          if (addressPart(e) != addressText) kept << e;
        row->dimmer = kept.join(u' ');
      } else if (entries.size() == 1 && entries[0] == addressText) {
        row->dimmer = QString::number(j);
      }
    }
  }
  // A fixture field naming s is cleared even when the map no longer held the fixture.
  for (int j = 1; j <= channels; ++j)
    if (PatchGridRow* row = ctx.grid.rowForChannel(j); row && row->fixture.trimmed() == fixtureText)
      row->fixture.clear();

  // All four records are written even though only the freed addresses changed, and the patch is
  // saved only when that write succeeded.
  if (!writeRecords(file, records)) return mapError(path, file);
  file.close();
  return SavePatchfile(ctx.patch, ctx.tables, ctx.grid, ctx.map.FixtureStart, ctx.bumpSceneTable);
}

// An address of channels 1..maxChannels counts only where the map gives it type typeId and names
// it as its own start; the linear search keeps the first occurrence, so starts follow the order in
// which the patch lists them.
std::vector<int> installedInstances(const PatchTables& tables, const FixtureMap& map, int maxChannels,
                                    int typeId) {
  std::vector<int> starts;
  const int channels = std::clamp(maxChannels, 0, patch::kMaxChannels);
  for (int ch = 1; ch <= channels; ++ch)
    for (int16_t a : tables.PatchTable.addresses(ch)) {
      if (a < 1 || a > patch::kMaxChannels) continue;
      if (map.FixtureTypes[a] != typeId || map.FixtureStart[a] != a) continue;
      if (std::find(starts.begin(), starts.end(), a) == starts.end()) starts.push_back(a);
    }
  return starts;
}

PatchFileResult clearTypeFromMap(const QString& mapPath, FixtureMap& map, int maxChannels, int id) {
  FixtureMapFile file;
  if (!QFileInfo::exists(mapPath) || !file.open(mapPath)) return mapError(mapPath, file);
  // Only records 0 and 2 are read and written; the warm-up levels and roles of the cleared
  // addresses stay as stored.
  FixtureMap::Table start{}, types{};
  if (!file.readTable(FixtureMapRecord::Start, start) || !file.readTable(FixtureMapRecord::Types, types))
    return mapError(mapPath, file);
  const int channels = std::clamp(maxChannels, 0, patch::kMaxChannels);
  // Addresses above maxChannels keep the type, both in the file and in memory.
  for (int a = 1; a <= channels; ++a) {
    if (types[a] != id) continue;
    types[a] = 0;
    start[a] = 0;
    map.FixtureTypes[a] = 0;
    map.FixtureStart[a] = 0;
  }
  // Types is written before Start, and each write is flushed on its own.
  if (!file.writeTable(FixtureMapRecord::Types, types) || !file.writeTable(FixtureMapRecord::Start, start))
    return mapError(mapPath, file);
  return PatchFileResult::success();
}

ScrollerSaveResult saveScrollerList(const QString& mapPath, FixtureMap& map, int maxChannels,
                                    const QString& memo, Operator& op) {
  FixtureMapFile file;
  if (!QFileInfo::exists(mapPath) || !file.open(mapPath)) return {mapError(mapPath, file)};
  FixtureMap::Table start{};
  if (!file.readTable(FixtureMapRecord::Start, start)) return {mapError(mapPath, file)};
  const int channels = std::clamp(maxChannels, 0, patch::kMaxChannels);
  // Every old mover/scroller code within 1..maxChannels is cleared before the memo's addresses are
  // set, so the memo replaces the list.
  for (int a = 1; a <= channels; ++a)
    if (start[a] == kMoverScrollerChannel) start[a] = 0;

  const QStringList entries = memo.trimmed().split(u' ', Qt::SkipEmptyParts);
  for (const QString& entry : entries) {
    int a = 0;
    // An entry must be a whole number in 1..kMaxChannels; the first bad one refuses the whole list
    // with nothing written.
    if (!patch::parseWholeNumber(entry, a) || a < 1 || a > patch::kMaxChannels) {
      op.tell("Mover/Scroller Soft Patch problem",
              "There is a problem with Mover/Scroller " + entry + ". Changes not saved.", DialogIcon::Error);
      return {PatchFileResult::refused()};
    }
    // Any nonzero start refuses the list, whether a fixture address or an address this memo
    // already set: "20 20" is refused on the second 20. Only this refusal sets disableSave.
    if (start[a] != 0) {
      op.tell("Mover/Scroller Address problem",
              "Mover/Scroller channel " + entry + " is already assigned or an LED. Changes not saved.",
              DialogIcon::Error);
      return {PatchFileResult::refused(), true};
    }
    start[a] = kMoverScrollerChannel;
  }
  if (!file.writeTable(FixtureMapRecord::Start, start)) return {mapError(mapPath, file)};
  // Memory takes the new record only after it has been written.
  map.FixtureStart = start;
  return {PatchFileResult::success()};
}

QStringList fixturesInUse(const FixtureMap& map, const FixtureLibrary& library, int maxChannels) {
  QStringList lines;
  const int channels = std::clamp(maxChannels, 0, patch::kMaxChannels);
  // a advances by a whole fixture at a time, so each fixture gives one line at its first address
  // in range; 0, 2000 and any start outside 1..1999 are stepped over one address at a time.
  for (int a = 1; a <= channels;) {
    const int start = map.FixtureStart[a];
    if (start < 1 || start > 1999) {
      ++a;
      continue;
    }
    const int id = map.FixtureTypes[a];
    if (const FixtureTypeRecord* type = findFixtureType(library, id)) {
      lines << QString::number(a) + " - " + type->name;
      // A 6-channel type found at 10 moves a to 16; a channel count below 1 still advances a by
      // one.
      a += std::max<int>(1, type->channelCount);
    } else {
      lines << QString::number(a) + " - " + QString::number(id) + " not found!";
      // Without its type the fixture's extent is what the map gives to the same start.
      const int first = a;
      ++a;
      while (a <= channels && map.FixtureStart[a] == map.FixtureStart[first]) ++a;
    }
  }
  return lines;
}
