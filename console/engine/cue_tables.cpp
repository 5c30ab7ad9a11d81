#include "console/engine/cue_tables.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/record_file.h"

void CueTables::resize(int records) {
  const size_t n = size_t(qMax(records, 0)) + 1;
  for (auto& column : CueTable) column.assign(n, 0);
  for (auto& column : CueTexts) column.assign(n, QByteArray());
  MessageTexts.clear();
  Hosts.clear();
  FadeTenths.assign(n, CueFadeTenths());
}

QString CueTables::description(int row) const {
  const auto& c = CueTexts[CueTextColumn::Description];
  return row >= 0 && size_t(row) < c.size() ? fromWindows1252(c[row]) : QString();
}

QString CueTables::messageText(int row) const { return fromWindows1252(MessageTexts.at(row)); }

QString CueTables::host(int row) const { return fromWindows1252(Hosts.at(row)); }

void SparseRowTexts::set(int row, const QByteArray& text) {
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
  const int64_t n = int64_t(tenths) * stepsPerSecond;
  int64_t q = n / 10;
  const int64_t rem = n % 10;  // same sign as n
  if (rem > 5 || (rem == 5 && (q % 2) != 0))
    ++q;
  else if (rem < -5 || (rem == -5 && (q % 2) != 0))
    --q;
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
  const uint64_t a = negative ? uint64_t(-value) : uint64_t(value);
  QString text = QString::number(a / scale);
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
  if (startMode == 1 && loopTarget <= 0) return kCueIconFollow;
  if (advanceAfter == 1) return kCueIconAdvanceAfter;
  if (loopTarget > 0) return kCueIconLoop;
  if (cueKind == 2) return kCueIconFollowspot;
  if (cueKind == 1) return kCueIconFile;
  if (cueKind == 3) return kCueIconOsc;
  if (startMode == 2) return kCueIconTimeCode;
  return kCueIconNone;
}

namespace {

int32_t numberAt(const CueTables& t, int row) { return t.CueTable[CueColumn::Number][size_t(row)]; }

// The row of `after` holding `number`, nearest to `near` (`near` itself first); 0 when none does.
int rowOfNumber(const CueTables& after, int32_t number, int near) {
  if (near >= 1 && near <= after.CueCount && numberAt(after, near) == number) return near;
  int best = 0;
  for (int r = 1; r <= after.CueCount; ++r)
    if (numberAt(after, r) == number && (best == 0 || std::abs(r - near) < std::abs(best - near))) best = r;
  return best;
}

}  // namespace

CuePlaybackRows followPlaybackRows(const CuePlaybackRows& rows, const CueTables& before,
                                   const CueTables& after, CueRowsFollow how) {
  const int count = std::max(after.CueCount, 0);
  // The row of `after` that holds the cue `row` held in `before`; -1 when `row` named no cue there.
  auto follow = [&](int row) {
    if (row < 1 || row > before.CueCount || size_t(row) >= before.CueTable[CueColumn::Number].size())
      return -1;
    if (how == CueRowsFollow::Places) return row <= count ? row : 0;
    return rowOfNumber(after, numberAt(before, row), row);
  };
  auto within = [count](int row) { return row < 0 || row > count ? 0 : row; };

  const int current = follow(rows.CurrentCue());
  const int running = follow(rows.RunningCue());
  const int last = follow(rows.LastSelectedRow());
  return CuePlaybackRows(current > 0 ? current : std::clamp(rows.CurrentCue(), 0, count),
                         running > 0 ? running : within(rows.RunningCue()),
                         last >= 0 ? last : within(rows.LastSelectedRow()));
}
