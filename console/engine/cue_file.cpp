/*
 * Keeps the show's cue file open and reads and writes whole records through it. Appends are
 * refused once the record count would pass what the console can read. ConvertFile rewrites an
 * old-layout file (detected by isOldCueFile) into a temporary file in the same folder and renames
 * it over the original. If conversion fails, the temporary file is removed and the original is
 * left untouched.
 */
#include "console/engine/cue_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <filesystem>
#include <system_error>

bool CueFile::open(const QString& path) {
  // The path is stored even if opening fails, so reopen and error messages still have it.
  path_ = path;
  return file_.open(path);
}

bool CueFile::reopen() { return !path_.isEmpty() && file_.open(path_); }

void CueFile::close() { file_.close(); }

CueRecord CueFile::readRecord(qint64 index) {
  QByteArray bytes;
  if (!file_.read(index, bytes))
    throw CueFileError("Read error on cue file \"" + path_ + "\" at record " + QString::number(index) + ". " +
                       file_.errorString());
  return CueRecord::decode(bytes);
}

QString cueFileFullTitle() { return "Cue list full"; }

QString cueFileFullText() {
  // The English locale groups the record count's thousands the same way on every system.
  return "The cue list holds " + QLocale(QLocale::English).toString(kMaxCueRecords) +
         " cues, as many as a cue file can (" + fileSizeText(file_limit::kCueFile) +
         "). A larger file could not be opened again, so nothing was written.";
}

void requireCueFileRoom(qint64 records) {
  if (!cueFileHasRoom(records)) throw CueFileFull(cueFileFullText());
}

void CueFile::writeRecord(qint64 index, const CueRecord& record) {
  // Only a write at or past the end grows the file, and index + 1 is the count it would then have.
  // Overwrites are never refused.
  if (index >= file_.count()) requireCueFileRoom(index + 1);
  // Each record is flushed at once, so a written cue reaches the disk before the caller goes on.
  if (!file_.write(index, record.encode()) || !file_.flush())
    throw CueFileError("Write error on cue file \"" + path_ + "\" at record " + QString::number(index) +
                       ". " + file_.errorString());
}

QString changeFileExt(const QString& path, const QString& extension) {
  // A dot before the last separator belongs to a folder name: "a.b/cues" + ".subs" gives
  // "a.b/cues.subs", while "a/cues.lcue" gives "a/cues.subs".
  const int slash = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const int dot = path.lastIndexOf('.');
  return (dot > slash ? path.left(dot) : path) + extension;
}

bool isOldCueFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const qint64 size = f.size();
  // The size must be a whole positive number of old records.
  if (size < kOldCueRecordSize || size % kOldCueRecordSize != 0) return false;
  if (!f.seek(cue_offset::FormatMark)) return false;
  const QByteArray mark = f.read(1);
  return mark.size() == 1 && mark[0] == '\0';
}

void ConvertFile(CueFile& cueFile, const QString& path) {
  // The open file is closed first because it is about to be replaced.
  cueFile.close();
  // The temporary file sits in the same folder, so the rename below stays on one filesystem.
  const QString temp = QFileInfo(path).absoluteDir().filePath("qq3q.lcue");
  {
    RecordFile old(kOldCueRecordSize);
    if (!old.open(path))
      throw CueFileError("Cannot open the old cue file \"" + path + "\". " + old.errorString());
    // The longer records of the new layout may make a file the console could not read: the old one
    // is then kept as it is.
    requireCueFileRoom(old.count());
    RecordFile converted(kCueRecordSize);
    if (!converted.create(temp))
      throw CueFileError("Cannot create \"" + temp + "\". " + converted.errorString());
    // Converted in runs: each run of old records is read and written in one go.
    constexpr qint64 kRun = 1024;
    const qint64 n = old.count();
    QByteArray in, out;
    // 2500 records, for example, go in runs of 1024, 1024 and 452.
    for (qint64 first = 0; first < n; first += kRun) {
      const qint64 count = std::min(kRun, n - first);
      bool ok = old.readRun(first, count, in);
      out.resize(count * kCueRecordSize);
      for (qint64 i = 0; ok && i < count; ++i)
        convertOldCueRecord(OldCueRecord::decode(in.mid(i * kOldCueRecordSize, kOldCueRecordSize)))
            .encodeTo(out.data() + i * kCueRecordSize);
      // On any read or write error the partial temporary file is deleted, and the old file has not
      // been touched.
      if (!ok || !converted.writeRun(first, out)) {
        const QString error = old.errorString() + " " + converted.errorString();
        converted.close();
        QFile::remove(temp);
        throw CueFileError("Cannot convert the cue file \"" + path + "\". " + error);
      }
    }
    if (!converted.flush()) {
      converted.close();
      QFile::remove(temp);
      throw CueFileError("Cannot write \"" + temp + "\".");
    }
  }
  // rename() replaces the old file in one step.
  std::error_code ec;
  // The inner block has already ended both files' lifetimes. std::filesystem::rename replaces an
  // existing target.
  std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString(), ec);
  if (ec) {
    QFile::remove(temp);
    throw CueFileError("Cannot replace \"" + path + "\" by the converted file. " +
                       QString::fromStdString(ec.message()));
  }
}
