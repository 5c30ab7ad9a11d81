/*
 * Helpers for the cue tests that build cue records, store them in a file back to back in their
 * encoded form, and read them back in fixed-size records. A test usually builds records with cue
 * or levelCue, writes them with writeCueFile, runs the code under test, and then checks the file
 * with numbersIn or recordIn. CurrentDirGuard puts back the working directory that the readers
 * change.
 */
#pragma once

// Building cue files for the cue tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "console/engine/cue_record.h"

namespace cue_test {

// The readers make the show's folder the current directory; tests put it back.
class CurrentDirGuard {
 public:
  // The path is captured on construction, so the destructor restores it even when an ASSERT
  // returns from the test early.
  CurrentDirGuard() : saved_(QDir::currentPath()) {}
  ~CurrentDirGuard() { QDir::setCurrent(saved_); }
  // Copying is deleted so that a saved path is restored by only one guard.
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  QString saved_;
};

inline CueRecord cue(int number, const QString& description, int fadeUp = 0, int fadeDown = 0) {
  CueRecord c;
  c.cueNumber = number;
  c.setDescriptionText(description);
  c.fadeUpTime = fadeUp;
  c.fadeDownTime = fadeDown;
  return c;
}

inline QByteArray bytesOf(const std::vector<CueRecord>& records) {
  QByteArray all;
  for (const CueRecord& r : records) all += r.encode();
  return all;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // An ASSERT failure returns only from this void helper, so the failure is reported but the
  // calling test carries on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  // A missing or unreadable file reads as empty, and numbersIn then finds no numbers.
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

inline void writeCueFile(const QString& path, const std::vector<CueRecord>& records) {
  writeBytes(path, bytesOf(records));
}

inline void writeText(const QString& path, const QString& text) { writeBytes(path, text.toUtf8()); }

// A cue with a level on channel 1 and, when given, a loop target.
inline CueRecord levelCue(int number, const QString& description, int level = 0, int loopTarget = 0) {
  CueRecord c = cue(number, description);
  // Index 0 of levels is channel 1.
  c.levels[0] = char(level);
  c.loopTarget = loopTarget;
  return c;
}

inline std::vector<int> numbersIn(const QString& path) {
  const QByteArray all = readBytes(path);
  std::vector<int> numbers;
  // Only whole records are decoded; a file 2.5 records long gives two numbers and drops the
  // partial tail.
  for (int at = 0; at + kCueRecordSize <= all.size(); at += kCueRecordSize)
    numbers.push_back(CueRecord::decode(all.mid(at, kCueRecordSize)).cueNumber);
  return numbers;
}

inline CueRecord recordIn(const QString& path, int index) {
  // An index past the end gives mid a short or empty slice, which is passed to decode as it is.
  return CueRecord::decode(readBytes(path).mid(index * kCueRecordSize, kCueRecordSize));
}

}  // namespace cue_test
