/*
 * Holds a cue file in memory as parallel per-row columns and turns rows into display text. resize
 * sizes every column and gives each row a new identity. setRow fills one row from a record, and
 * checkOrder scans the number column. followCues and followPlaybackRows carry identities and
 * playback rows across a re-reading, using a CueRowMap when the console knows where cues went and
 * cue numbers otherwise. fadeTicks rounds record times into ticks, and the FadeTenths column keeps
 * the times as written.
 */
#include "console/engine/cue_tables.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/record_file.h"

void CueTables::resize(int records) {
  // Entry 0 is never a row, so records rows need records + 1 entries; a negative count leaves
  // entry 0 alone.
  const size_t n = size_t(qMax(records, 0)) + 1;
  for (auto& column : CueTable) column.assign(n, 0);
  for (auto& column : CueTexts) column.assign(n, QByteArray());
  MessageTexts.clear();
  Hosts.clear();
  FadeTenths.assign(n, CueFadeTenths());
  Ids.assign(n, 0);
  // NextCueId only grows, so each row gets an identity no earlier cue held, and entry 0 stays 0
  // ("no cue").
  for (size_t r = 1; r < n; ++r) Ids[r] = NextCueId++;
}

void CueTables::setRow(int r, const CueRecordView c, int stepsPerSecond) {
  auto& T = CueTable;
  T[CueColumn::Number][r] = c.cueNumber();
  T[CueColumn::RowColour][r] = c.textColour();
  T[CueColumn::FadeUpTicks][r] = fadeTicks(c.fadeUpTime(), stepsPerSecond);
  T[CueColumn::FadeDownTicks][r] = fadeTicks(c.fadeDownTime(), stepsPerSecond);
  T[CueColumn::UpDelayTicks][r] = fadeTicks(c.upDelay(), stepsPerSecond);
  T[CueColumn::DownDelayTicks][r] = fadeTicks(c.downDelay(), stepsPerSecond);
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

  // The tables keep copies of the texts and levels: the bytes viewed may be reused for the next.
  CueTexts[CueTextColumn::Description][r] = c.description().toByteArray();
  CueTexts[CueTextColumn::Levels][r] = c.levels().toByteArray();
  MessageTexts.set(r, c.messageText().toByteArray());
  Hosts.set(r, c.host().toByteArray());

  // Ticks are rounded and cannot give the tenths back at every fade rate, so the Time column reads
  // these instead.
  FadeTenths[r] = CueFadeTenths{c.fadeUpTime(), c.fadeDownTime()};
}

void CueTables::checkOrder() {
  CueOrderProblem = false;
  CueOrderNumber = 0;
  CueOrderText.clear();
  CueOrderRow = 0;
  const auto& numbers = CueTable[CueColumn::Number];
  // Bounded by both CueCount and the column length, so a CueCount larger than the columns cannot
  // index past them.
  const int rows = std::min<int>(CueCount, int(numbers.size()) - 1);
  // Each problem found replaces the one before: only the last is kept.
  int last = 0;
  for (int r = 1; r <= rows; ++r)
    if (numbers[size_t(r)] <= (r == 1 ? 0 : numbers[size_t(r - 1)])) last = r;
  if (last == 0) return;
  const int32_t number = numbers[size_t(last)];
  const QString text = description(last);
  CueOrderProblem = true;
  // Integer division keeps the whole part, so 1250 becomes 12.
  CueOrderNumber = number / 100;
  CueOrderText = text;
  CueOrderRow = last;
  // Only an equal number counts as a duplicate; on row 1 that means a number of exactly 0.
  if (number == (last == 1 ? 0 : numbers[size_t(last - 1)]))
    CueOrderText = "Duplicate- " + QString::number(CueOrderNumber) + " " + text;
}

CueId CueTables::idOf(int row) const { return row >= 1 && size_t(row) < Ids.size() ? Ids[size_t(row)] : 0; }

int CueTables::rowOf(CueId id) const {
  if (id == 0) return 0;
  const int rows = std::min<int>(CueCount, int(Ids.size()) - 1);
  // Linear search; an id outside the loaded rows gives 0, just like an id never given out.
  for (int r = 1; r <= rows; ++r)
    if (Ids[size_t(r)] == id) return r;
  return 0;
}

QString CueTables::description(int row) const {
  const auto& c = CueTexts[CueTextColumn::Description];
  return row >= 0 && size_t(row) < c.size() ? fromWindows1252(c[row]) : QString();
}

QString CueTables::messageText(int row) const { return fromWindows1252(MessageTexts.at(row)); }

QString CueTables::host(int row) const { return fromWindows1252(Hosts.at(row)); }

void SparseRowTexts::set(int row, const QByteArray& text) {
  // lower_bound keeps rows_ in ascending row order, which at() relies on for its own binary
  // search.
  auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                             [](const std::pair<int, QByteArray>& e, int r) { return e.first < r; });
  if (at != rows_.end() && at->first == row) {
    if (text.isEmpty())
      rows_.erase(at);
    else
      at->second = text;
  } else if (!text.isEmpty()) {
    rows_.insert(at, {row, text});
  }
}

QByteArray SparseRowTexts::at(int row) const {
  auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                             [](const std::pair<int, QByteArray>& e, int r) { return e.first < r; });
  return at != rows_.end() && at->first == row ? at->second : QByteArray();
}

QString CueTables::numberText(int row) const {
  const auto& c = CueTable[CueColumn::Number];
  return row >= 0 && size_t(row) < c.size() ? cueNumberText(c[row]) : QString();
}

QString CueTables::timeText(int row) const {
  const auto& mode = CueTable[CueColumn::TimingMode];
  if (row < 0 || size_t(row) >= FadeTenths.size() || size_t(row) >= mode.size()) return {};
  const CueFadeTenths& t = FadeTenths[size_t(row)];
  return cueTimeText(t.up, t.down, mode[row], DecimalSeparator);
}

int CueTables::icon(int row) const {
  for (const auto& c : CueTable)
    if (row < 0 || size_t(row) >= c.size()) return kCueIconNone;
  return cueIcon(CueTable[CueColumn::StartMode][row], CueTable[CueColumn::AdvanceAfter][row],
                 CueTable[CueColumn::LoopTarget][row], CueTable[CueColumn::CueKind][row]);
}

int32_t fadeTicks(int32_t tenths, int stepsPerSecond) {
  // The multiplication is done in 64 bits so it cannot overflow before rounding; the % remainder
  // keeps the sign of n.
  const int64_t n = int64_t(tenths) * stepsPerSecond;
  int64_t q = n / 10;
  const int64_t rem = n % 10;  // same sign as n
  // Halves go to the even quotient: tenths 5 at 3 steps gives n=15, q=1, rem 5; q is odd, so the
  // result is 2. Tenths 25 at 1 step gives q=2, rem 5, and stays 2.
  if (rem > 5 || (rem == 5 && (q % 2) != 0))
    ++q;
  else if (rem < -5 || (rem == -5 && (q % 2) != 0))
    --q;
  // Results outside int32 saturate at the limits instead of wrapping.
  if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (q < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(q);
}

namespace {
// value / 10^digits as the shortest decimal text.
QString scaledText(int64_t value, int digits, QChar separator) {
  int64_t scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const bool negative = value < 0;
  // The magnitude is taken as unsigned, and the sign is added back as text at the end.
  const uint64_t a = negative ? uint64_t(-value) : uint64_t(value);
  QString text = QString::number(a / scale);
  // 1205 with digits 2 gives a whole part of 12 and a fraction "05", so the result is "12.05";
  // with 1250 the fraction "50" is chopped to "5", giving "12.5".
  QString fraction = QString::number(a % scale).rightJustified(digits, '0');
  while (fraction.endsWith('0')) fraction.chop(1);
  if (!fraction.isEmpty()) text += separator + fraction;
  return negative ? "-" + text : text;
}
}  // namespace

QString cueNumberText(int32_t hundredths) { return scaledText(hundredths, 2, '.'); }

QString tenthsText(int32_t tenths, QChar decimalSeparator) { return scaledText(tenths, 1, decimalSeparator); }

QString cueTimeText(int32_t fadeUpTenths, int32_t fadeDownTenths, int32_t timingMode,
                    QChar decimalSeparator) {
  QString text = tenthsText(fadeUpTenths, decimalSeparator);
  if (timingMode == 1) text += ':' + tenthsText(fadeDownTenths, decimalSeparator);
  return text;
}

int cueIcon(int32_t startMode, int32_t advanceAfter, int32_t loopTarget, int32_t cueKind) {
  // Order decides the icon: a follow cue with a loop target shows the loop icon, and advance-after
  // wins over a loop target.
  if (startMode == 1 && loopTarget <= 0) return kCueIconFollow;
  if (advanceAfter == 1) return kCueIconAdvanceAfter;
  if (loopTarget > 0) return kCueIconLoop;
  if (cueKind == 2) return kCueIconFollowspot;
  if (cueKind == 1) return kCueIconFile;
  if (cueKind == 3) return kCueIconOsc;
  if (startMode == 2) return kCueIconTimeCode;
  return kCueIconNone;
}

int CueRowMap::rowAfter(int row) const {
  switch (kind_) {
    case Kind::Same:
      return row;
    case Kind::Inserted:
      // Inserted at 3, count 2: old row 5 becomes row 7, and rows 1 and 2 stay where they are.
      return row < a_ ? row : row + b_;
    case Kind::Deleted:
      // Deleted at 3, count 2: rows 3 and 4 map to 0 (gone), and row 6 becomes row 4.
      return row < a_ ? row : row < a_ + b_ ? 0 : row - b_;
    case Kind::Swapped:
      return row == a_ ? b_ : row == b_ ? a_ : row;
  }
  return 0;
}

int CueRowMap::rowBefore(int row) const {
  switch (kind_) {
    case Kind::Same:
      return row;
    case Kind::Inserted:
      // The inverse of rowAfter: new rows at..at+count-1 had no cue before and give 0.
      return row < a_ ? row : row < a_ + b_ ? 0 : row - b_;
    case Kind::Deleted:
      return row < a_ ? row : row + b_;
    case Kind::Swapped:
      return row == a_ ? b_ : row == b_ ? a_ : row;
  }
  return 0;
}

namespace {

int32_t numberAt(const CueTables& t, int row) { return t.CueTable[CueColumn::Number][size_t(row)]; }

// The rows of a table by cue number, to find a number's rows in a large list at once.
class RowsByNumber {
 public:
  RowsByNumber(const CueTables& t, int rows) {
    rows_.reserve(size_t(rows));
    for (int r = 1; r <= rows; ++r) rows_.push_back({numberAt(t, r), r});
    // Sorting (number, row) pairs puts the rows of one number in row order, which nearest() relies
    // on.
    std::sort(rows_.begin(), rows_.end());
  }
  // The row holding `number` nearest to `near` (`near` itself first, the upper of two as near);
  // 0 when none does.
  int nearest(int32_t number, int near) const {
    // lower_bound finds the first row at or after `near` that holds the number; prev() gives the
    // last row before it.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), std::pair<int32_t, int>{number, near});
    int best = 0;
    if (at != rows_.end() && at->first == number) best = at->second;
    if (at != rows_.begin() && std::prev(at)->first == number) {
      const int above = std::prev(at)->second;
      // A tie goes to the row above: with the number on rows 2 and 6 and near 4, 4-2 <= 6-4, so
      // row 2 wins.
      if (best == 0 || near - above <= best - near) best = above;
    }
    return best;
  }

 private:
  std::vector<std::pair<int32_t, int>> rows_;  // (number, row), ascending
};

int rowsOf(const CueTables& t) {
  // Only rows that exist in every column it reads, and never below 0.
  return std::max(
      0, std::min({t.CueCount, int(t.CueTable[CueColumn::Number].size()) - 1, int(t.Ids.size()) - 1}));
}

}  // namespace

std::vector<int> followCues(const CueTables& before, CueTables& after,
                            const std::optional<CueRowMap>& moved) {
  const int was = rowsOf(before);
  const int now = rowsOf(after);
  std::vector<int> newRows(size_t(was) + 1, 0);
  std::vector<bool> taken(size_t(now) + 1, false);
  // The first target found for a cue wins in newRows, and each target row takes only the first
  // identity carried to it.
  auto carry = [&](int from, int to) {
    if (newRows[size_t(from)] == 0) newRows[size_t(from)] = to;
    if (taken[size_t(to)]) return;
    taken[size_t(to)] = true;
    // Rows of `after` that nothing reaches keep the fresh identities resize gave them, so they
    // count as new cues.
    after.Ids[size_t(to)] = before.Ids[size_t(from)];
  };
  if (moved) {
    // This walks the rows after the change and asks the map where each came from; cues the change
    // made give 0 and are skipped.
    for (int r = 1; r <= now; ++r)
      if (const int from = moved->rowBefore(r); from >= 1 && from <= was) carry(from, r);
  } else {
    const RowsByNumber rows(after, now);
    for (int r = 1; r <= was; ++r)
      if (const int to = rows.nearest(numberAt(before, r), r)) carry(r, to);
  }
  return newRows;
}

CuePlaybackRows followPlaybackRows(const CuePlaybackRows& rows, const std::vector<int>& newRows, int count) {
  count = std::max(count, 0);
  // The row that holds the cue `row` held before; -1 when `row` named no cue.
  auto follow = [&](int row) { return row >= 1 && size_t(row) < newRows.size() ? newRows[size_t(row)] : -1; };
  // Out-of-range rows and -1 (named no cue) become 0.
  auto within = [count](int row) { return row < 0 || row > count ? 0 : row; };

  const int current = follow(rows.CurrentCue());
  const int running = follow(rows.RunningCue());
  const int last = follow(rows.LastSelectedRow());
  // A current row whose cue is gone (0) or that named no cue (-1) is clamped into 0..count. The
  // last-selected row keeps a 0 for a gone cue so nothing is recorded into another cue.
  return CuePlaybackRows(current > 0 ? current : std::clamp(rows.CurrentCue(), 0, count),
                         running > 0 ? running : within(rows.RunningCue()),
                         last >= 0 ? last : within(rows.LastSelectedRow()));
}
