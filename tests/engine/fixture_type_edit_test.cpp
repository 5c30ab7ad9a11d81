/*
 * Tests applyFixtureTypeEdit against a real temporary program folder that holds a fixture library
 * file, one channel table per type under lcsv, and a settings file with NextLight. Each test
 * builds a fresh Library, applies an edit made by editOf, then rereads the library records, the
 * table file's bytes and NextLight. Adding takes the id after NextLight and raises it. Editing
 * replaces the record with the edit's typeId and keeps that record's raw bytes, and an id the
 * library lacks is appended. A library that cannot be read or written must leave the table and the
 * settings as they were.
 */
#include "console/engine/fixture_type_edit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/patch/fixture_type_record.h"
#include "platform/ini_file.h"

namespace fixture_type_edit_test {

// A file that cannot be opened gives an empty array, so it compares equal to an empty file.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The description is derived from the name and intensity is fixed at 1, so only name, id and
// channel count vary between types.
FixtureTypeRecord typeNamed(const QString& name, int id, int channels) {
  FixtureTypeRecord r;
  r.name = name;
  r.description = name + " light";
  r.id = id;
  r.channelCount = int16_t(channels);
  r.intensity = 1;
  return r;
}

// Only channel 1 is set. Passing a different first name gives a table with different bytes, which
// lets a written table be told apart from the library's "Intensity" tables.
FixtureChannelTable tableOf(const QString& first) {
  FixtureChannelTable t = FixtureChannelTable::blank();
  t.setChannel(1, "0-100", first);
  return t;
}

// A program folder with a library of two types (the first with bytes of its own in the record's
// unused part), their channel tables and a settings file.
struct Library {
  QTemporaryDir dir;
  FixtureTypeFiles files;

  Library() {
    files.programFolder = dir.path();
    files.library = dir.filePath("fixtures.lfix");
    files.settings = dir.filePath("console.ini");
    QDir(dir.path()).mkdir("lcsv");
    FixtureTypeRecord par = typeNamed("Par", 1, 1);
    // Par's raw record is its own encoding with byte 110 overwritten. The editing test checks that
    // this byte survives an edit, which the encoder alone would not produce.
    par.raw = encodeFixtureTypeRecord(par);
    par.raw[110] = 'Z';
    EXPECT_TRUE(writeFixtureLibrary(files.library, {par, typeNamed("Wash", 2, 2)}).ok());
    EXPECT_TRUE(writeChannelTable(tablePath("Par"), tableOf("Intensity")).ok());
    EXPECT_TRUE(writeChannelTable(tablePath("Wash"), tableOf("Intensity")).ok());
    IniFile ini(files.settings);
    // NextLight starts at 4, so an added type is expected to get id 5.
    ini.writeInteger("Settings", "NextLight", 4);
    EXPECT_TRUE(ini.save());
  }
  QString tablePath(const QString& name) const { return dir.filePath("lcsv/" + name + ".lcsv"); }
  FixtureLibrary read() const {
    FixtureLibrary lib;
    EXPECT_TRUE(readFixtureLibrary(files.library, lib));
    return lib;
  }
};

// The record's own id is left at 0, so the id a save ends up with comes from typeId, or from
// NextLight when adding. The table's first channel is "Dimmer " plus the name.
FixtureTypeEdit editOf(int id, const QString& name, int channels) {
  FixtureTypeEdit edit;
  edit.typeId = id;
  edit.record = typeNamed(name, 0, channels);
  edit.table = tableOf("Dimmer " + name);
  edit.typeName = name;
  return edit;
}

TEST(FixtureTypeEdit, AddingGivesTheIdAfterNextLightAndWritesBothFiles) {
  Library lib;
  FixtureTypeEdit edit = editOf(0, "Spot", 3);
  edit.adding = true;
  const FixtureTypeEditOutcome out = applyFixtureTypeEdit(edit, lib.files);
  ASSERT_TRUE(out.saved()) << out.error.toStdString();
  // NextLight 4 plus one gives 5. The record is appended after Par and Wash as the third, and
  // NextLight is raised to 5.
  EXPECT_EQ(out.id, 5);
  const FixtureLibrary after = lib.read();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].name, "Spot");
  EXPECT_EQ(after[2].id, 5);
  EXPECT_EQ(after[2].channelCount, 3);
  EXPECT_EQ(IniFile(lib.files.settings).readInteger("Settings", "NextLight", 0), 5);
  EXPECT_EQ(bytesOf(lib.tablePath("Spot")), channelTableBytes(edit.table));
}

TEST(FixtureTypeEdit, EditingReplacesTheTypeItWasOpenedOnKeepingItsBytes) {
  Library lib;
  // Wash's encoding is taken before the edit, so the untouched record can be checked byte for byte
  // afterwards.
  const QByteArray washRecord = encodeFixtureTypeRecord(lib.read()[1]);
  // Opened on the first type; the second is the one picked by the time it is saved.
  const FixtureTypeEditOutcome out = applyFixtureTypeEdit(editOf(1, "Par 64", 4), lib.files);
  ASSERT_TRUE(out.saved()) << out.error.toStdString();
  EXPECT_EQ(out.id, 1);
  const FixtureLibrary after = lib.read();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].name, "Par 64");
  EXPECT_EQ(after[0].id, 1);
  EXPECT_EQ(after[0].channelCount, 4);
  EXPECT_EQ(after[0].raw.at(110), 'Z');
  EXPECT_EQ(encodeFixtureTypeRecord(after[1]), washRecord);
  EXPECT_EQ(bytesOf(lib.tablePath("Par 64")), channelTableBytes(tableOf("Dimmer Par 64")));
  // Editing an existing type allocates no id, so NextLight stays at 4.
  EXPECT_EQ(IniFile(lib.files.settings).readInteger("Settings", "NextLight", 0), 4);
}

TEST(FixtureTypeEdit, AnEditedTypeGoneFromTheLibraryIsAppendedWithItsId) {
  Library lib;
  // The library holds ids 1 and 2 only, so id 7 is appended as the third record and keeps 7.
  const FixtureTypeEditOutcome out = applyFixtureTypeEdit(editOf(7, "Strobe", 2), lib.files);
  ASSERT_TRUE(out.saved());
  EXPECT_EQ(out.id, 7);
  const FixtureLibrary after = lib.read();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].name, "Strobe");
  EXPECT_EQ(after[2].id, 7);
}

TEST(FixtureTypeEdit, ALibraryThatCannotBeWrittenLeavesTheTableAlone) {
  Library lib;
  const QByteArray library = bytesOf(lib.files.library);
  const QByteArray table = bytesOf(lib.tablePath("Par"));
  // Something that is not a file stands where the library's new version is written.
  ASSERT_TRUE(QDir(lib.dir.path()).mkpath("fixtures.lfix.new/in the way"));
  // Five channels differ from Par's one, so the edit would change both the library and the table
  // if it got through.
  FixtureTypeEdit edit = editOf(1, "Par", 5);
  const FixtureTypeEditOutcome out = applyFixtureTypeEdit(edit, lib.files);
  EXPECT_FALSE(out.saved());
  EXPECT_EQ(out.result, FixtureTypeEditOutcome::Result::NotWritten);
  EXPECT_FALSE(out.error.isEmpty());
  // Both the library and the Par table are compared with their bytes from before. A failed library
  // write must change neither.
  EXPECT_EQ(bytesOf(lib.files.library), library);
  EXPECT_EQ(bytesOf(lib.tablePath("Par")), table);
}

TEST(FixtureTypeEdit, AMissingLibraryWritesNothing) {
  Library lib;
  // With the library gone, the result is LibraryUnreadable. No Spot table appears, and NextLight
  // stays at 4, so no id was used up.
  ASSERT_TRUE(QFile::remove(lib.files.library));
  FixtureTypeEdit edit = editOf(0, "Spot", 3);
  edit.adding = true;
  const FixtureTypeEditOutcome out = applyFixtureTypeEdit(edit, lib.files);
  EXPECT_EQ(out.result, FixtureTypeEditOutcome::Result::LibraryUnreadable);
  EXPECT_FALSE(QFile::exists(lib.tablePath("Spot")));
  EXPECT_EQ(IniFile(lib.files.settings).readInteger("Settings", "NextLight", 0), 4);
}

}  // namespace fixture_type_edit_test
