/*
 * Checks RecordFile, a file of fixed-size records addressed by index. The tests cover opening and
 * creating, counting, reading and writing single records and runs, truncating, and copying runs
 * into an AtomicFileWriter. The rules checked are that writes land only on an existing index or
 * just past the end, only whole records are accepted, and trailing partial bytes are ignored. The
 * little-endian field helpers and the Windows-1252 short strings are checked alongside.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/atomic_file.h"

namespace {

// The default size of 8 matches the RecordFile(8) used below.
QByteArray record(char fill, int size = 8) { return QByteArray(size, fill); }

TEST(RecordFileTest, CountsReadsWritesAndTruncatesWholeRecords) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.bin");
  RecordFile f(8);
  // open fails on a missing file, so create must come first.
  EXPECT_FALSE(f.open(path));  // open never creates
  ASSERT_TRUE(f.create(path));
  EXPECT_EQ(f.count(), 0);
  EXPECT_TRUE(f.write(0, record('a')));
  EXPECT_TRUE(f.write(1, record('b')));
  // With records 0 and 1 present, index 2 is the only place to append. Index 3 would leave a gap.
  EXPECT_FALSE(f.write(3, record('d')));     // no gaps
  // Seven bytes are not a whole record of eight, so the write is refused.
  EXPECT_FALSE(f.write(2, record('c', 7)));  // only whole records
  EXPECT_TRUE(f.write(0, record('A')));      // overwrite
  EXPECT_EQ(f.count(), 2);
  QByteArray r;
  ASSERT_TRUE(f.read(1, r));
  EXPECT_EQ(r, record('b'));
  // Reads outside 0..count-1 fail, whether at index 2 (the count) or at -1.
  EXPECT_FALSE(f.read(2, r));
  EXPECT_FALSE(f.read(-1, r));
  // Truncating to 1 keeps only record 0.
  EXPECT_TRUE(f.truncate(1));
  EXPECT_EQ(f.count(), 1);
  f.close();

  // A trailing partial record is neither counted nor read.
  QFile raw(path);
  ASSERT_TRUE(raw.open(QIODevice::Append));
  // Appending 3 bytes makes the file 11 bytes long, and 11 / 8 still counts as 1 record.
  raw.write("xyz");
  raw.close();
  ASSERT_TRUE(f.open(path));
  EXPECT_EQ(f.count(), 1);
  ASSERT_TRUE(f.read(0, r));
  EXPECT_EQ(r, record('A'));
  // Record 1 would need bytes 8 to 15, but only 3 of them exist.
  EXPECT_FALSE(f.read(1, r));
}

TEST(RecordFileTest, WritesRunsOfWholeRecordsInOneGo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.bin");
  RecordFile f(4);
  ASSERT_TRUE(f.create(path));
  // The 12 bytes are split into 3 records of 4 bytes each.
  EXPECT_TRUE(f.writeRun(0, "aaaabbbbcccc"));
  EXPECT_EQ(f.count(), 3);
  // The run starts at index 2, overwrites that record, and appends index 3, bringing the count to
  // 4.
  EXPECT_TRUE(f.writeRun(2, "CCCCdddd"));  // over the last and on at the end
  EXPECT_FALSE(f.writeRun(5, "ffff")) << "no gaps";
  EXPECT_FALSE(f.writeRun(0, "aaaab")) << "only whole records";
  // An empty run is refused.
  EXPECT_FALSE(f.writeRun(0, "")) << "no records";
  EXPECT_EQ(f.count(), 4);
  QByteArray all;
  ASSERT_TRUE(f.readRun(0, 4, all));
  EXPECT_EQ(all, "aaaabbbbCCCCdddd");
  // recordsRead counts records read through readRun: one run of 4 records gives 4.
  EXPECT_EQ(f.recordsRead(), 4);
}

// Records copied from one file into a new one pass through the system alone: none is read into the
// program. Where the copy falls back to writes (a simulated disk), those writes' faults apply.
TEST(RecordFileTest, CopiesRunsIntoANewFileWithoutReadingThem) {
  QTemporaryDir dir;
  RecordFile f(4);
  ASSERT_TRUE(f.create(dir.filePath("r.bin")));
  ASSERT_TRUE(f.writeRun(0, "aaaabbbbccccdddd"));
  const QString copy = dir.filePath("copy.bin");
  AtomicFileWriter out(copy);
  ASSERT_TRUE(out.open());
  // Copies records 2 and 3, "ccccdddd", to the writer's current end.
  EXPECT_TRUE(f.copyRunTo(out, 2, 2));
  EXPECT_TRUE(out.write(QByteArray("xxxx")));
  // Output follows the order of the calls, not the record indices: cccc dddd, then xxxx, then
  // aaaa.
  EXPECT_TRUE(f.copyRunTo(out, 0, 1));
  // Index 3 plus 2 records would need index 4, but only 4 records (0 to 3) exist.
  EXPECT_FALSE(f.copyRunTo(out, 3, 2)) << "past the end";
  ASSERT_TRUE(out.commit());
  QFile written(copy);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "ccccddddxxxxaaaa");
  // The copies did not add to recordsRead, so no record went through the program's reads.
  EXPECT_EQ(f.recordsRead(), 0);

  // Each write through this hook fails with ENOSPC. The second member is left empty.
  setAtomicFileFaults({[](int, const char*, unsigned long) -> long {
                         errno = ENOSPC;
                         return -1;
                       },
                       {}});
  AtomicFileWriter full(dir.filePath("full.bin"));
  ASSERT_TRUE(full.open());
  EXPECT_FALSE(f.copyRunTo(full, 0, 4));
  // Once the copy has failed, commit also fails, and the error string carries the system's text
  // for ENOSPC.
  EXPECT_FALSE(full.commit());
  EXPECT_TRUE(full.errorString().contains("No space left on device")) << full.errorString().toStdString();
  // The faults are cleared so later writes go through normally.
  setAtomicFileFaults({});
  // A failed commit leaves no file at the target path.
  EXPECT_FALSE(QFile::exists(dir.filePath("full.bin")));
}

TEST(RecordFileTest, LittleEndianFields) {
  QByteArray b(8, '\0');
  le::put32(b, 0, 0x12345678);
  le::put16(b, 4, 0xFFFE);
  // Little-endian order stores the lowest byte first: 0x12345678 is written as 78 56 34 12.
  EXPECT_EQ(b.left(6), QByteArray("\x78\x56\x34\x12\xFE\xFF", 6));
  EXPECT_EQ(le::u32(b, 0), 0x12345678u);
  // i16 reads 0xFFFE as a signed value, which is -2.
  EXPECT_EQ(le::i16(b, 4), -2);
  le::put32(b, 0, uint32_t(-5));
  // A value of -5 stored through uint32_t reads back as -5 through i32.
  EXPECT_EQ(le::i32(b, 0), -5);
}

TEST(RecordFileTest, ShortStringsKeepUnusedBytesAndUseWindows1252) {
  QByteArray r(10, 'z');
  writeShortString(r, 1, 5,
                   QString::fromUtf8("\xE2\x82\xAC"
                                     "ab"));  // euro sign
  // At offset 1, byte 0 keeps its 'z' and byte 1 holds the length 3. Each character takes one
  // byte, and the rest of the capacity stays 'z'.
  EXPECT_EQ(r, QByteArray("z\x03\x80"
                          "abzzzzz",
                          10));
  EXPECT_EQ(readShortString(r, 1, 5), QString::fromUtf8("\xE2\x82\xAC"
                                                        "ab"));
  writeShortString(r, 1, 5, "abcdefgh");  // cut to the capacity
  EXPECT_EQ(r, QByteArray("z\x05"
                          "abcdezzz",
                          10));
  r[1] = char(200);  // a length beyond the capacity reads as the capacity
  EXPECT_EQ(readShortString(r, 1, 5), "abcde");
  EXPECT_EQ(toWindows1252(QString::fromUtf8("\xC3\xA9\xE4\xB8\xAD")),
            QByteArray("\xE9?"));  // é, and a
                                   // character 1252 lacks
  EXPECT_EQ(fromWindows1252(QByteArray("\x81\x9F", 2)), QString::fromUtf8("\xEF\xBF\xBD\xC5\xB8"));
}

}  // namespace
