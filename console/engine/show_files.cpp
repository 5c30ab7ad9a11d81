/*
 * File-level operations on a whole show. backupShowSet copies the cue file and its side files, and
 * renumberCues rewrites cue numbers and loop targets in one pass over the raw records.
 * rewriteWarmUp refreshes the fixture map's warm-up record for addresses without a fixture, and
 * takeOverScrollers marks listed addresses as scroller channels (2000) in the start record. Side
 * files are found by swapping the extension of a base path. Failures come back as error text or a
 * PatchFileResult.
 */
#include "console/engine/show_files.h"

#include <QFileInfo>
#include <map>

#include "console/engine/cue_file_restructure.h"

QString withCueExtension(const QString& name) {
  // The test ignores case, so "Show.LCUE" is kept as typed.
  return name.endsWith(".lcue", Qt::CaseInsensitive) ? name : name + ".lcue";
}

bool sameFile(const QString& a, const QString& b) {
  const QFileInfo x(a), y(b);
  // Canonical paths exist only for existing files, so the names are compared canonically only when
  // both exist, and by absolute path otherwise.
  if (x.exists() && y.exists()) return x.canonicalFilePath() == y.canonicalFilePath();
  return x.absoluteFilePath() == y.absoluteFilePath();
}

QString backupShowSet(const ShowSetBackup& b) {
  std::vector<std::pair<QString, QString>> copies;  // source -> destination
  copies.push_back({b.cueFile, b.target});
  // With fileSource, the side files come from the program's base name and land beside the target
  // as vqlighting.*: a target of /b/x.lcue gets /b/vqlighting.fmap. Otherwise they follow the cue
  // file's base name to the target's.
  const QString sourceBase = b.fileSource ? b.programPath : b.cueFile;
  const QString destinationBase =
      b.fileSource ? QFileInfo(b.target).absolutePath() + "/vqlighting.lcue" : b.target;
  for (const char* ext : {".fmap", ".spch", ".scne", ".lfix", ".lgrp", ".mgrp", ".mchl", ".ini"})
    copies.push_back({patch::changeFileExt(sourceBase, ext), patch::changeFileExt(destinationBase, ext)});
  // The fixture library is copied into the target's folder under its own file name.
  if (!b.fixtureLibrary.isEmpty())
    copies.push_back({b.fixtureLibrary,
                      QFileInfo(b.target).absolutePath() + "/" + QFileInfo(b.fixtureLibrary).fileName()});
  for (const auto& [source, destination] : copies) {
    // A destination that is a source of this backup is never written: it is the show itself.
    bool isSource = false;
    // Each destination is checked against every source, not just its own pair's, so a destination
    // that matches any other source is also skipped.
    for (const auto& c : copies) isSource = isSource || sameFile(c.first, destination);
    // Missing sources are skipped without an error. The first failed copy stops the backup, and
    // earlier copies stay in place.
    if (isSource || !QFileInfo::exists(source)) continue;
    const PatchFileResult r = patch::copyOver(source, destination);
    if (!r.ok()) return r.error;
  }
  return {};
}

bool renumberCues(CueFile& file, int increment) {
  if (increment < 1) return false;
  // Read in one block and written whole through the file beside it, as the cue list's own edits
  // are: only the two numbers of each record change, every other byte stays.
  QByteArray records = readCueFileRecords(file);
  // A trailing partial record is not counted, but it stays in `records`.
  const qint64 count = records.size() / kCueRecordSize;
  // emplace keeps the first mapping when two records share an old number, so a loop target naming
  // that number goes to the first of them.
  std::map<int32_t, int32_t> renumbered;  // old number -> new number
  for (qint64 r = 0; r < count; ++r)
    renumbered.emplace(le::i32(records, int(r * kCueRecordSize) + cue_offset::Number),
                       int32_t((r + 1) * increment * 100));
  for (qint64 r = 0; r < count; ++r) {
    const int at = int(r * kCueRecordSize);
    le::put32(records, at + cue_offset::Number, uint32_t((r + 1) * increment * 100));
    const int32_t loopTarget = le::i32(records, at + cue_offset::LoopTarget);
    // A loop target of 0 stays 0, and a target that names no existing cue number is left as it
    // was.
    if (loopTarget != 0)
      if (auto it = renumbered.find(loopTarget); it != renumbered.end())
        le::put32(records, at + cue_offset::LoopTarget, uint32_t(it->second));
  }
  rewriteCueFile(file, records);
  return true;
}

PatchFileResult rewriteWarmUp(FixtureMapFile& mapFile, const QString& path, int warmUp, FixtureMap& map) {
  // The file is closed and reopened so the records are read as they now stand on disk. On success
  // it is left open.
  mapFile.close();
  if (!mapFile.open(path)) return PatchFileResult::fileError(patch::fileNotFound(path));
  FixtureMap::Table start{}, record1{};
  if (!mapFile.readTable(FixtureMapRecord::Start, start) ||
      !mapFile.readTable(FixtureMapRecord::WarmUp, record1))
    return PatchFileResult::fileError(path + ": the fixture map could not be read. " + mapFile.errorString());
  map.FixtureStart = start;
  map.WarmUpLevels.fill(0);
  // Index 0 is never touched; addresses run 1..kMaxChannels.
  for (int a = 1; a <= patch::kMaxChannels; ++a)
    if (start[size_t(a)] == 0) {
      map.WarmUpLevels[size_t(a)] = int16_t(warmUp);
      record1[size_t(a)] = int16_t(warmUp);
    }
  if (!mapFile.writeTable(FixtureMapRecord::WarmUp, record1))
    return PatchFileResult::fileError(path + ": the fixture map could not be written. " +
                                      mapFile.errorString());
  return PatchFileResult::success();
}

QStringList takeOverScrollers(const QString& mapPath, const QString& list, int maxChannels,
                              PatchFileResult& result) {
  QStringList refused;
  FixtureMapFile map;
  FixtureMap::Table start{};
  if (!map.open(mapPath) || !map.readTable(FixtureMapRecord::Start, start)) {
    result = PatchFileResult::fileError(patch::fileNotFound(mapPath));
    return refused;
  }
  for (int a = 1; a <= maxChannels && a <= patch::kMaxChannels; ++a)
    if (start[size_t(a)] == 2000) start[size_t(a)] = 0;
  for (const QString& entry : list.split(' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int a = entry.toInt(&ok);
    // An address outside the show, or one an installed fixture holds, is not a scroller's to take.
    if (!ok || a < 1 || a > maxChannels || a > patch::kMaxChannels || start[size_t(a)] != 0) {
      refused << entry;
      continue;
    }
    // A duplicate address in the list is refused the second time, because its entry is then 2000
    // rather than 0.
    start[size_t(a)] = 2000;
  }
  // The record is written even when every entry was refused, so the clearing above still takes
  // effect.
  result = map.writeTable(FixtureMapRecord::Start, start)
               ? PatchFileResult::success()
               : PatchFileResult::fileError(mapPath + ": the fixture map could not be written. " +
                                            map.errorString());
  return refused;
}
