/*
 * Loads a whole cue file into the cue tables and playback rows, then hands on to the host.
 * readCueFile checks that the file exists and is within the size limit. It reads records in runs
 * and decodes each in place, using fillRow and checkOrder, into a separate CueTables. Only then
 * does it move those tables into the caller's, so an exception part-way leaves the previous show's
 * rows in place. LoadingGuard holds LoadingCues for the whole reading. For a non-empty file the
 * host hears, in this order: processMessages, cueListLoaded, each follow-spot cue, cuesLoaded,
 * submastersRead, readingFinished.
 */
#include "console/engine/cue_reader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "platform/file_limits.h"

namespace {

// Keeps LoadingCues set for the length of a reading, also when it ends with an error.
class LoadingGuard {
 public:
  explicit LoadingGuard(CueTables& t) : t_(t) { t_.LoadingCues = true; }
  ~LoadingGuard() { t_.LoadingCues = false; }
  // Copying is deleted so no copy's destructor can clear the flag while the reading still runs.
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;

 private:
  CueTables& t_;
};

// The records of a reading are read from the file in runs of this many (about 1.2 MB) and decoded
// where they lie: a show at the size limit is read in a few dozen system calls.
constexpr int kRecordsPerRun = 1024;

// Timings are converted from the record's values to ticks at settings.StepsPerSecond; the other
// columns are copied as they stand.
void fillRow(CueTables& t, int r, const CueRecordView c, const CueReadSettings& settings) {
  auto& T = t.CueTable;
  T[CueColumn::Number][r] = c.cueNumber();
  T[CueColumn::RowColour][r] = c.textColour();
  T[CueColumn::FadeUpTicks][r] = fadeTicks(c.fadeUpTime(), settings.StepsPerSecond);
  T[CueColumn::FadeDownTicks][r] = fadeTicks(c.fadeDownTime(), settings.StepsPerSecond);
  T[CueColumn::UpDelayTicks][r] = fadeTicks(c.upDelay(), settings.StepsPerSecond);
  T[CueColumn::DownDelayTicks][r] = fadeTicks(c.downDelay(), settings.StepsPerSecond);
  T[CueColumn::StartMode][r] = c.startMode();
  T[CueColumn::AdvanceAfter][r] = c.advanceAfter();
  T[CueColumn::TimingMode][r] = c.timingMode();
  T[CueColumn::LoopTarget][r] = c.loopTarget();
  T[CueColumn::LoopCount][r] = c.loopCount();
  T[CueColumn::LoopFileKey][r] = c.loopFileKey();
  T[CueColumn::CueKind][r] = c.cueKind();
  T[CueColumn::Unused][r] = 0;
  T[CueColumn::Port][r] = c.port();
  T[CueColumn::AdvanceDelay][r] = c.advanceDelay();
  T[CueColumn::TimeCode][r] = c.timeCode();

  // The tables keep copies of the texts and levels: the run they lie in is reused for the next.
  t.CueTexts[CueTextColumn::Description][r] = c.description().toByteArray();
  t.CueTexts[CueTextColumn::Levels][r] = c.levels().toByteArray();
  // Message texts and hosts are set only for records that have them, so rows without them add no
  // entry.
  if (!c.messageText().isEmpty()) t.MessageTexts.set(r, c.messageText().toByteArray());
  if (!c.host().isEmpty()) t.Hosts.set(r, c.host().toByteArray());

  // The unconverted fade up and down times are kept beside their tick counts.
  t.FadeTenths[r] = CueFadeTenths{c.fadeUpTime(), c.fadeDownTime()};
}

// The order check: a number not above the one before (0 before the first) is remembered.
void checkOrder(CueTables& t, int r, int32_t number, int32_t previous, QByteArrayView descriptionBytes) {
  // Only strictly rising numbers pass: 100 after 200, or 100 after 100, is flagged.
  if (number > previous) return;
  const QString description = fromWindows1252(descriptionBytes);
  // Each problem overwrites the last, so after a reading the last flagged row is the one
  // remembered.
  t.CueOrderProblem = true;
  // Integer division, e.g. a stored 1250 is remembered as 12.
  t.CueOrderNumber = number / 100;
  t.CueOrderText = description;
  t.CueOrderRow = r;
  // An equal number is marked as a duplicate in the text; a lower one keeps the bare description.
  if (number == previous)
    t.CueOrderText = "Duplicate- " + QString::number(t.CueOrderNumber) + " " + description;
}

void readSubmasters(const QString& path, const CueReadSettings& settings, CueReadHost& host, Operator& op) {
  const QString name = submasterFileNameFor(path, settings.UseRepPlot, settings.ProgramFolder);
  const SubmasterFileSetup setup = readSubmasterFileSetup(name, settings.MaxChannels, settings.WarmUpLevel);
  // A submaster file error is only a warning: the setup still goes to the host.
  if (!setup.error.isEmpty()) op.tell("Submaster File problem", setup.error, DialogIcon::Warning);
  host.submastersRead(setup);
}

}  // namespace

CueReadStatus readCueFile(const QString& path, CueFile& cueFile, CueTables& tables, CuePlaybackRows& rows,
                          const CueReadSettings& settings, CueReadHost& host, Operator& op,
                          const std::optional<CueRowMap>& moved) {
  LoadingGuard loading(tables);
  // Cleared first so that an early return never keeps the previous show's order warning.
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

  // The previous file is closed before the new one opens; a failing open throws with nothing open.
  cueFile.close();
  if (!cueFile.open(path)) throw CueFileError("Cannot open the cue file \"" + path + "\".");
  host.processMessages();
  // From here until the end CuesLoaded is false; if an exception follows, it stays false while the
  // tables keep the previous show.
  tables.CuesLoaded = false;
  QDir::setCurrent(info.absolutePath());
  const qint64 count = cueFile.count();
  // Leaves room for records + 1 within an int.
  if (count > std::numeric_limits<int>::max() - 1)
    throw CueFileError("The cue file \"" + path + "\" is too large.");
  const int records = int(count);
  tables.CueFileRecords = records;

  if (records == 0) {
    // Nothing of the previous show may stay playable.
    tables.CueCount = 0;
    tables.resize(0);
    tables.ChannelCountField = 0;
    tables.ShowLock = 0;
    tables.CueOrderNumber = 0;
    tables.CueOrderText.clear();
    tables.CueOrderRow = 0;
    // ReadFrom is still recorded, so a later reading of the same file counts as the same show when
    // rows are followed.
    tables.ReadFrom = info.absoluteFilePath();
    rows = CuePlaybackRows{};
    host.cueListLoaded();
    readSubmasters(path, settings, host, op);
    host.readingFinished();
    return CueReadStatus::Empty;
  }

  // Built aside and taken over whole, so an error part-way leaves the previous tables intact.
  CueTables next;
  // NextCueId carries over so ids continue from the previous tables.
  next.NextCueId = tables.NextCueId;
  next.resize(records);
  // An empty setting falls back to '.'; otherwise only its first character is used.
  const QChar separator = settings.DecimalSeparator.isEmpty() ? QChar('.') : settings.DecimalSeparator[0];
  // Starting at 0 means a first cue numbered 0 or below is flagged.
  int32_t previous = 0;
  QByteArray run;
  for (int first = 0; first < records; first += kRecordsPerRun) {
    // The last run is shorter: 2500 records are read as 1024, 1024 and 452.
    const int n = std::min(kRecordsPerRun, records - first);
    if (!cueFile.readRun(first, n, run))
      throw CueFileError("Read error on cue file \"" + path + "\" at record " + QString::number(first) +
                         ". " + cueFile.errorString());
    for (int i = 0; i < n; ++i) {
      // Each view is a slice of the run buffer, whose bytes are overwritten by the next run.
      const CueRecordView c(QByteArrayView(run).sliced(qsizetype(i) * kCueRecordSize, kCueRecordSize));
      // Rows count from 1: the file's record 0 is row 1.
      const int r = first + i + 1;
      // The channel count and lock come from the first record only.
      if (r == 1) {
        next.ChannelCountField = c.channelCountField();
        next.ShowLock = c.lock();
      }
      fillRow(next, r, c, settings);
      checkOrder(next, r, c.cueNumber(), previous, c.description());
      previous = c.cueNumber();
    }
  }

  next.CueCount = records;
  const QString readFrom = info.absoluteFilePath();
  CuePlaybackRows kept;
  // Rereading the same file follows the current and running rows to where those cues now lie,
  // using moved when given. A different file clamps the current row to 0..records, e.g. 40 with 30
  // records becomes 30, and drops a running row outside that range to 0.
  if (tables.ReadFrom == readFrom) {
    kept = followPlaybackRows(rows, followCues(tables, next, moved), records);
  } else {
    const int running = rows.RunningCue() > records || rows.RunningCue() < 0 ? 0 : rows.RunningCue();
    kept = CuePlaybackRows(std::clamp(rows.CurrentCue(), 0, records), running, 1);
  }

  // Members are moved one by one, so fields not listed, such as LoadingCues and CuesLoaded, keep
  // their own values.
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

  host.cueListLoaded();
  // Follow-spot cues are reported after cueListLoaded, one call per such row.
  for (int r = 1; r <= records; ++r)
    if (tables.CueTable[CueColumn::CueKind][r] == kCueFollowspotAlert) host.followSpotCueRead(r);

  // Set only once every row and the playback rows are in place.
  tables.CuesLoaded = true;
  host.cuesLoaded();
  readSubmasters(path, settings, host, op);
  host.readingFinished();
  return CueReadStatus::Loaded;
}
