/*
 * Restructures the open cue file by reading all records into memory, editing the byte array, and
 * replacing the file in one rename. insertCueRecords, deleteCueRecords and swapCueRecords each
 * compute the row mapping for the tables. Insert and delete also report whether a record carrying
 * a loop target changed place. Only rewriteCueFile touches the disk; the cue file is closed around
 * the rename and reopened afterwards.
 */
#include "console/engine/cue_file_restructure.h"

#include <algorithm>

#include "platform/atomic_file.h"

namespace {

// Reports whether any whole record from index `from` to the end has a non-zero loop target, since
// those are the records that shift.
bool anyLoopsBack(const QByteArray& records, qint64 from) {
  for (qint64 at = std::max<qint64>(from, 0) * kCueRecordSize; at + kCueRecordSize <= records.size();
       at += kCueRecordSize)
    if (le::i32(records, int(at) + cue_offset::LoopTarget) != 0) return true;
  return false;
}

}  // namespace

QString cueRestructureTempName(const QString& cueFileName) {
  return AtomicFileWriter::tempPathFor(cueFileName);
}

QByteArray readCueFileRecords(CueFile& file) {
  if (!file.isOpen()) throw CueFileError("The cue file \"" + file.path() + "\" is not open.");
  QByteArray records;
  if (!file.readRun(0, file.count(), records))
    throw CueFileError("Read error on cue file \"" + file.path() + "\". " + file.errorString());
  return records;
}

void rewriteCueFile(CueFile& file, const QByteArray& records) {
  const QString path = file.path();
  if (!file.isOpen() || !file.isWritable())
    throw CueFileError("The cue file \"" + path + "\" cannot be written.");
  // A partial record would shift every later record's offset, so a non-whole size is refused.
  if (records.size() % kCueRecordSize != 0) throw CueFileError("A cue record must be 1240 bytes.");
  requireCueFileRoom(records.size() / kCueRecordSize);

  AtomicFileWriter out(path);
  bool ok = out.open() && out.write(records);
  // The file is closed before the commit because the commit replaces it. On a failed commit it is
  // reopened on the old content before throwing.
  file.close();
  // The rename replaces the cue file in one step: either the old or the new content is there.
  ok = ok && out.commit();
  if (!ok) {
    file.reopen();
    throw CueFileError(out.errorString());
  }
  if (!file.reopen()) throw CueFileError("Cannot open the cue file \"" + path + "\" again.");
}

CueRestructureResult insertCueRecords(CueFile& file, qint64 index, const std::vector<CueRecord>& records) {
  // Refused by the size it would reach before anything is read or written.
  requireCueFileRoom(file.count() + qint64(records.size()));
  QByteArray all = readCueFileRecords(file);
  const qint64 n = all.size() / kCueRecordSize;
  // An index past the end appends: with 10 records, index 15 becomes 10.
  index = std::clamp<qint64>(index, 0, n);
  CueRestructureResult result;
  result.loopCueMoved = !records.empty() && anyLoopsBack(all, index);
  // The table rows are 1-based, hence index + 1.
  result.moved = CueRowMap::inserted(int(index) + 1, int(records.size()));
  QByteArray inserted;
  inserted.reserve(qsizetype(records.size()) * kCueRecordSize);
  for (const CueRecord& r : records) inserted += r.encode();
  all.insert(index * kCueRecordSize, inserted);
  rewriteCueFile(file, all);
  return result;
}

CueRestructureResult deleteCueRecords(CueFile& file, qint64 first, qint64 count) {
  QByteArray all = readCueFileRecords(file);
  const qint64 n = all.size() / kCueRecordSize;
  first = std::clamp<qint64>(first, 0, n);
  // With 10 records, first 8 and count 5 give last 10, so only 2 are deleted. A zero or negative
  // count returns an empty result without writing.
  const qint64 last = std::clamp<qint64>(first + std::max<qint64>(count, 0), first, n);
  CueRestructureResult result;
  if (last == first) return result;
  // Only records after the deleted range move up, so only those are checked for loop targets.
  result.loopCueMoved = anyLoopsBack(all, last);
  result.moved = CueRowMap::deleted(int(first) + 1, int(last - first));
  all.remove(first * kCueRecordSize, (last - first) * kCueRecordSize);
  rewriteCueFile(file, all);
  return result;
}

CueRestructureResult swapCueRecords(CueFile& file, qint64 a, qint64 b) {
  QByteArray all = readCueFileRecords(file);
  const qint64 n = all.size() / kCueRecordSize;
  CueRestructureResult result;
  // Equal or out-of-range indexes change nothing and write nothing.
  if (a == b || a < 0 || b < 0 || a >= n || b >= n) return result;
  char* at = all.data();
  // Exchanges the two records' bytes in place, so each keeps its own cue number.
  std::swap_ranges(at + a * kCueRecordSize, at + (a + 1) * kCueRecordSize, at + b * kCueRecordSize);
  rewriteCueFile(file, all);
  result.moved = CueRowMap::swapped(int(a) + 1, int(b) + 1);
  return result;
}
