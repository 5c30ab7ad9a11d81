/*
 * Replaces files by writing a temporary beside them, flushing and checking it, and renaming it
 * over the target, so the target holds either its old or its complete new contents.
 * AtomicFileWriter keeps a descriptor, a count of bytes written and the first error. open()
 * creates the temporary, write() and appendFrom() add bytes, finish() syncs, checks the size and
 * closes, and commit() renames and syncs the folder. cancel(), also run by the destructor, removes
 * an uncommitted temporary. Writes and syncs pass through replaceable fault hooks, so disk
 * failures can be simulated.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One set of hooks for the whole process; an empty hook means the real system call is used.
AtomicFileFaults& faults() {
  static AtomicFileFaults f;
  return f;
}

long writeSome(int fd, const char* data, unsigned long size) {
  if (faults().write) return faults().write(fd, data, size);
  return long(::write(fd, data, size));
}

int syncFile(int fd) {
  if (faults().sync) return faults().sync(fd);
  return ::fsync(fd);
}

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The folder is synced so the rename itself reaches the disk; a folder that cannot be opened is
// skipped.
void syncFolderOf(const QString& path) {
  const int dir = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

// Applies to every writer from then on.
void setAtomicFileFaults(AtomicFileFaults f) { faults() = std::move(f); }

AtomicFileWriter::AtomicFileWriter(const QString& path, const QString& tempPath)
    : path_(path), tempPath_(tempPath) {}

AtomicFileWriter::~AtomicFileWriter() { cancel(); }

bool AtomicFileWriter::fail(const QString& what, int err) {
  // Only the first error is kept. It names the temporary while it is open, else the target;
  // finish() clears fd_ before a close error, so that message names the target.
  if (!failed_) error_ = what + " \"" + (fd_ >= 0 ? tempPath() : path_) + "\": " + systemError(err);
  failed_ = true;
  return false;
}

bool AtomicFileWriter::open() {
  // Reopening discards any earlier temporary, error and count.
  cancel();
  failed_ = false;
  error_.clear();
  written_ = 0;
  // A new file gets the target's permissions when there is one, else the usual ones.
  mode_t mode = 0666;
  struct stat old {};
  if (::stat(encoded(path_).constData(), &old) == 0) mode = old.st_mode & 07777;
  // A stale temporary (or anything planted under its name) is removed, never written through.
  ::unlink(encoded(tempPath()).constData());
  // O_EXCL and O_NOFOLLOW make creation fail if the name reappears or is a link, instead of
  // writing through it.
  fd_ = ::open(encoded(tempPath()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd_ < 0) {
    error_ = "Cannot create \"" + tempPath() + "\": " + systemError(errno);
    failed_ = true;
    return false;
  }
  // The mode given to open() is narrowed by the umask, so the target's bits are set again
  // explicitly.
  if (::stat(encoded(path_).constData(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool AtomicFileWriter::write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

// Short writes loop until done, EINTR retries, and a zero-byte write counts as ENOSPC. Example: 10
// bytes written as 4, then 6, leave written_ at 10.
bool AtomicFileWriter::write(const char* data, qint64 size) {
  if (failed_ || fd_ < 0) return false;
  while (size > 0) {
    const long n = writeSome(fd_, data, (unsigned long)size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("Cannot write", n < 0 ? errno : ENOSPC);
    data += n;
    size -= n;
    written_ += n;
  }
  return true;
}

// Copies from fd at offset without moving fd's own position. in advances with each kernel copy, so
// the buffered fallback resumes where copy_file_range stopped.
bool AtomicFileWriter::appendFrom(int fd, qint64 offset, qint64 size) {
  if (failed_ || fd_ < 0) return false;
  loff_t in = offset;
  // A simulated disk writes through write() alone, so its faults apply to copies too.
  while (size > 0 && !faults().write) {
    const ssize_t n = ::copy_file_range(fd, &in, fd_, nullptr, size_t(size), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) break;
    if (n < 0) return fail("Cannot write", errno);
    if (n == 0) return fail("Cannot copy into", EIO);  // the source ended early
    size -= n;
    written_ += n;
  }
  // Where the system cannot copy between these files: through a bounded buffer.
  constexpr qint64 kBlock = 1 << 20;
  QByteArray block;
  while (size > 0) {
    // Blocks of at most 1 MiB: 2.5 MiB goes as 1, 1 and 0.5.
    block.resize(std::min(size, kBlock));
    const ssize_t n = ::pread(fd, block.data(), size_t(block.size()), in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("Cannot copy into", n < 0 ? errno : EIO);
    if (!write(block.constData(), n)) return false;
    in += n;
    size -= n;
  }
  return true;
}

bool AtomicFileWriter::finish() {
  // A second finish() after success does nothing; a failed writer is cancelled and its temporary
  // removed.
  if (finished_) return true;
  if (failed_ || fd_ < 0) {
    cancel();
    return false;
  }
  bool ok = true;
  if (syncFile(fd_) != 0) ok = fail("Cannot flush", errno);
  struct stat st {};
  if (ok && ::fstat(fd_, &st) != 0) ok = fail("Cannot check", errno);
  // The size on disk must equal the bytes counted, which catches a truncated file.
  if (ok && qint64(st.st_size) != written_) ok = fail("Short file", ENOSPC);
  // A close error is reported only when nothing failed before it.
  if (::close(fd_) != 0 && ok) {
    const int err = errno;
    fd_ = -1;
    fail("Cannot close", err);
    ok = false;
  }
  fd_ = -1;
  if (!ok) {
    ::unlink(encoded(tempPath()).constData());
    return false;
  }
  finished_ = true;
  return true;
}

bool AtomicFileWriter::commit() {
  if (!finish()) return false;
  // Cleared so the destructor's cancel() returns early once the temporary has been renamed away.
  finished_ = false;
  if (::rename(encoded(tempPath()).constData(), encoded(path_).constData()) != 0) {
    const int err = errno;
    ::unlink(encoded(tempPath()).constData());
    error_ = "Cannot replace \"" + path_ + "\": " + systemError(err);
    failed_ = true;
    return false;
  }
  syncFolderOf(path_);
  return true;
}

void AtomicFileWriter::cancel() {
  // Nothing open and nothing finished means nothing to remove; a finished but uncommitted
  // temporary is deleted.
  if (fd_ < 0 && !finished_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  finished_ = false;
  ::unlink(encoded(tempPath()).constData());
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         const QString& tempPath) {
  AtomicFileWriter out(path, tempPath);
  // The chain stops at the first failure, and the writer's destructor removes the temporary.
  const bool ok = out.open() && out.write(bytes) && out.commit();
  if (!ok && error) *error = out.errorString();
  return ok;
}

// For a temporary written by other code: it is synced, must be non-empty, and is renamed over
// path. Every failure removes it.
bool replaceWithWrittenFile(const QString& tempPath, const QString& path, QString* error) {
  auto fail = [&](const QString& what, int err) {
    if (error) *error = what + " \"" + tempPath + "\": " + systemError(err);
    ::unlink(encoded(tempPath).constData());
    return false;
  };
  const int fd = ::open(encoded(tempPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("Cannot open", errno);
  struct stat st {};
  bool ok = syncFile(fd) == 0;
  int err = ok ? 0 : errno;
  if (ok && ::fstat(fd, &st) != 0) {
    ok = false;
    err = errno;
  }
  ::close(fd);
  if (!ok) return fail("Cannot flush", err);
  if (st.st_size <= 0) return fail("Short file", ENOSPC);
  if (::rename(encoded(tempPath).constData(), encoded(path).constData()) != 0) {
    const int renameErr = errno;
    ::unlink(encoded(tempPath).constData());
    if (error) *error = "Cannot replace \"" + path + "\": " + systemError(renameErr);
    return false;
  }
  syncFolderOf(path);
  return true;
}

bool copyFileAtomically(const QString& source, const QString& destination, QString* error) {
  // A file copied onto itself stays as it is (never emptied by opening it for writing).
  const QFileInfo from(source), to(destination);
  // Canonical paths resolve links, so two names for one existing file count as the same.
  if (to.exists() && from.exists() && from.canonicalFilePath() == to.canonicalFilePath()) return true;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = "Cannot open file \"" + source + "\". " + in.errorString();
    return false;
  }
  AtomicFileWriter out(destination);
  if (!out.open()) {
    if (error) *error = out.errorString();
    return false;
  }
  constexpr qint64 kBlock = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray block = in.read(kBlock);
    if (block.isEmpty() && in.error() != QFile::NoError) {
      if (error) *error = "Cannot read file \"" + source + "\". " + in.errorString();
      return false;
    }
    // On a write failure the loop stops, and commit() then returns the stored write error.
    if (!out.write(block)) break;
  }
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

void removeStaleTempFile(const QString& path) {
  const QString temp = AtomicFileWriter::tempPathFor(path);
  // Only a regular file under the writer's temporary name is removed.
  if (QFileInfo(temp).isFile()) QFile::remove(temp);
}
