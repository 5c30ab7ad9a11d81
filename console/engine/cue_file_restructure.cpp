#include "console/engine/cue_file_restructure.h"

#include <algorithm>

#include "console/engine/cue_table_edits.h"
#include "platform/atomic_file.h"

namespace {

// Records are read and written in runs of this many (about 1.2 MB) where they pass through the
// program.
constexpr qint64 kRecordsPerRun = 1024;

// Whether a record from `from` on (0-based) loops back to a cue number.
bool anyLoopsBack(CueFile& file, qint64 from, const CueTables* tables) {
  if (tables && tables->CueCount == file.count()) {
    const auto& targets = tables->CueTable[CueColumn::LoopTarget];
    for (size_t r = size_t(std::max<qint64>(from, 0)) + 1;
         r < targets.size() && r <= size_t(tables->CueCount); ++r)
      if (targets[r] != 0) return true;
    return false;
  }
  QByteArray run;
  const qint64 n = file.count();
  for (qint64 first = std::max<qint64>(from, 0); first < n; first += kRecordsPerRun) {
    const qint64 count = std::min(kRecordsPerRun, n - first);
    if (!file.readRun(first, count, run))
      throw CueFileError("Read error on cue file \"" + file.path() + "\". " + file.errorString());
    for (qint64 i = 0; i < count; ++i)
      if (le::i32(run, int(i * kCueRecordSize) + cue_offset::LoopTarget) != 0) return true;
  }
  return false;
}

// The new content of the cue file, put together from runs of the old file and records in memory,
// and then put in place of the old file.
class CueFileRewrite {
 public:
  explicit CueFileRewrite(CueFile& file) : file_(file), out_(file.path()) {
    if (!file.isOpen() || !file.isWritable())
      throw CueFileError("The cue file \"" + file.path() + "\" cannot be written.");
    ok_ = out_.open();
  }
  // Records first..first+count-1 of the old file, copied by the system.
  void copy(qint64 first, qint64 count) {
    if (count > 0) ok_ = ok_ && file_.copyRunTo(out_, first, count);
    records_ += ok_ ? count : 0;
  }
  void write(const QByteArray& records) {
    ok_ = ok_ && out_.write(records);
    records_ += records.size() / kCueRecordSize;
  }
  // The rename replaces the cue file in one step: either the old or the new content is there.
  void commit() {
    requireCueFileRoom(records_);
    const QString path = file_.path();
    file_.close();
    if (!(ok_ && out_.commit())) {
      file_.reopen();
      throw CueFileError(out_.errorString().isEmpty() ? "Cannot write the cue file \"" + path + "\"."
                                                      : out_.errorString());
    }
    if (!file_.reopen()) throw CueFileError("Cannot open the cue file \"" + path + "\" again.");
  }

 private:
  CueFile& file_;
  AtomicFileWriter out_;
  bool ok_ = false;
  qint64 records_ = 0;
};

}  // namespace

QString cueRestructureTempName(const QString& cueFileName) {
  return AtomicFileWriter::tempPathFor(cueFileName);
}

CueRestructureResult insertCueRecords(CueFile& file, qint64 index, const std::vector<CueRecord>& records,
                                      const CueTables* tables) {
  // Refused by the size it would reach before anything is read or written.
  requireCueFileRoom(file.count() + qint64(records.size()));
  const qint64 n = file.count();
  index = std::clamp<qint64>(index, 0, n);
  CueRestructureResult result;
  result.loopCueMoved = !records.empty() && anyLoopsBack(file, index, tables);
  QByteArray inserted(qsizetype(records.size()) * kCueRecordSize, Qt::Uninitialized);
  for (size_t i = 0; i < records.size(); ++i) records[i].encodeTo(inserted.data() + i * kCueRecordSize);
  CueFileRewrite rewrite(file);
  rewrite.copy(0, index);
  rewrite.write(inserted);
  rewrite.copy(index, n - index);
  rewrite.commit();
  result.change.moved = CueRowMap::inserted(int(index) + 1, int(records.size()));
  for (size_t i = 0; i < records.size(); ++i)
    result.change.written.push_back({int(index + qint64(i)) + 1, records[i]});
  return result;
}

CueRestructureResult deleteCueRecords(CueFile& file, qint64 first, qint64 count, const CueTables* tables) {
  const qint64 n = file.count();
  first = std::clamp<qint64>(first, 0, n);
  const qint64 last = std::clamp<qint64>(first + std::max<qint64>(count, 0), first, n);
  CueRestructureResult result;
  if (last == first) return result;
  result.loopCueMoved = anyLoopsBack(file, last, tables);
  CueFileRewrite rewrite(file);
  rewrite.copy(0, first);
  rewrite.copy(last, n - last);
  rewrite.commit();
  result.change.moved = CueRowMap::deleted(int(first) + 1, int(last - first));
  return result;
}

CueRestructureResult swapCueRecords(CueFile& file, qint64 a, qint64 b) {
  const qint64 n = file.count();
  CueRestructureResult result;
  if (a == b || a < 0 || b < 0 || a >= n || b >= n) return result;
  if (a > b) std::swap(a, b);
  CueFileRewrite rewrite(file);
  rewrite.copy(0, a);
  rewrite.copy(b, 1);
  rewrite.copy(a + 1, b - a - 1);
  rewrite.copy(a, 1);
  rewrite.copy(b + 1, n - b - 1);
  rewrite.commit();
  result.change.moved = CueRowMap::swapped(int(a) + 1, int(b) + 1);
  return result;
}

bool renumberCues(CueFile& file, int increment) {
  if (increment < 1) return false;
  if (!file.isOpen()) throw CueFileError("The cue file \"" + file.path() + "\" is not open.");
  const qint64 n = file.count();
  // Every old number first, so that a loop target may name a cue further down.
  CueRenumbering renumbering(increment);
  QByteArray run;
  auto readRun = [&](qint64 first, qint64 count) {
    if (!file.readRun(first, count, run))
      throw CueFileError("Read error on cue file \"" + file.path() + "\". " + file.errorString());
  };
  for (qint64 first = 0; first < n; first += kRecordsPerRun) {
    const qint64 count = std::min(kRecordsPerRun, n - first);
    readRun(first, count);
    for (qint64 i = 0; i < count; ++i)
      renumbering.add(int(first + i) + 1, le::i32(run, int(i * kCueRecordSize) + cue_offset::Number));
  }
  // Only the two numbers of each record change, every other byte stays.
  CueFileRewrite rewrite(file);
  for (qint64 first = 0; first < n; first += kRecordsPerRun) {
    const qint64 count = std::min(kRecordsPerRun, n - first);
    readRun(first, count);
    for (qint64 i = 0; i < count; ++i) {
      const int at = int(i * kCueRecordSize);
      le::put32(run, at + cue_offset::Number, uint32_t(renumbering.number(int(first + i) + 1)));
      le::put32(run, at + cue_offset::LoopTarget,
                uint32_t(renumbering.loopTarget(le::i32(run, at + cue_offset::LoopTarget))));
    }
    rewrite.write(run);
  }
  rewrite.commit();
  return true;
}
