/*
 * Reads and writes a file of fixed-size records through positioned system calls on the open
 * handle, so no call depends on a shared file position. open() or create() must come first; each
 * read or write then checks its range against count(), which rounds the size down to whole
 * records. A failed run keeps its reason in error_, which errorString() gives before the file's
 * own. The free functions convert between text and Windows-1252 bytes and use that to read and
 * write the length-prefixed short strings stored inside records.
 */
#include "platform/record_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"

RecordFile::RecordFile(int recordSize) : recordSize_(recordSize) {}

RecordFile::~RecordFile() { close(); }

bool RecordFile::open(const QString& path) {
  close();
  file_.setFileName(path);
  // open() never creates a file; create() is the call that makes one.
  if (!file_.exists()) return false;
  // Unbuffered: a record either reaches the file when written or the write reports failure.
  if (file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return true;
  return file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool RecordFile::create(const QString& path) {
  close();
  file_.setFileName(path);
  return file_.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
}

void RecordFile::close() {
  if (file_.isOpen()) file_.close();
}

// Only whole records count: a 250-byte file with 100-byte records has 2.
qint64 RecordFile::count() const { return file_.isOpen() ? file_.size() / recordSize_ : 0; }

bool RecordFile::read(qint64 index, QByteArray& record) { return readRun(index, 1, record); }

bool RecordFile::readRun(qint64 first, qint64 records, QByteArray& out) {
  // The range check runs before error_ is cleared, so a refused range leaves the last reason in
  // place.
  if (!file_.isOpen() || first < 0 || records < 0 || first + records > count()) {
    out.clear();
    return false;
  }
  error_.clear();
  const qint64 size = records * recordSize_;
  out.resize(size);  // keeps the buffer of the run before: a reading reuses one buffer for all its runs
  const int fd = file_.handle();
  qint64 done = 0;
  while (done < size) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
    // retried, and a return of 0 means the file ended before the run.
    const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(first * recordSize_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("The file ended early.");
      out.clear();
      return false;
    }
    done += n;
  }
  // Only runs read whole are counted.
  recordsRead_ += records;
  return true;
}

bool RecordFile::write(qint64 index, QByteArrayView record) {
  return record.size() == recordSize_ && writeRun(index, record);
}

bool RecordFile::writeRun(qint64 first, QByteArrayView records) {
  // A run that is not a whole number of records is refused before anything is written.
  if (!isWritable() || records.isEmpty() || records.size() % recordSize_ != 0 || first < 0) return false;
  // The size is taken once for the whole run: a hole before the run is refused, a run that went in
  // only in part is taken back.
  const qint64 before = file_.size();
  // With 100-byte records and a 250-byte file, before / recordSize_ is 2, so the run may start at
  // record 0, 1 or 2; starting at 3 would leave a hole.
  if (first > before / recordSize_) return false;
  error_.clear();
  const int fd = file_.handle();
  const qint64 size = records.size();
  qint64 done = 0;
  while (done < size) {
    const ssize_t n =
        ::pwrite(fd, records.data() + done, size_t(size - done), off_t(first * recordSize_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 is reported as a full disk.
      error_ = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
      break;
    }
    done += n;
  }
  if (done == size) return true;
  // Records that went in only in part (a full disk) are taken back, so the file keeps whole records.
  if (before % recordSize_ == 0 && before < first * recordSize_ + size)
    (void)::ftruncate(fd, std::max<qint64>(before, 0));
  if (before > first * recordSize_) error_ += " (the records may be damaged)";
  return false;
}

bool RecordFile::copyRunTo(AtomicFileWriter& out, qint64 first, qint64 records) const {
  if (!file_.isOpen() || first < 0 || records < 0 || first + records > count()) return false;
  // The offset and length are in bytes: first 3, records 2, size 100 copy bytes 300 to 499.
  return out.appendFrom(file_.handle(), first * recordSize_, records * recordSize_);
}

bool RecordFile::truncate(qint64 records) {
  if (!isWritable() || records < 0) return false;
  return file_.resize(records * recordSize_);
}

bool RecordFile::flush() { return file_.isOpen() && file_.flush(); }

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five undefined positions, which map to U+FFFD.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QByteArray toWindows1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    // These code points are the same single byte in Windows-1252.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.append(char(c));
      continue;
    }
    char mapped = '?';
    // Other characters are looked up in the table; zero entries are skipped, and a character with
    // no entry becomes "?". Each UTF-16 unit is taken alone.
    for (int i = 0; i < int(kHigh.size()); ++i)
      if (kHigh[i] != 0 && kHigh[i] == c) mapped = char(0x80 + i);
    out.append(mapped);
  }
  return out;
}

QString fromWindows1252(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = uint8_t(ch);
    // Only this range differs from the code point of the byte; undefined positions decode to
    // U+FFFD.
    if (b >= 0x80 && b <= 0x9F)
      out.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(0xFFFD)));
    else
      out.append(QChar(char16_t(b)));
  }
  return out;
}

QString readShortString(const QByteArray& record, int at, int capacity) {
  // The length byte is read unsigned and clamped to the capacity.
  const int len = qMin(int(uint8_t(record[at])), capacity);
  return fromWindows1252(record.mid(at + 1, len));
}

void writeShortString(QByteArray& record, int at, int capacity, const QString& text) {
  // The text is cut to the capacity after encoding, so the count is in bytes, one per character.
  const QByteArray bytes = toWindows1252(text).left(capacity);
  record[at] = char(bytes.size());
  for (int i = 0; i < bytes.size(); ++i) record[at + 1 + i] = bytes[i];
}
