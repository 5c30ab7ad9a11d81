/*
 * Reads a loop cue file into per-step tables and works out what loading such a file sets besides
 * those tables. A loop list beside each cue file maps decimal keys to loop file paths.
 * readLoopFileSteps checks the file and reads every record into one table row per step, leaving
 * row 0 empty. ReadloopCues builds on it: it picks the levels the first step fades from, the
 * channels above warm-up in the last step, and the loop position. It replaces the caller's tables
 * only after the whole file was read.
 */
#include "console/engine/cue_loop_file.h"

#include <QFileInfo>

#include "console/engine/cue_file.h"
#include "platform/file_limits.h"
#include "platform/ini_file.h"

QString loopFileListName(const QString& cueFileName) { return changeFileExt(cueFileName, ".loop"); }

QString LookupFile(const QString& cueFileName, int loopFileIndex) {
  const QString list = loopFileListName(cueFileName);
  // A missing list returns empty before any ini load; the key is the index in decimal, e.g. index
  // 3 reads key "3" of [Files].
  if (!QFileInfo(list).isFile()) return QString();
  IniFile ini;
  if (!ini.load(list)) return QString();
  return ini.readString("Files", QString::number(loopFileIndex), QString());
}

namespace {

QByteArray levelsBefore(const LoopReadInput& in) {
  // With CurrentCue 5 this is row 4's level string when that row exists; for CurrentCue 1 (above
  // 0), a row beyond the tables or no tables, the current output buffer is used instead, so row 0
  // is never read.
  const int above = in.CurrentCue - 1;
  if (in.Cues && above >= 1 && above <= in.Cues->CueCount &&
      size_t(above) < in.Cues->CueTexts[CueTextColumn::Levels].size())
    return in.Cues->CueTexts[CueTextColumn::Levels][above];
  return QByteArray(reinterpret_cast<const char*>(in.CurrentOutput.data()),
                    qsizetype(in.CurrentOutput.size()));
}

}  // namespace

bool loopCueFileUnusable(const QString& path) {
  // A nonzero result of sizeOverLimit means over the limit; the empty check comes first, so no
  // file info is taken of an empty path.
  return path.isEmpty() || !QFileInfo(path).isFile() || sizeOverLimit(path, file_limit::kCueFile) > 0;
}

std::optional<LoopFileSteps> readLoopFileSteps(const QString& path, int stepsPerSecond, Operator& op) {
  // Every failure shows the same box and gives no result, so steps read before a failing record
  // are dropped.
  const auto problem = [&path, &op]() {
    op.tell("Cue File problem", "Cannot read the cue's file:\n\r" + path, DialogIcon::Error);
    return std::optional<LoopFileSteps>();
  };
  RecordFile file(kCueRecordSize);
  if (loopCueFileUnusable(path) || !file.open(path)) return problem();
  const int steps = int(file.count());
  LoopFileSteps read;
  read.records.reserve(size_t(steps));
  // Sized steps + 1 so step s sits at index s and index 0 stays empty, e.g. 3 records give 4
  // entries per column.
  read.tables.LoopLevels.assign(size_t(steps) + 1, QByteArray());
  for (auto& column : read.tables.LoopTable) column.assign(size_t(steps) + 1, 0);
  QByteArray bytes;
  for (int s = 1; s <= steps; ++s) {
    // File records are numbered from 0, so step s is record s - 1.
    if (!file.read(s - 1, bytes)) return problem();
    const CueRecord& c = read.records.emplace_back(CueRecord::decode(bytes));
    read.tables.LoopLevels[size_t(s)] = c.levels;
    auto& T = read.tables.LoopTable;
    T[LoopColumn::Number][size_t(s)] = c.cueNumber;
    T[LoopColumn::FadeUpTicks][size_t(s)] = fadeTicks(c.fadeUpTime, stepsPerSecond);
    T[LoopColumn::FadeDownTicks][size_t(s)] = fadeTicks(c.fadeDownTime, stepsPerSecond);
    T[LoopColumn::UpDelayTicks][size_t(s)] = fadeTicks(c.upDelay, stepsPerSecond);
    T[LoopColumn::DownDelayTicks][size_t(s)] = fadeTicks(c.downDelay, stepsPerSecond);
    T[LoopColumn::Step][size_t(s)] = 1;
    T[LoopColumn::AdvanceAfter][size_t(s)] = c.advanceAfter;
    T[LoopColumn::TimingMode][size_t(s)] = c.timingMode;
    T[LoopColumn::LoopTarget][size_t(s)] = c.loopTarget;
    T[LoopColumn::LoopCount][size_t(s)] = c.loopCount;
  }
  file.close();
  return read;
}

std::optional<LoopFileLoad> ReadloopCues(const QString& path, LoopTables& loops, const LoopReadInput& input,
                                         Operator& op) {
  std::optional<LoopFileSteps> read = readLoopFileSteps(path, input.StepsPerSecond, op);
  if (!read) return std::nullopt;
  LoopFileLoad load;
  load.CueLevels = levelsBefore(input);
  const int maxChannels = qMax(input.MaxChannels, 0);
  load.SubFlags.assign(size_t(maxChannels) + 1, false);
  bool loopExists = false;
  // Each record overwrites the flags, so they end as the last record's; the loop position ends as
  // the count of the last record with a loop target.
  for (const CueRecord& c : read->records) {
    for (int ch = 1; ch <= maxChannels && ch <= kCueLevelCount; ++ch) {
      // Only the warm-up level's low byte is compared; without a WarmUpLevel function any nonzero
      // level counts.
      const int warm = input.WarmUpLevel ? (input.WarmUpLevel(ch) & 0xFF) : 0;
      load.SubFlags[size_t(ch)] = uint8_t(c.levels[ch - 1]) > warm;  // so the last step's flags stay
    }
    if (c.loopTarget > 0) {
      load.LoopPosition = c.loopCount;
      loopExists = true;
    }
  }
  // A loop-back step with count 0 would read as no loop, so it becomes 999999; a count of 3 stays
  // 3.
  if (loopExists && load.LoopPosition == 0) load.LoopPosition = 999999;
  // Moved only on success, so failing reads leave the caller's tables as they were.
  loops = std::move(read->tables);
  return load;
}
