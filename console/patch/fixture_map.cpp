/*
 * Encodes the fixture map's records to bytes and back, and reads or writes them one record at a
 * time through FixtureMapFile, whose RecordFile holds 2048-byte records. newFixtureMapBytes builds
 * a blank map and CreatenewFile writes it whole. Newmapfile uses that blank map for a new show
 * unless an existing map is copied in. writeFixtureStartRecord rewrites record 0 alone.
 * readFixtureMapAtActivation reopens the shared handle and loads records 0 and 1 into memory.
 */
#include "console/patch/fixture_map.h"

#include <QFileInfo>

QByteArray encodeMapRecord(const FixtureMap::Table& table) {
  QByteArray record(kFixtureMapRecordSize, '\0');
  // Address a goes to bytes 2*(a-1) and 2*(a-1)+1, low byte first: address 1 at 0 and address 1024
  // at 2046, filling the 2048-byte record. Table entry 0 is never stored.
  for (int a = 1; a <= patch::kMaxChannels; ++a) le::put16(record, 2 * (a - 1), uint16_t(table[a]));
  return record;
}

void decodeMapRecord(const QByteArray& record, FixtureMap::Table& table) {
  for (int a = 1; a <= patch::kMaxChannels; ++a) table[a] = le::i16(record, 2 * (a - 1));
}

bool FixtureMapFile::readTable(FixtureMapRecord record, FixtureMap::Table& table) {
  QByteArray bytes;
  if (!file_.read(int(record), bytes)) return false;
  decodeMapRecord(bytes, table);
  return true;
}

bool FixtureMapFile::writeTable(FixtureMapRecord record, const FixtureMap::Table& table) {
  // Each table is flushed as soon as it is written, so a caller writing several records already
  // has the earlier ones on disk when a later one fails.
  return file_.write(int(record), encodeMapRecord(table)) && file_.flush();
}

QByteArray newFixtureMapBytes(int warmUpLevel) {
  FixtureMap::Table zeros{};
  FixtureMap::Table warmUp{};
  warmUp.fill(int16_t(warmUpLevel));
  // The records come in order 0 to 3, 8192 bytes in all.
  return encodeMapRecord(zeros) + encodeMapRecord(warmUp) + encodeMapRecord(zeros) + encodeMapRecord(zeros);
}

PatchFileResult CreatenewFile(const QString& path, int warmUpLevel) {
  return patch::writeWholeFile(path, newFixtureMapBytes(warmUpLevel));
}

PatchFileResult Newmapfile(PatchContext& ctx) {
  // With FileSource on, the map is made blank at the current FixtureMapName and no question is
  // asked.
  if (ctx.FileSource) return CreatenewFile(ctx.FixtureMapName, ctx.WarmUpLevel);

  const DialogResult answer = patch::operatorOf(ctx).ask(
      "Fixture File", "Would you like to use an existing\n\rfile as your base for this show?",
      DialogIcon::Confirmation, Answers::YesNo);
  // The name follows the cue file before the answer is looked at, so every path below writes the
  // map under the cue file's name with extension .fmap.
  ctx.FixtureMapName = patch::changeFileExt(ctx.CueFileName, ".fmap");
  if (answer != DialogResult::Yes) return CreatenewFile(ctx.FixtureMapName, ctx.WarmUpLevel);

  const QString chosen = ctx.openFile
                             ? ctx.openFile(OpenFileRequest{.filter = "Fixture Files (*.fmap)|*.FMAP",
                                                            .defaultExt = "fmap",
                                                            .title = "Select Directory and File name",
                                                            .fileName = QString(),
                                                            .mustExist = true,
                                                            .initialFolder = QString()})
                             : QString();
  // Without a chosen base the show still needs its map: the blank one. Leaving none would have
  // every later step of the opening (the patch, the activation, the hints) ask the same question again.
  if (chosen.isEmpty()) return CreatenewFile(ctx.FixtureMapName, ctx.WarmUpLevel);
  return patch::copyOver(chosen, ctx.FixtureMapName);
}

PatchFileResult writeFixtureStartRecord(const QString& path, const FixtureMap::Table& fixtureStart) {
  FixtureMapFile map;
  if (!QFileInfo::exists(path)) return PatchFileResult::fileError(patch::fileNotFound(path));
  if (!map.open(path)) return PatchFileResult::fileError(path + ": " + map.errorString());
  if (!map.writeTable(FixtureMapRecord::Start, fixtureStart))
    return PatchFileResult::fileError(path + ": " + map.errorString());
  map.close();
  return PatchFileResult::success();
}

PatchFileResult readFixtureMapAtActivation(FixtureMapFile& mapFile, const QString& path, int maxChannels,
                                           FixtureMap& map) {
  // Any file the handle still holds is closed first, and the handle stays open on the new map for
  // later operations.
  mapFile.close();
  if (!QFileInfo::exists(path)) return PatchFileResult::fileError(patch::fileNotFound(path));
  if (!mapFile.open(path)) return PatchFileResult::fileError(path + ": " + mapFile.errorString());
  FixtureMap::Table start{};
  if (!mapFile.readTable(FixtureMapRecord::Start, start))
    return PatchFileResult::fileError(path + ": Read beyond end of file");
  map.FixtureStart = start;

  // Warm-up levels above maxChannels keep whatever the table held before.
  const int channels = std::clamp(maxChannels, 0, patch::kMaxChannels);
  FixtureMap::Table warmUp{};
  const bool haveWarmUp = mapFile.readTable(FixtureMapRecord::WarmUp, warmUp);
  for (int ch = 1; ch <= channels; ++ch) {
    // For example, a stored 300 gives 255 and a stored -1 on a fixture channel gives 0.
    const bool usable = haveWarmUp && warmUp[ch] >= 0 && start[ch] != kMoverScrollerChannel;
    // A level is one byte: a larger stored value is the top level, never its low byte.
    map.WarmUpLevels[ch] = usable ? std::min<int16_t>(warmUp[ch], 255) : 0;
  }
  return PatchFileResult::success();
}
