#include "console/engine/cue_reader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "console/engine/cue_table_edits.h"
#include "platform/file_limits.h"

namespace {

// Keeps LoadingCues set for the length of a reading, also when it ends with an error.
class LoadingGuard {
 public:
  explicit LoadingGuard(CueTables& t) : t_(t) { t_.LoadingCues = true; }
  ~LoadingGuard() { t_.LoadingCues = false; }
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;

 private:
  CueTables& t_;
};

// The records of a reading are read from the file in runs of this many (about 1.2 MB) and decoded
// where they lie: a show at the size limit is read in a few dozen system calls.
constexpr int kRecordsPerRun = 1024;

void readSubmasters(const QString& path, const CueReadSettings& settings, CueReadHost& host, Operator& op) {
  const QString name = submasterFileNameFor(path, settings.UseRepPlot, settings.ProgramFolder);
  const SubmasterFileSetup setup = readSubmasterFileSetup(name, settings.MaxChannels, settings.WarmUpLevel);
  if (!setup.error.isEmpty()) op.tell("Submaster File problem", setup.error, DialogIcon::Warning);
  host.submastersRead(setup);
}

// A reading of an empty file: nothing of the previous show may stay playable.
CueReadStatus showNoCues(const QString& path, CueTables& tables, CuePlaybackRows& rows,
                         const CueReadSettings& settings, CueReadHost& host, Operator& op) {
  tables.CueCount = 0;
  tables.resize(0);
  tables.CuesLoaded = false;
  tables.ChannelCountField = 0;
  tables.ShowLock = 0;
  tables.CueOrderProblem = false;
  tables.CueOrderNumber = 0;
  tables.CueOrderText.clear();
  tables.CueOrderRow = 0;
  tables.ReadFrom = QFileInfo(path).absoluteFilePath();
  rows = CuePlaybackRows{};
  host.cueListLoaded();
  readSubmasters(path, settings, host, op);
  host.readingFinished();
  return CueReadStatus::Empty;
}

// The tables hold the rows: the list, the prompter, the colours, the submasters.
CueReadStatus showCues(const QString& path, CueTables& tables, const CueReadSettings& settings,
                       CueReadHost& host, Operator& op) {
  host.cueListLoaded();
  for (int r = 1; r <= tables.CueCount; ++r)
    if (tables.CueTable[CueColumn::CueKind][r] == kCueFollowspotAlert) host.followSpotCueRead(r);

  tables.CuesLoaded = true;
  host.cuesLoaded();
  readSubmasters(path, settings, host, op);
  host.readingFinished();
  return CueReadStatus::Loaded;
}

QChar separatorOf(const CueReadSettings& settings) {
  return settings.DecimalSeparator.isEmpty() ? QChar('.') : settings.DecimalSeparator[0];
}

}  // namespace

CueReadStatus readCueFile(const QString& path, CueFile& cueFile, CueTables& tables, CuePlaybackRows& rows,
                          const CueReadSettings& settings, CueReadHost& host, Operator& op,
                          const std::optional<CueRowMap>& moved) {
  LoadingGuard loading(tables);
  tables.CueOrderProblem = false;

  const QFileInfo info(path);
  if (!info.isFile()) {
    op.tell("Loading Cue File error",
            "Could not find the Cue file. Please use the menu option to locate your file.",
            DialogIcon::Warning);
    return CueReadStatus::Missing;
  }
  // Refused by its size before a record is read: it is read as missing and left as it is.
  if (const qint64 size = sizeOverLimit(path, file_limit::kCueFile)) {
    op.tell(fileTooLargeTitle(), fileTooLargeText(path, size), DialogIcon::Warning);
    return CueReadStatus::TooLarge;
  }

  cueFile.close();
  if (!cueFile.open(path)) throw CueFileError("Cannot open the cue file \"" + path + "\".");
  host.processMessages();
  tables.CuesLoaded = false;
  QDir::setCurrent(info.absolutePath());
  const qint64 count = cueFile.count();
  if (count > std::numeric_limits<int>::max() - 1)
    throw CueFileError("The cue file \"" + path + "\" is too large.");
  const int records = int(count);
  tables.CueFileRecords = records;

  if (records == 0) return showNoCues(path, tables, rows, settings, host, op);

  // Built aside and taken over whole, so an error part-way leaves the previous tables intact.
  CueTables next;
  next.NextCueId = tables.NextCueId;
  next.resize(records);
  const QChar separator = separatorOf(settings);
  QByteArray run;
  for (int first = 0; first < records; first += kRecordsPerRun) {
    const int n = std::min(kRecordsPerRun, records - first);
    if (!cueFile.readRun(first, n, run))
      throw CueFileError("Read error on cue file \"" + path + "\" at record " + QString::number(first) +
                         ". " + cueFile.errorString());
    for (int i = 0; i < n; ++i) {
      const CueRecordView c(QByteArrayView(run).sliced(qsizetype(i) * kCueRecordSize, kCueRecordSize));
      const int r = first + i + 1;
      if (r == 1) {
        next.ChannelCountField = c.channelCountField();
        next.ShowLock = c.lock();
      }
      next.setRow(r, c, settings.StepsPerSecond);
    }
  }

  next.CueCount = records;
  next.checkOrder();
  const QString readFrom = info.absoluteFilePath();
  CuePlaybackRows kept;
  if (tables.ReadFrom == readFrom) {
    kept = followPlaybackRows(rows, followCues(tables, next, moved), records);
  } else {
    const int running = rows.RunningCue() > records || rows.RunningCue() < 0 ? 0 : rows.RunningCue();
    kept = CuePlaybackRows(std::clamp(rows.CurrentCue(), 0, records), running, 1);
  }

  tables.CueTable = std::move(next.CueTable);
  tables.CueTexts = std::move(next.CueTexts);
  tables.MessageTexts = std::move(next.MessageTexts);
  tables.Hosts = std::move(next.Hosts);
  tables.FadeTenths = std::move(next.FadeTenths);
  tables.Ids = std::move(next.Ids);
  tables.NextCueId = next.NextCueId;
  tables.DecimalSeparator = separator;
  tables.ChannelCountField = next.ChannelCountField;
  tables.ShowLock = next.ShowLock;
  tables.CueOrderProblem = next.CueOrderProblem;
  tables.CueOrderNumber = next.CueOrderNumber;
  tables.CueOrderText = next.CueOrderText;
  tables.CueOrderRow = next.CueOrderRow;
  tables.CueCount = records;
  tables.ReadFrom = readFrom;
  rows = kept;

  return showCues(path, tables, settings, host, op);
}

CueReadStatus followOwnCueFileChange(const QString& path, CueFile& cueFile, CueTables& tables,
                                     CuePlaybackRows& rows, const CueFileChange& change,
                                     const CueReadSettings& settings, CueReadHost& host, Operator& op) {
  const QFileInfo info(path);
  // Tables of another file, or a file whose length is not what the change leaves: read it.
  const qint64 expected =
      qint64(tables.CueCount) + (change.moved.kind() == CueRowMap::Kind::Inserted  ? change.moved.second()
                                 : change.moved.kind() == CueRowMap::Kind::Deleted ? -change.moved.second()
                                                                                   : 0);
  if (tables.ReadFrom != info.absoluteFilePath() || !cueFile.isOpen() || cueFile.count() != expected)
    return readCueFile(path, cueFile, tables, rows, settings, host, op, change.moved);

  LoadingGuard loading(tables);
  host.processMessages();
  QDir::setCurrent(info.absolutePath());
  followCueFileChange(tables, rows, change, settings.StepsPerSecond);
  tables.DecimalSeparator = separatorOf(settings);
  tables.CuesLoaded = false;  // until the rows are shown, as in a reading
  if (tables.CueCount == 0) return showNoCues(path, tables, rows, settings, host, op);
  return showCues(path, tables, settings, host, op);
}