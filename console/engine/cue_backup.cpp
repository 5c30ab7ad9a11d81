/*
 * Makes timed backup copies of the show's cue file in the folder that holds it, and keeps their
 * number down. Each dobackup call counts one step and copies only from the fifth call after the
 * last good copy. The cue file is closed while it is copied. The copy's name is the cue file's
 * base name, a twelve-digit stamp and ".lcue". cueBackupsIn finds those copies by that pattern so
 * dobackup can prune the older ones. removeStaleBackupTemps deletes leftovers whose names end in
 * ".lcue.new".
 */
#include "console/engine/cue_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "console/engine/tavro_utils.h"
#include "platform/file_limits.h"

namespace {

// Clears BackupPending however the backup ends.
class PendingGuard {
 public:
  explicit PendingGuard(CueBackupState& s) : s_(s) {}
  // BackupPending falls to false on every return, and also when the copy error is rethrown.
  ~PendingGuard() { s_.BackupPending = false; }
  PendingGuard(const PendingGuard&) = delete;
  PendingGuard& operator=(const PendingGuard&) = delete;

 private:
  CueBackupState& s_;
};

}  // namespace

QString cueBackupBase(const QString& cueFileName) {
  return changeFileExt(QFileInfo(cueFileName).fileName(), "");
}

QStringList cueBackupsIn(const QString& folder, const QString& base) {
  // The twelve digits are a yyMMddHHmmss stamp, so sorting by name also sorts by time, oldest
  // first.
  const QRegularExpression pattern("^" + QRegularExpression::escape(base) + "[0-9]{12}\\.lcue$");
  QStringList found;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (pattern.match(name).hasMatch()) found << name;
  found.sort();
  return found;
}

void removeStaleBackupTemps(const QString& cueFileName) {
  const QFileInfo info(cueFileName);
  const QString base = cueBackupBase(cueFileName);
  const QRegularExpression pattern("^" + QRegularExpression::escape(base) + "[0-9]{12}\\.lcue\\.new$");
  const QDir folder = info.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
    if (pattern.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

CueBackupOutcome dobackup(const QString& cueFileName, CueFile& cueFile, CueBackupState& state,
                          bool forcedBackup, uint64_t startMemory, CueBackupHost& host, Operator& op) {
  PendingGuard pending(state);
  ++state.BackupCounter;
  // The counter reaches 5 on the fifth call and is reset only after a good copy, so a missing file
  // or a failed copy is tried again on the very next call.
  if (state.BackupCounter <= 4) return CueBackupOutcome::NotDue;
  const QFileInfo info(cueFileName);
  if (!info.isFile()) return CueBackupOutcome::NoCueFile;
  // A file refused as far too large for a cue file is no show to back up (it was reported when it
  // was opened).
  if (sizeOverLimit(cueFileName, file_limit::kCueFile)) return CueBackupOutcome::NoCueFile;

  const QString folder = info.absolutePath();
  const QString base = cueBackupBase(cueFileName);
  QDir::setCurrent(folder);
  const QStringList noted = cueBackupsIn(folder, base);

  const QString copyName = base + host.now().toString("yyMMddHHmmss") + ".lcue";
  const QString copyPath = QDir(folder).filePath(copyName);
  cueFile.close();
  try {
    // The copy takes its name only once it is whole, so a failed one never counts as a backup.
    CopyFileStream(info.absoluteFilePath(), copyPath);
  } catch (const std::exception& e) {
    cueFile.open(cueFileName);
    if (!state.FailureReported) {
      state.FailureReported = true;
      const QString text =
          "The backup copy " + copyName + " could not be made: " + QString::fromUtf8(e.what());
      WriteLog(text);
      op.tell("Backup Error", text, DialogIcon::Warning);
    }
    // FailureReported limits repeated failures to one message until a copy succeeds; the error
    // still goes to the caller.
    throw;
  }
  state.FailureReported = false;

  // The two newest noted backups stay beside the new copy.
  QStringList old = noted;
  old.removeAll(copyName);
  // With five noted copies, i runs 0..2: the three oldest are removed and the two newest stay.
  for (int i = 0; i + 2 < old.size(); ++i) QFile::remove(QDir(folder).filePath(old[i]));

  if (!forcedBackup) host.rereadCues();
  state.BackupCounter = 0;
  // With a start figure of 50, the warning comes above 500, and it comes after each good backup
  // while that holds.
  if (startMemory > 0 && host.currentProcessMemory() > startMemory * 10)
    op.tell("Long term use", "The program could benefit from a restart.", DialogIcon::Warning);
  return CueBackupOutcome::Copied;
}
