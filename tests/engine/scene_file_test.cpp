/*
 * Checks the scene file, a plain sequence of fixed 1110-byte records, and the record type that
 * encodes and decodes them byte for byte. Reads return the records in file order and drop a
 * trailing part shorter than a record. Appends, replacements and deletions report failures in the
 * optional error text and leave the file unchanged. The bump key table maps each key to the index
 * of the record that holds it.
 */
#include "console/engine/scene_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/file_limits.h"

namespace {
// An empty array stands for an unreadable file.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}
}  // namespace

TEST(SceneRecord, FieldsSitAtTheirOffsets) {
  const SceneRecord r = makeScene("Front wash", {100, 50}, -1);
  const QByteArray b = r.encode();
  // The layout is a length byte, a 60-byte name and one byte per channel from offset 61. Then come
  // the bump key as a little-endian 16-bit value at 1086, a flag at 1088, and 21 zero bytes to the
  // end.
  ASSERT_EQ(b.size(), 1110);
  EXPECT_EQ(uint8_t(b[0]), 10);  // length byte
  EXPECT_EQ(b.mid(1, 10), QByteArray("Front wash"));
  EXPECT_EQ(uint8_t(b[61]), 100);  // channel 1
  EXPECT_EQ(uint8_t(b[62]), 50);   // channel 2
  EXPECT_EQ(uint8_t(b[63]), 0);
  EXPECT_EQ(uint8_t(b[1086]), 0xFF);  // bump key -1, little-endian
  EXPECT_EQ(uint8_t(b[1087]), 0xFF);
  EXPECT_EQ(uint8_t(b[1088]), 0);  // flag
  EXPECT_EQ(b.mid(1089), QByteArray(21, '\0'));

  EXPECT_EQ(makeScene("x", {}, 3).bumpKey(), 3);
  EXPECT_EQ(uint8_t(makeScene("x", {}, 3).encode()[1086]), 3);
}

TEST(SceneRecord, LongNameIsCutTo60) {
  const SceneRecord r = makeScene(QString(70, 'a'), {}, -1);
  // Names longer than 60 characters are cut, and the length byte says 60.
  EXPECT_EQ(r.name(), QString(60, 'a'));
  EXPECT_EQ(uint8_t(r.encode()[0]), 60);
}

TEST(SceneRecord, DecodeEncodeKeepsEveryByte) {
  QByteArray raw(1110, '\0');
  // A varying byte pattern means any byte the round trip dropped or moved would show. Channel 1024
  // is the last level byte, at 1084.
  for (int i = 0; i < raw.size(); ++i) raw[i] = char((i * 7 + 3) & 0xFF);
  raw[0] = char(5);
  const SceneRecord r = SceneRecord::decode(raw);
  EXPECT_EQ(r.encode(), raw);
  EXPECT_EQ(r.level(1), uint8_t(raw[61]));
  EXPECT_EQ(r.level(1024), uint8_t(raw[1084]));
}

TEST(SceneFile, RoundTripIsByteExact) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.scne");
  QByteArray original;
  for (int r = 0; r < 3; ++r) {
    QByteArray rec(1110, '\0');
    for (int i = 0; i < rec.size(); ++i) rec[i] = char((i + r * 31) & 0xFF);
    rec[0] = char(8);
    original += rec;
  }
  writeBytes(path, original);
  auto scenes = readSceneFile(path);
  ASSERT_TRUE(scenes);
  ASSERT_EQ(scenes->size(), 3u);
  ASSERT_TRUE(writeSceneFile(path, *scenes));
  EXPECT_EQ(fileBytes(path), original);
  // Changing one record's key leaves every other byte as it was.
  SceneRecord second = (*scenes)[1];
  second.setBumpKey(2);
  ASSERT_TRUE(replaceScene(path, 1, second));
  QByteArray expected = original;
  // Key 2 is written little-endian into the second record's bytes 1110 + 1086 and 1110 + 1087.
  expected[1110 + 1086] = char(2);
  expected[1110 + 1087] = char(0);
  EXPECT_EQ(fileBytes(path), expected);
}

TEST(SceneFile, AppendDeleteAndTrailingPartialRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.scne");
  ASSERT_TRUE(appendScene(path, makeScene("one", {10}, -1)));
  ASSERT_TRUE(appendScene(path, makeScene("two", {20}, 1)));
  ASSERT_TRUE(appendScene(path, makeScene("three", {30}, 2)));
  EXPECT_EQ(QFileInfo(path).size(), 3 * 1110);
  // Indexes count from 0, so this removes "two".
  ASSERT_TRUE(deleteScene(path, 1));
  auto scenes = readSceneFile(path);
  ASSERT_TRUE(scenes);
  ASSERT_EQ(scenes->size(), 2u);
  EXPECT_EQ((*scenes)[0].name(), "one");
  EXPECT_EQ((*scenes)[1].name(), "three");
  EXPECT_EQ((*scenes)[1].level(1), 30);
  QString error;
  EXPECT_FALSE(deleteScene(path, 5, &error));
  EXPECT_EQ(error, path + ": there is no scene 5.");
  EXPECT_FALSE(readScene(path, 2, &error));
  EXPECT_EQ(error, path + ": there is no scene 2.");

  // A damaged tail is not a record.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::Append));
  // Four bytes are less than a record, so the reader ignores them.
  f.write("junk");
  f.close();
  EXPECT_EQ(readSceneFile(path)->size(), 2u);
  const QString missing = dir.filePath("missing.scne");
  EXPECT_FALSE(readSceneFile(missing, &error));
  EXPECT_EQ(error, "The scene file \"" + missing + "\" could not be read: No such file or directory.");
}

TEST(SceneFile, AFullFileTakesNoMoreScenesAndStaysReadable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.scne");
  // The most records the size limit allows; the file is filled to exactly that many.
  const int most = int(file_limit::kSceneFile / kSceneRecordSize);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray one = makeScene("s", {10}, -1).encode();
    QByteArray all;
    for (int i = 0; i < most; ++i) all += one;
    ASSERT_EQ(f.write(all), all.size());
  }
  const QByteArray before = fileBytes(path);
  QString error;
  EXPECT_FALSE(appendScene(path, makeScene("one more", {20}, -1), &error));
  // The refusal leaves the file byte for byte as before, with all its records readable.
  EXPECT_TRUE(error.contains("as many as it can")) << error.toStdString();
  EXPECT_EQ(fileBytes(path), before) << "the file is as it was";
  const auto scenes = readSceneFile(path);
  ASSERT_TRUE(scenes);
  EXPECT_EQ(int(scenes->size()), most);
}

TEST(SceneFile, BumpSceneTableTakesKeysOfRecords) {
  std::vector<SceneRecord> scenes{makeScene("a", {}, 1), makeScene("b", {}, 1), makeScene("c", {}, -1),
                                  makeScene("d", {}, 9), makeScene("e", {}, 7)};
  std::array<int16_t, 8> table{0, 0, 0, 0, 0, 0, 4, 0};
  // The table is indexed by key and holds the index of the record. Key 7 of record e gives 4; key
  // 9 lies past the 8 entries and key -1 is none, so neither writes anything.
  fillBumpSceneTable(scenes, table);
  EXPECT_EQ(table[1], 1);  // the later record with the key wins
  EXPECT_EQ(table[7], 4);
  EXPECT_EQ(table[6], 4);  // named by no record: kept
  EXPECT_EQ(table[0], 0);
}

TEST(SceneFile, AKeyEditMovesTheKeyInTheRecordAndTheTable) {
  struct Case {
    const char* what;
    int index, formerKey, key;
    std::array<int16_t, kBumpKeys> table;  // after
  } cases[] = {
      {"F7 to F9", 2, 2, 4, {0, 0, 0, 0, 2, 0, 0, 0}},
      {"F7 to none", 2, 2, -1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"none to F5", 1, -1, 0, {1, 0, 2, 0, 0, 0, 0, 0}},
      {"a former key another scene plays stays with it", 1, 2, 5, {0, 0, 2, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("show.scne");
    ASSERT_TRUE(
        writeSceneFile(path, {makeScene("a", {}, -1), makeScene("b", {}, -1), makeScene("c", {}, 2)}));
    // The starting table gives key 2 to scene 2, as that scene's record holds.
    std::array<int16_t, kBumpKeys> table{0, 0, 2, 0, 0, 0, 0, 0};
    // The edit names the scene's index, its former key and the new one. The former key's entry is
    // cleared only when it pointed at this scene; the last case shows scene 1 leaving key 2 to
    // scene 2.
    ASSERT_TRUE(applySceneKeyEdit({path, c.index, c.formerKey, c.key}, table));
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(readScene(path, c.index)->bumpKey(), c.key);
    EXPECT_EQ(readScene(path, 0)->bumpKey(), -1);
  }
  // A scene that is no longer in its file changes nothing.
  QTemporaryDir dir;
  const QString path = dir.filePath("show.scne");
  ASSERT_TRUE(writeSceneFile(path, {makeScene("a", {}, 2)}));
  const QByteArray before = fileBytes(path);
  std::array<int16_t, kBumpKeys> table{0, 0, 0, 0, 0, 0, 0, 0};
  QString error;
  // Index 3 is past the one record, so the edit fails with an error, and neither the table nor the
  // file changes.
  EXPECT_FALSE(applySceneKeyEdit({path, 3, 2, 4}, table, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(table, (std::array<int16_t, kBumpKeys>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fileBytes(path), before);
}

TEST(SceneFile, FailedWriteLeavesTheFileAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath("show.scne");
  ASSERT_TRUE(appendScene(path, makeScene("one", {10}, -1)));
  const QByteArray before = fileBytes(path);
  // With the folder read-only, the append is expected to fail. The rights are restored before any
  // check so the temporary folder can still be removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  QString error;
  const bool wrote = appendScene(path, makeScene("two", {20}, -1), &error);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Some accounts write regardless of folder permissions, and then the test cannot apply.
  if (wrote) GTEST_SKIP() << "running with rights that ignore folder permissions";
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fileBytes(path), before);
}

TEST(WholeFileWrite, AFailedRenameLeavesNoTemporaryFileBehind) {
  QTemporaryDir dir;
  // The target is a folder with something in it: the rename over it fails whatever the rights.
  const QString target = dir.filePath("show.scne");
  ASSERT_TRUE(QDir(dir.path()).mkpath("show.scne/inside"));
  QString error;
  EXPECT_FALSE(writeSceneFile(target, {makeScene("x", {}, -1)}, &error));
  EXPECT_FALSE(error.isEmpty());
  // Hidden entries are listed too, so a leftover temporary with a leading dot would show. Only the
  // folder remains, with its content.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"show.scne"});
  EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
}
