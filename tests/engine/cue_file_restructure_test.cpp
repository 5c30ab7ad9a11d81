/*
 * Tests the edits that restructure a whole cue file: inserting, deleting and swapping records, and
 * renumbering cues. The tests check that the file named by cueRestructureTempName is gone after
 * each edit. They also check that an edit which cannot create that file throws and leaves the cue
 * file and its open CueFile usable, and that no edit grows the file past kMaxCueRecords.
 * RecordByRecord replays the same edits one record at a time through RecordFile, and the main
 * comparison test demands byte-identical files from both.
 */
#include "console/engine/cue_file_restructure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "console/engine/cue_file.h"
#include "console/engine/show_files.h"
#include "platform/file_limits.h"
#include "tests/engine/cue_test_util.h"

namespace {

using namespace cue_test;

// Writes the given cues to show.lcue in its own temporary folder and opens it; the open is checked
// with EXPECT rather than asserted.
struct Show {
  QTemporaryDir dir;
  QString path;
  CueFile file;
  explicit Show(const std::vector<CueRecord>& cues) {
    path = dir.filePath("show.lcue");
    writeCueFile(path, cues);
    EXPECT_TRUE(file.open(path));
  }
};

std::vector<CueRecord> fiveCues() {
  std::vector<CueRecord> cues;
  // Cue i is numbered i × 100, described "cue i", and given i × 10 as levelCue's third argument,
  // so every record differs.
  for (int i = 1; i <= 5; ++i) cues.push_back(levelCue(i * 100, "cue " + QString::number(i), i * 10));
  return cues;
}

TEST(CueFileRestructure, InsertKeepsEveryOtherRecordByteForByte) {
  std::vector<CueRecord> cues = fiveCues();
  QByteArray noisy = cues[3].encode();
  noisy[1230] = char(0x77);  // an unused byte the codec keeps
  cues[3] = CueRecord::decode(noisy);
  Show show(cues);
  const QByteArray before = readBytes(show.path);

  // Two records go in at index 2. The first two records stay as they were, and the old records
  // from index 2 on reappear byte for byte from index 4.
  insertCueRecords(show.file, 2, {levelCue(250, "new a"), levelCue(260, "new b")});

  const QByteArray after = readBytes(show.path);
  ASSERT_EQ(after.size(), 7 * kCueRecordSize);
  EXPECT_EQ(after.left(2 * kCueRecordSize), before.left(2 * kCueRecordSize));
  EXPECT_EQ(after.mid(4 * kCueRecordSize), before.mid(2 * kCueRecordSize));
  EXPECT_EQ(numbersIn(show.path), (std::vector<int>{100, 200, 250, 260, 300, 400, 500}));
  EXPECT_TRUE(show.file.isOpen());
  EXPECT_EQ(show.file.count(), 7);
  EXPECT_FALSE(QFile::exists(cueRestructureTempName(show.path)));
}

// Indexes are zero-based. A delete range running past the end stops at the last record, and
// deleting all five empties the file. A swap with an index past the end changes nothing.
TEST(CueFileRestructure, DeleteAndSwap) {
  struct Case {
    const char* what;
    std::function<void(CueFile&)> change;
    std::vector<int> numbers;
  } cases[] = {
      {"second-to-last of five", [](CueFile& f) { deleteCueRecords(f, 3, 1); }, {100, 200, 300, 500}},
      {"last", [](CueFile& f) { deleteCueRecords(f, 4, 1); }, {100, 200, 300, 400}},
      {"range 3..5", [](CueFile& f) { deleteCueRecords(f, 2, 3); }, {100, 200}},
      {"range past the end", [](CueFile& f) { deleteCueRecords(f, 3, 10); }, {100, 200, 300}},
      {"everything", [](CueFile& f) { deleteCueRecords(f, 0, 5); }, {}},
      {"swap first two", [](CueFile& f) { swapCueRecords(f, 0, 1); }, {200, 100, 300, 400, 500}},
      {"swap out of range changes nothing",
       [](CueFile& f) { swapCueRecords(f, 4, 5); },
       {100, 200, 300, 400, 500}},
  };
  for (const Case& c : cases) {
    Show show(fiveCues());
    c.change(show.file);
    EXPECT_EQ(numbersIn(show.path), c.numbers) << c.what;
    EXPECT_EQ(show.file.count(), qint64(c.numbers.size())) << c.what;
  }
  Show show(fiveCues());
  deleteCueRecords(show.file, 3, 1);
  // Deleting index 3 moves the last record down into its place byte for byte.
  EXPECT_EQ(recordIn(show.path, 3).encode(), fiveCues()[4].encode()) << "the last record intact";
}

// Row 4 (index 3) loops back to cue 300. Deleting index 1 or inserting at index 3 shifts that
// record, and loopCueMoved is set. Deleting index 4 or inserting at index 4 changes only records
// after it, and the flag stays clear.
TEST(CueFileRestructure, ReportsMovedLoopCues) {
  std::vector<CueRecord> cues = fiveCues();
  cues[3].loopTarget = 300;  // row 4 loops back to cue 3
  {
    Show show(cues);
    EXPECT_TRUE(deleteCueRecords(show.file, 1, 1).loopCueMoved);
  }
  {
    Show show(cues);
    EXPECT_FALSE(deleteCueRecords(show.file, 4, 1).loopCueMoved) << "only records after the deleted one move";
  }
  {
    Show show(cues);
    EXPECT_TRUE(insertCueRecords(show.file, 3, {cue(350, "x")}).loopCueMoved);
  }
  {
    Show show(cues);
    EXPECT_FALSE(insertCueRecords(show.file, 4, {cue(450, "x")}).loopCueMoved);
  }
}

TEST(CueFileRestructure, AFailingRewriteLeavesTheFileIntact) {
  Show show(fiveCues());
  const QByteArray before = readBytes(show.path);
  // The new file cannot be created where it would be written.
  ASSERT_TRUE(QDir().mkdir(cueRestructureTempName(show.path)));
  // All three edits throw CueFileError; afterwards the file keeps its bytes, and the CueFile stays
  // open with its last record still readable.
  EXPECT_THROW(insertCueRecords(show.file, 1, {cue(150, "x")}), CueFileError);
  EXPECT_THROW(deleteCueRecords(show.file, 1, 2), CueFileError);
  EXPECT_THROW(swapCueRecords(show.file, 0, 1), CueFileError);
  EXPECT_EQ(readBytes(show.path), before);
  EXPECT_TRUE(show.file.isOpen()) << "the cue file stays usable";
  EXPECT_EQ(show.file.readRecord(4).cueNumber, 500);
}

// A CueFile opened without write permission is refused before anything changes. The test is
// skipped when the permission does not stop this user.
TEST(CueFileRestructure, RefusesAFileOpenedReadOnly) {
  Show show(fiveCues());
  show.file.close();
  QFile::setPermissions(show.path, QFileDevice::ReadOwner);
  CueFile readOnly;
  ASSERT_TRUE(readOnly.open(show.path));
  if (readOnly.isWritable()) GTEST_SKIP() << "permissions do not apply to this user";
  const QByteArray before = readBytes(show.path);
  EXPECT_THROW(deleteCueRecords(readOnly, 0, 1), CueFileError);
  EXPECT_EQ(readBytes(show.path), before);
}

// ---- The same bytes as moving the records one at a time ----------------------------------------

// The cue list's edits as they were first made: every record moved on its own, one read and one
// write each, in the file itself (Record, Delete, Paste: records moved one place from the last down
// or from the first up, the file truncated after a delete), and a renumber record by record.
struct RecordByRecord {
  RecordFile f{kCueRecordSize};
  explicit RecordByRecord(const QString& path) { EXPECT_TRUE(f.open(path)); }
  // Reads record i through RecordFile; a failed read is reported by EXPECT but still returns
  // whatever `r` holds.
  QByteArray at(qint64 i) {
    QByteArray r;
    EXPECT_TRUE(f.read(i, r));
    return r;
  }
  // A range goes in from its last record: each time the records from `index` on move one place.
  void insert(qint64 index, const std::vector<CueRecord>& records) {
    // The range goes in last record first, each pass pushing the records from `index` on one place
    // up, so the range ends up in its own order. The shift copies from the last record backwards
    // so none is overwritten before it has moved. With `index` equal to the count, nothing shifts
    // and the record is appended.
    for (qint64 j = qint64(records.size()) - 1; j >= 0; --j) {
      for (qint64 i = f.count() - 1; i >= index; --i) EXPECT_TRUE(f.write(i + 1, at(i)));
      EXPECT_TRUE(f.write(index, records[size_t(j)].encode()));
    }
  }
  void remove(qint64 first, qint64 count) {
    const qint64 n = f.count();
    // Each record after the range moves `count` places toward the start, and then the file is cut
    // by `count` records.
    for (qint64 i = first + count; i < n; ++i) EXPECT_TRUE(f.write(i - count, at(i)));
    EXPECT_TRUE(f.truncate(n - count));
  }
  void swap(qint64 a, qint64 b) {
    const QByteArray x = at(a), y = at(b);
    EXPECT_TRUE(f.write(a, y));
    EXPECT_TRUE(f.write(b, x));
  }
  // The first pass maps each old number to its new one, (row + 1) × increment × 100, so increment
  // 5 gives 500, 1000, 1500 and so on; emplace keeps the first row of a duplicated number. The
  // second pass writes each record with its new number. A non-zero loop target found in the map
  // takes that target's new number; others are kept.
  void renumber(int increment) {
    const qint64 n = f.count();
    std::map<int32_t, int32_t> renumbered;
    for (qint64 r = 0; r < n; ++r)
      renumbered.emplace(CueRecord::decode(at(r)).cueNumber, int32_t((r + 1) * increment * 100));
    for (qint64 r = 0; r < n; ++r) {
      CueRecord c = CueRecord::decode(at(r));
      c.cueNumber = int32_t((r + 1) * increment * 100);
      if (auto it = renumbered.find(c.loopTarget); c.loopTarget != 0 && it != renumbered.end())
        c.loopTarget = it->second;
      EXPECT_TRUE(f.write(r, c.encode()));
    }
  }
};

// Cues whose unused and padding bytes are not zero, as files written by other versions may be.
std::vector<CueRecord> noisyCues(int n) {
  std::vector<CueRecord> cues;
  for (int i = 1; i <= n; ++i) {
    // Every seventh cue also gets 300 as levelCue's fourth argument, so some records carry a loop
    // target through the edits.
    QByteArray bytes = levelCue(i * 100, "cue " + QString::number(i), i % 256, i % 7 == 0 ? 300 : 0).encode();
    // Every 97th byte, from 60 past the format mark to the end, gets a value that varies with i
    // and the offset, and byte 1230 gets i. Any byte an edit moved or lost would therefore show.
    for (int at = cue_offset::FormatMark + 60; at < kCueRecordSize; at += 97) bytes[at] = char(i * 31 + at);
    bytes[1230] = char(i);
    cues.push_back(CueRecord::decode(bytes));
  }
  return cues;
}

// Each case runs the block edit on one copy of forty noisy cues and the record-by-record edit on
// another, then demands equal files and no temporary file left. Inserting at 40 equals the record
// count, so it appends.
TEST(CueFileRestructure, EachEditGivesTheBytesThatMovingRecordByRecordGave) {
  const std::vector<CueRecord> pastedRange = {levelCue(200, "copy a", 9), levelCue(300, "copy b", 8, 200)};
  CueRecord pasted = noisyCues(9)[8];
  pasted.cueNumber = 1100;
  struct Case {
    const char* what;
    std::function<void(CueFile&)> block;
    std::function<void(RecordByRecord&)> recordByRecord;
  } cases[] = {
      {"insert before the first", [](CueFile& f) { insertCueRecords(f, 0, {levelCue(50, "new")}); },
       [](RecordByRecord& r) { r.insert(0, {levelCue(50, "new")}); }},
      {"insert in the middle", [](CueFile& f) { insertCueRecords(f, 4, {levelCue(450, "new")}); },
       [](RecordByRecord& r) { r.insert(4, {levelCue(450, "new")}); }},
      {"add after the last", [](CueFile& f) { insertCueRecords(f, 40, {levelCue(4100, "new")}); },
       [](RecordByRecord& r) { r.insert(40, {levelCue(4100, "new")}); }},
      {"delete one", [](CueFile& f) { deleteCueRecords(f, 6, 1); },
       [](RecordByRecord& r) { r.remove(6, 1); }},
      {"delete the last", [](CueFile& f) { deleteCueRecords(f, 39, 1); },
       [](RecordByRecord& r) { r.remove(39, 1); }},
      {"delete a range", [](CueFile& f) { deleteCueRecords(f, 10, 24); },
       [](RecordByRecord& r) { r.remove(10, 24); }},
      {"cut (the cut cue is deleted)", [](CueFile& f) { deleteCueRecords(f, 0, 1); },
       [](RecordByRecord& r) { r.remove(0, 1); }},
      {"paste one after row 10", [&](CueFile& f) { insertCueRecords(f, 10, {pasted}); },
       [&](RecordByRecord& r) { r.insert(10, {pasted}); }},
      {"paste a range after row 3", [&](CueFile& f) { insertCueRecords(f, 3, pastedRange); },
       [&](RecordByRecord& r) { r.insert(3, pastedRange); }},
      {"move a cue up", [](CueFile& f) { swapCueRecords(f, 7, 6); }, [](RecordByRecord& r) { r.swap(7, 6); }},
      {"renumber by 1", [](CueFile& f) { renumberCues(f, 1); }, [](RecordByRecord& r) { r.renumber(1); }},
      {"renumber by 5", [](CueFile& f) { renumberCues(f, 5); }, [](RecordByRecord& r) { r.renumber(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CueRecord> cues = noisyCues(40);
    cues[12].cueNumber = 1500;  // out of order, as shows can be
    Show block(cues);
    Show reference(cues);
    c.block(block.file);
    {
      // RecordByRecord lives only in this block, so its RecordFile is destroyed before the
      // reference bytes are read.
      RecordByRecord r(reference.path);
      c.recordByRecord(r);
    }
    const QByteArray expected = readBytes(reference.path);
    // Rules out a case that leaves the file unchanged, which would make the comparison pass
    // without proving anything.
    ASSERT_NE(expected, bytesOf(cues)) << "the edit changes the file";
    EXPECT_EQ(readBytes(block.path), expected);
    EXPECT_FALSE(QFile::exists(cueRestructureTempName(block.path)));
  }
}

// ---- The size limit -------------------------------------------------------------------------------

// A cue file of `records` records without content (its size is what matters here).
void makeFileOf(const QString& path, qint64 records) {
  // Resizing creates a zero-filled file of exactly records × kCueRecordSize bytes.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_TRUE(f.resize(records * kCueRecordSize));
}

TEST(CueFileRestructure, NoEditMakesTheFileLargerThanTheConsoleReads) {
  // kMaxCueRecords is the most whole records within file_limit::kCueFile; one more would exceed
  // it.
  ASSERT_EQ(kMaxCueRecords, 54120);
  ASSERT_LE(kMaxCueRecords * kCueRecordSize, file_limit::kCueFile);
  ASSERT_GT((kMaxCueRecords + 1) * kCueRecordSize, file_limit::kCueFile);
  QTemporaryDir dir;
  const QString path = dir.filePath("show.lcue");
  struct Case {
    const char* what;
    qint64 records;  // in the file before
    std::function<void(CueFile&)> edit;
  } cases[] = {
      {"insert at the limit", kMaxCueRecords, [](CueFile& f) { insertCueRecords(f, 3, {cue(350, "x")}); }},
      {"append at the limit", kMaxCueRecords, [](CueFile& f) { f.writeRecord(f.count(), cue(1, "x")); }},
      {"a range that does not fit", kMaxCueRecords - 1,
       [](CueFile& f) {
         insertCueRecords(f, 0, {cue(1, "a"), cue(2, "b")});
       }},
  };
  // Inserting or appending into a full file, and a two-record insert with one place free, are all
  // refused with CueFileFull carrying cueFileFullText(). Nothing is written, no temporary file is
  // left and the file stays open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeFileOf(path, c.records);
    CueFile file;
    ASSERT_TRUE(file.open(path));
    try {
      c.edit(file);
      ADD_FAILURE() << "not refused";
    } catch (const CueFileFull& e) {
      EXPECT_EQ(QString::fromStdString(e.what()), cueFileFullText());
    }
    EXPECT_EQ(QFileInfo(path).size(), c.records * kCueRecordSize) << "nothing was written";
    EXPECT_FALSE(QFile::exists(cueRestructureTempName(path)));
    EXPECT_TRUE(file.isOpen());
  }
  // Up to the limit itself the file grows.
  makeFileOf(path, kMaxCueRecords - 1);
  CueFile file;
  ASSERT_TRUE(file.open(path));
  insertCueRecords(file, 0, {cue(1, "last one")});
  EXPECT_EQ(QFileInfo(path).size(), kMaxCueRecords * kCueRecordSize);
  EXPECT_EQ(sizeOverLimit(path, file_limit::kCueFile), 0);
  EXPECT_EQ(cueFileFullText(),
            "The cue list holds 54,120 cues, as many as a cue file can (64.0 MB). A larger file could not be "
            "opened again, so nothing was written.");
}

}  // namespace
