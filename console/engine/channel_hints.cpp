#include "console/engine/channel_hints.h"

#include <QFileInfo>
#include <algorithm>
#include <map>

#include "console/engine/bump_tags.h"
#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_map_tools.h"
#include "console/patch/soft_patch_file.h"
#include "platform/record_file.h"

namespace {

// A type's channel table as one load of the hints found it.
struct LoadedTable {
  bool exists = false;
  bool read = false;
  FixtureChannelTable table = FixtureChannelTable::blank();
};

// The position of a type id in the library (the pick list without its "Add" entry), -1 for none.
int libraryPosition(const FixtureLibrary& library, int type) {
  for (size_t k = 0; k < library.size(); ++k)
    if (library[k].id == type) return int(k);
  return -1;
}

}  // namespace

ChannelHints loadChannelHints(ConsoleState& S, const PatchGrid& grid, int cells,
                              const QString& programFolder) {
  ChannelHints hints;
  if (S.FixtureMapFile.isEmpty() || !QFileInfo::exists(S.FixtureMapFile)) return hints;
  hints.mapExists = true;
  S.Bumps.clearMembers();
  const int count = std::min({S.MaxChannels, cells, kMaxChannelLimit});
  hints.channels.resize(size_t(std::max(0, count)));
  std::vector<QString> description(hints.channels.size());
  for (int i = 0; i < count; ++i)
    if (const PatchGridRow* row = grid.rowForChannel(i + 1))
      description[size_t(i)] = row->description.trimmed();

  RecordFile map(kFixtureMapRecordSize);
  if (!map.open(S.FixtureMapFile) || map.count() == 0) return hints;
  hints.mapRead = true;
  FixtureMap::Table r1{}, attributes{};
  QByteArray record;
  if (map.read(0, record)) decodeMapRecord(record, S.Fixtures.FixtureStart);
  if (map.read(1, record)) decodeMapRecord(record, r1);
  if (map.read(2, record)) decodeMapRecord(record, S.Fixtures.FixtureTypes);
  // A map of exactly three records was written before the roles were kept: it gains its fourth. A
  // file of any other length is not a map this console wrote (damaged, or something else): it is
  // read as far as it goes and left as it is.
  if (map.count() == kFixtureMapRecords - 1 &&
      QFileInfo(S.FixtureMapFile).size() == qint64(kFixtureMapRecordSize) * (kFixtureMapRecords - 1)) {
    map.write(3, QByteArray(kFixtureMapRecordSize, '\0'));
  } else if (map.read(3, record)) {
    decodeMapRecord(record, attributes);
  }
  S.Fixtures.FixtureAttributes = attributes;
  map.close();

  const bool libraryRead = readFixtureLibrary(S.FixtureLibraryFile, hints.library);
  const FixtureLibrary& library = hints.library;
  std::map<QString, LoadedTable> tables;  // by file
  bool listWarning = true;
  bool fileWarning = true;

  for (int ch = 1; ch <= count; ++ch) {
    const int i = ch - 1;
    ChannelHint& hint = hints.channels[size_t(i)];
    auto listProblem = [&](const QString& text) {
      if (listWarning) hint.problems.emplace_back(ChannelHint::Problem::FixtureList, text);
      listWarning = false;
    };
    auto fileProblem = [&](const QString& text) {
      if (fileWarning) hint.problems.emplace_back(ChannelHint::Problem::FixtureFile, text);
      fileWarning = false;
    };
    // A stored level above one byte acts as full, never as its low byte.
    S.Fixtures.WarmUpLevels[size_t(ch)] =
        r1[size_t(ch)] < 0 || S.Fixtures.FixtureStart[size_t(ch)] == kMoverScrollerChannel
            ? 0
            : std::min<int16_t>(r1[size_t(ch)], 255);
    const bool unpatched = S.Patch.PatchTable.text(ch) == QLatin1String("||");
    const int fixture = S.Patch.ChannelFixture[size_t(ch)];
    S.MoverChannels[size_t(i)] = false;
    S.DirectChannels[size_t(i)] = false;
    if (unpatched && fixture > 0) {
      hint.namesFixture = true;
      S.RawChannels[size_t(ch)] = false;
      continue;
    }
    QString t;
    int a = ch;
    if (unpatched) {
      t = "Patched ";
    } else {
      const AddressList& addresses = S.Patch.PatchTable.addresses(ch);
      if (!addresses.empty()) a = addresses[0];
      if (a <= S.MaxChannels && a <= kMaxChannelLimit) {
        // A direct channel's number is red; the others take the style's colour again.
        S.DirectChannels[size_t(i)] = S.Fixtures.FixtureAttributes[size_t(a)] == 1;
        hint.labelColour = S.DirectChannels[size_t(i)] ? 0x0000FF : -1;
      }
    }
    // A first address beyond the map (a submaster's pseudo-address) has no map entries.
    const bool inMap = a >= 1 && a <= kMaxChannelLimit;
    S.RawChannels[size_t(ch)] =
        (inMap && r1[size_t(a)] < 0) ||
        (S.Fixtures.FixtureStart[size_t(ch)] == kMoverScrollerChannel && S.MaxfixtureRange == 1);
    hint.editTip = t + description[size_t(i)];
    hint.panelTip = t + description[size_t(i)];

    if (inMap && t.isEmpty() && S.Fixtures.FixtureTypes[size_t(a)] > 0) {
      const int type = S.Fixtures.FixtureTypes[size_t(a)];
      const int start = S.Fixtures.FixtureStart[size_t(a)];
      const int p = libraryRead ? libraryPosition(library, type) : -1;
      if (!libraryRead) {
        listProblem("The fixture number " + QString::number(type) +
                    " does not appear in the list of fixtures.");
      } else if (p < 0) {
        listProblem("Fixture number " + QString::number(type) + ", used before, is now missing for Channel " +
                    QString::number(ch) + ".");
      } else if (start < 1 || start > a) {
        listProblem("The fixture number " + QString::number(type) +
                    " does not appear in the list of fixtures.");
      } else {
        const QString name = library[size_t(p)].name;
        const QString file = channelTablePath(programFolder, name);
        const int row = a - start + 1;
        // Each type's table is read once per load, however many channels its fixtures have.
        auto cached = tables.find(file);
        if (cached == tables.end()) {
          LoadedTable loaded;
          loaded.exists = QFileInfo::exists(file);
          loaded.read = loaded.exists && readChannelTable(file, loaded.table);
          cached = tables.emplace(file, std::move(loaded)).first;
        }
        const LoadedTable& table = cached->second;
        if (!table.exists) {
          fileProblem("A fixture file is missing.\n\r" + file);
        } else if (!table.read || row < 1) {
          fileProblem("A fixture name is missing from the list.\n\r" + file);
        } else {
          // A type may have more channels than its table has rows: those channels have no function
          // text, as the type editor saved them.
          const QString f = table.table.function(row);
          hint.panelTip = name + " " + f;
          hint.editTip = " " + (a - 1 < count ? description[size_t(a - 1)] : QString());
          const QString lower = f.toLower();
          S.MoverChannels[size_t(i)] = lower.contains("pan") || lower.contains("tilt");
        }
      }
    }
    if (!unpatched)
      S.Bumps.readTags(description[size_t(i)], S.Patch.PatchTable.addresses(ch),
                       [&hint] { hint.problems.emplace_back(ChannelHint::Problem::BumpTime, QString()); });
  }
  return hints;
}

bool reloadFixtureMap(ConsoleState& S) {
  fixture_tools::MapRecords records;
  if (!fixture_tools::readMapRecords(S.FixtureMapFile, records).ok()) return false;
  S.Fixtures.FixtureStart = records[0];
  S.Fixtures.FixtureTypes = records[2];
  S.Fixtures.FixtureAttributes = records[3];
  for (int a = 1; a < patch::kTableSize; ++a) {
    const int16_t warmUp = records[1][size_t(a)];
    S.Fixtures.WarmUpLevels[size_t(a)] =
        warmUp < 0 || records[0][size_t(a)] == kMoverScrollerChannel ? int16_t(0) : warmUp;
  }
  return true;
}
