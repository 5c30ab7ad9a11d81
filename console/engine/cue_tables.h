#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/engine/cue_record.h"

// The cue file in memory, indexed by cue-list row (row r = record r-1; entry 0 unused; every column
// has records + 1 entries). Filled by the cue reader (ReadCues) from a file, and changed by the
// console's own edits of its cue file from the records they wrote (followCueFileChange);
// everything else reads it.

// A cue's identity in memory: it stays with the cue through every edit of the list (its number,
// its row and its levels may all change), and is never given to another cue. 0 names no cue.
using CueId = uint64_t;

// Columns of `CueTable`.
struct CueColumn {
  enum : int {
    Number = 0,       // cue number x 100
    RowColour = 1,    // text colour of the row (0x00BBGGRR)
    FadeUpTicks = 2,  // fade-up time in fade ticks
    FadeDownTicks = 3,
    UpDelayTicks = 4,
    DownDelayTicks = 5,
    StartMode = 6,     // 0 play key, 1 auto play / follow, 2 time code
    AdvanceAfter = 7,  // 1 = advance after the advance delay
    TimingMode = 8,    // 0 single, 1 split, 2 master fade
    LoopTarget = 9,    // cue number x 100
    LoopCount = 10,
    LoopFileKey = 11,
    CueKind = 12,
    Unused = 13,  // always 0
    Port = 14,
    AdvanceDelay = 15,  // tenths of a second
    TimeCode = 16,      // frames at 25 per second
    Count = 17
  };
};

// Columns of `CueTexts`: 8-bit strings (the record's Windows-1252 characters, without the length
// byte). Levels holds the 1024 level bytes of the record.
struct CueTextColumn {
  enum : int { Description = 0, Levels = 1, Count = 2 };
};

// A text few cues have (an OSC or companion message, a host), kept only for the rows that have it:
// in a large show nearly every cue has none, and an empty text per row would cost more than the
// texts themselves. Rows are given in ascending order by the reader.
class SparseRowTexts {
 public:
  void clear() { rows_.clear(); }
  // Row `row`'s text; an empty text is not kept.
  void set(int row, const QByteArray& text);
  // Row `row`'s text, empty when it has none.
  QByteArray at(int row) const;
  // Rows were inserted or deleted: each kept text moves to row rowAfter(row); a 0 drops it.
  template <typename RowAfter>
  void renumberRows(RowAfter rowAfter) {
    std::vector<std::pair<int, QByteArray>> moved;
    moved.reserve(rows_.size());
    for (auto& [row, text] : rows_)
      if (const int to = rowAfter(row); to > 0) moved.emplace_back(to, std::move(text));
    std::sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    rows_ = std::move(moved);
  }

 private:
  std::vector<std::pair<int, QByteArray>> rows_;  // by ascending row
};

// The fade times of a cue as its record gives them (tenths of a second): the table keeps them as
// fade ticks, which do not give them back at every fade rate, and the cue list's Time column shows
// them as given.
struct CueFadeTenths {
  int32_t up = 0;
  int32_t down = 0;
};

struct CueTables {
  std::array<std::vector<int32_t>, CueColumn::Count> CueTable;
  std::array<std::vector<QByteArray>, CueTextColumn::Count> CueTexts;
  SparseRowTexts MessageTexts;            // the record's message text (OSC command, companion message)
  SparseRowTexts Hosts;                   // the record's host
  std::vector<CueFadeTenths> FadeTenths;  // same rows; entry 0 unused
  std::vector<CueId> Ids;                 // same rows; entry 0 unused
  QChar DecimalSeparator = '.';           // of the Time column, as the last reading was given it
  CueId NextCueId = 1;                    // the identity the next new cue takes

  int CueFileRecords = 0;    // records in the file at the last reading
  int CueCount = 0;          // rows loaded (0 when the file is empty)
  bool CuesLoaded = false;   // a reading completed with rows
  bool LoadingCues = false;  // a reading is running

  // The last out-of-order cue of the last reading.
  bool CueOrderProblem = false;
  int CueOrderNumber = 0;  // whole part of its number / 100
  QString CueOrderText;    // its description, or "Duplicate- " + number + " " + description
  int CueOrderRow = 0;

  // Show-wide fields of record 0 at the last reading (0 when the file is empty).
  int16_t ChannelCountField = 0;
  int16_t ShowLock = 0;  // 1 = locked against cue changes

  // The file the rows were read from (absolute path; empty before the first reading). A reading of
  // the same file again finds the playback rows again in the new rows.
  QString ReadFrom;

  // Sizes every column (and FadeTenths) to records + 1 entries, all zero / empty; every row is a
  // new cue with an identity of its own.
  void resize(int records);
  // Row `r` (an existing entry) takes the fields of the record `c` at `stepsPerSecond` fade steps.
  void setRow(int r, CueRecordView c, int stepsPerSecond);
  // The order check over every row: the last cue whose number is not above the one before it (0
  // before the first) sets CueOrderProblem, CueOrderNumber, CueOrderText and CueOrderRow.
  void checkOrder();

  // The identity of the cue on row `row` (0 outside the rows), and the row of cue `id` (0 when it
  // is not in the list).
  CueId idOf(int row) const;
  int rowOf(CueId id) const;

  // Text columns decoded for display and editing.
  QString description(int row) const;
  QString messageText(int row) const;
  QString host(int row) const;

  // The cue list's cells of a row, made from the tables when they are shown (empty / none outside
  // the rows): the number (cue number / 100 as shortest decimal text), the Time column and the
  // icon (`CueIcon`).
  QString numberText(int row) const;
  QString timeText(int row) const;
  int icon(int row) const;
};

// The playback rows: the selected row (`CurrentCue`), the row of the cue that last ran
// (`RunningCue`) and the row selected before the one selected now (`LastSelectedRow`, where "Yes" to
// the unrecorded-changes question records). 0 = none. Selecting a cue, running it and reading the
// cue file again are the only ways they change; the reader keeps them in range.
class CuePlaybackRows {
 public:
  CuePlaybackRows() = default;
  CuePlaybackRows(int current, int running, int lastSelected)
      : current_(current), running_(running), lastSelected_(lastSelected) {}

  int CurrentCue() const { return current_; }
  int RunningCue() const { return running_; }
  int LastSelectedRow() const { return lastSelected_; }

  // Row `row` is selected: it is the current row and the row remembered for the next selection.
  // Returns the row remembered before.
  int select(int row) {
    current_ = row;
    const int before = lastSelected_;
    lastSelected_ = row;
    return before;
  }
  // The current row moves to `row` without a selection (a remote cue choice, the advance delay).
  void setCurrent(int row) { current_ = row; }
  // The current cue runs (or a loop step plays it): it is the cue that ran last.
  void currentRuns() { running_ = current_; }

 private:
  int current_ = 0;
  int running_ = 0;
  int lastSelected_ = 0;
};

// Where the cues of the list went when the console changed its own cue file: for each row after the
// change, the row the same cue held before it. A cue the change made held no row before.
class CueRowMap {
 public:
  // Every cue kept its row (written in place, renumbered, copied for a backup).
  static CueRowMap same() { return CueRowMap(Kind::Same, 0, 0); }
  // `count` new cues at rows at..at+count-1; the cues from row `at` on moved down by `count`.
  static CueRowMap inserted(int at, int count) { return CueRowMap(Kind::Inserted, at, count); }
  // The cues of rows first..first+count-1 are gone; the cues after them moved up by `count`.
  static CueRowMap deleted(int first, int count) { return CueRowMap(Kind::Deleted, first, count); }
  // The cues of rows a and b traded places.
  static CueRowMap swapped(int a, int b) { return CueRowMap(Kind::Swapped, a, b); }

  // The row before the change of the cue on row `row` after it; 0 for a cue the change made.
  int rowBefore(int row) const;
  // The row after the change of the cue on row `row` before it; 0 for a cue the change removed.
  int rowAfter(int row) const;

  enum class Kind : uint8_t { Same, Inserted, Deleted, Swapped };
  Kind kind() const { return kind_; }
  // Inserted and Deleted: the first row and the count; Swapped: the two rows.
  int first() const { return a_; }
  int second() const { return b_; }

 private:
  CueRowMap(Kind kind, int a, int b) : kind_(kind), a_(a), b_(b) {}
  Kind kind_;
  int a_, b_;
};

// A record the console wrote into its cue file, at row `row` after the change.
struct CueWrittenRow {
  int row = 0;
  CueRecord record;
};

// What the console wrote into its own cue file: where the cues went, every record it wrote (a new
// cue's and every cue written over), and a renumbering of the whole list. The tables follow it
// without the file being read back (followCueFileChange).
struct CueFileChange {
  CueRowMap moved = CueRowMap::same();
  std::vector<CueWrittenRow> written;
  // When above 0: every cue was numbered anew, row r as r x renumberedBy whole cues, and the loop
  // targets followed their cues' numbers (renumberCues).
  int renumberedBy = 0;
};

// Where each cue of `before` stands in `after`, a reading of the same file again (entry 0 unused,
// one entry per row of `before`; 0: the cue is gone). The cues found keep their identities in
// `after`; the others are new cues there. With `moved` the console says where each cue went; without
// it (the file may have changed outside the console) each cue is found by its number, the nearest
// of several cues of that number to the row it held.
std::vector<int> followCues(const CueTables& before, CueTables& after, const std::optional<CueRowMap>& moved);

// The playback rows `rows` (rows of the list before a reading of the same file again) where
// `newRows` (followCues) says their cues went. A row whose cue is gone: the row selected before
// becomes 0 (nothing may be recorded into another cue in its place); the selected row keeps its
// place within the `count` rows; the cue that last finished keeps its place when that row still
// exists, else 0. A row that named no cue before is only kept within the rows.
CuePlaybackRows followPlaybackRows(const CuePlaybackRows& rows, const std::vector<int>& newRows, int count);

// Round(tenths x stepsPerSecond / 10), halves to even, computed exactly.
int32_t fadeTicks(int32_t tenths, int stepsPerSecond);
// Cue number (hundredths) as shortest decimal text: 1250 -> "12.5", 100 -> "1", 1205 -> "12.05".
QString cueNumberText(int32_t hundredths);
// Tenths of a second as shortest decimal text with the given separator: 25 -> "2.5", 30 -> "3".
QString tenthsText(int32_t tenths, QChar decimalSeparator);
// The Time column: fade-up / 10, or for a split fade (timing mode 1) fade-up / 10 ":" fade-down / 10.
QString cueTimeText(int32_t fadeUpTenths, int32_t fadeDownTenths, int32_t timingMode, QChar decimalSeparator);

// Image indexes of the cue list's icon column.
enum CueIcon : int {
  kCueIconNone = -1,
  kCueIconAdvanceAfter = 1,
  kCueIconFollow = 2,
  kCueIconFollowspot = 3,
  kCueIconOsc = 4,
  kCueIconFile = 5,
  kCueIconTimeCode = 6,
  kCueIconLoop = 7,
};
// The first that applies: follow without loop target, advance-after, loop target, follow-spot
// alert, cue is a file, OSC command, time-code start; else none.
int cueIcon(int32_t startMode, int32_t advanceAfter, int32_t loopTarget, int32_t cueKind);
