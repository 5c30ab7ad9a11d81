/*
 * Reads, edits and rewrites the scene file as a flat run of fixed-size SceneRecord byte blocks,
 * and keeps the bump-key table that maps F5..F12 to record indexes. Every edit (append, replace,
 * delete, key change) reads the whole file, changes the vector in memory, and writes all of it
 * back through writeSceneFile. writeSceneFile refuses any result larger than the reader would
 * accept. SceneRecord is only a view over its bytes: each accessor reads or writes at a fixed
 * offset.
 */
#include "console/engine/scene_file.h"

#include <QFile>

#include "platform/atomic_file.h"
#include "platform/file_limits.h"
#include "platform/record_file.h"

QString SceneRecord::name() const { return readShortString(bytes, scene_offset::Name, kSceneNameLength); }

void SceneRecord::setName(const QString& name) {
  writeShortString(bytes, scene_offset::Name, kSceneNameLength, name.left(kSceneNameLength));
}

uint8_t SceneRecord::level(int channel) const {
  // Channels are 1-based, so channel 1 is the byte at Levels + 0. Channels out of range read 0,
  // and setLevel ignores writes to them.
  if (channel < 1 || channel > kSceneChannels) return 0;
  return uint8_t(bytes[scene_offset::Levels + channel - 1]);
}

void SceneRecord::setLevel(int channel, uint8_t level) {
  if (channel < 1 || channel > kSceneChannels) return;
  bytes[scene_offset::Levels + channel - 1] = char(level);
}

int16_t SceneRecord::bumpKey() const { return le::i16(bytes, scene_offset::BumpKey); }
void SceneRecord::setBumpKey(int16_t key) { le::put16(bytes, scene_offset::BumpKey, uint16_t(key)); }

SceneRecord SceneRecord::decode(const QByteArray& bytes) {
  SceneRecord r;
  // A block of any other size gives a blank, all-zero record instead of failing.
  if (bytes.size() == kSceneRecordSize) r.bytes = bytes;
  return r;
}

SceneRecord makeScene(const QString& name, const std::vector<uint8_t>& levels, int16_t bumpKey) {
  SceneRecord r;
  r.setName(name);
  // Levels past kSceneChannels are dropped, and channels past levels.size() stay 0 from the blank
  // record.
  for (int c = 1; c <= int(levels.size()) && c <= kSceneChannels; ++c) r.setLevel(c, levels[c - 1]);
  r.setBumpKey(bumpKey);
  return r;
}

std::optional<std::vector<SceneRecord>> readSceneFile(const QString& path, QString* error) {
  QFile f(path);
  const auto unreadable = [&]() {
    if (error) *error = "The scene file \"" + path + "\" could not be read: " + f.errorString() + ".";
    return std::nullopt;
  };
  if (!f.open(QIODevice::ReadOnly)) return unreadable();
  // Refused by its size before it is read.
  QByteArray all;
  // A size above the limit is reported as too large before a negative size is treated as a read
  // error.
  const qint64 size = readAllWithin(f, file_limit::kSceneFile, all);
  if (size > file_limit::kSceneFile) {
    if (error) *error = fileTooLargeText(path, size);
    return std::nullopt;
  }
  if (size < 0) return unreadable();
  std::vector<SceneRecord> scenes;
  // Integer division drops a trailing partial record: 2300 bytes give 2 records, and the last 80
  // bytes are ignored.
  const int n = int(all.size() / kSceneRecordSize);
  scenes.reserve(n);
  for (int i = 0; i < n; ++i)
    scenes.push_back(SceneRecord::decode(all.mid(qsizetype(i) * kSceneRecordSize, kSceneRecordSize)));
  return scenes;
}

std::optional<SceneRecord> readScene(const QString& path, int index, QString* error) {
  auto scenes = readSceneFile(path, error);
  if (!scenes) return std::nullopt;
  if (index < 0 || index >= int(scenes->size())) {
    if (error) *error = path + ": there is no scene " + QString::number(index) + ".";
    return std::nullopt;
  }
  return (*scenes)[size_t(index)];
}

bool writeSceneFile(const QString& path, const std::vector<SceneRecord>& records, QString* error) {
  // A file the reader would refuse is not written: the scenes it holds stay readable.
  if (qint64(records.size()) * kSceneRecordSize > file_limit::kSceneFile) {
    if (error)
      *error = path + ": the scene file holds " + QString::number(records.size() - 1) +
               " scenes, as many as it can (" + fileSizeText(file_limit::kSceneFile) +
               "). A larger file could not be read again, so nothing was written.";
    return false;
  }
  QByteArray all;
  all.reserve(qsizetype(records.size()) * kSceneRecordSize);
  for (const SceneRecord& r : records) all += r.encode();
  return writeFileAtomically(path, all, error);
}

bool appendScene(const QString& path, const SceneRecord& record, QString* error) {
  std::vector<SceneRecord> scenes;
  // A missing file starts an empty list, so the first scene creates the file. A file that exists
  // but cannot be read stops the append instead of being overwritten.
  if (QFile::exists(path)) {
    auto read = readSceneFile(path, error);
    if (!read) return false;
    scenes = std::move(*read);
  }
  scenes.push_back(record);
  return writeSceneFile(path, scenes, error);
}

bool replaceScene(const QString& path, int index, const SceneRecord& record, QString* error) {
  auto scenes = readSceneFile(path, error);
  if (!scenes) return false;
  if (index < 0 || index >= int(scenes->size())) {
    if (error) *error = path + ": there is no scene " + QString::number(index) + ".";
    return false;
  }
  (*scenes)[size_t(index)] = record;
  return writeSceneFile(path, *scenes, error);
}

bool deleteScene(const QString& path, int index, QString* error) {
  auto scenes = readSceneFile(path, error);
  if (!scenes) return false;
  if (index < 0 || index >= int(scenes->size())) {
    if (error) *error = path + ": there is no scene " + QString::number(index) + ".";
    return false;
  }
  // Records after `index` shift down by one. The bump table is not changed here;
  // forgetDeletedScene clears only entries equal to the deleted index.
  scenes->erase(scenes->begin() + index);
  return writeSceneFile(path, *scenes, error);
}

void fillBumpSceneTable(const std::vector<SceneRecord>& scenes, std::array<int16_t, kBumpKeys>& table) {
  for (int r = 0; r < int(scenes.size()); ++r) {
    const int key = scenes[size_t(r)].bumpKey();
    // Keys outside 0..7, including -1 for none, are skipped. When two records share a key, the
    // later record wins.
    if (key >= 0 && key < kBumpKeys) table[size_t(key)] = int16_t(r);
  }
}

void forgetDeletedScene(int record, std::array<int16_t, kBumpKeys>& table) {
  for (int16_t& e : table)
    if (e == record) e = 0;
}

bool applySceneKeyEdit(const SceneKeyEdit& edit, std::array<int16_t, kBumpKeys>& table, QString* error) {
  auto scene = readScene(edit.sceneFile, edit.index, error);
  // The record is read and rewritten before the table changes, so a failed read or write returns
  // false with the table untouched.
  if (!scene) return false;
  scene->setBumpKey(int16_t(edit.key));
  if (!replaceScene(edit.sceneFile, edit.index, *scene, error)) return false;
  // The former key is cleared only while it still points at this scene, so a key that now plays
  // another scene keeps it.
  if (edit.formerKey >= 0 && edit.formerKey < kBumpKeys && table[size_t(edit.formerKey)] == edit.index)
    table[size_t(edit.formerKey)] = 0;
  // A chosen key of -1 leaves the scene on no key.
  if (edit.key >= 0 && edit.key < kBumpKeys) table[size_t(edit.key)] = int16_t(edit.index);
  return true;
}
