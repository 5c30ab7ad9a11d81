/*
 * Rewrites one channel's byte in the level records of chosen cues. parseCueList turns the cue text
 * into ranges of hundredths. applyBulkChange checks the channels and levels before touching the
 * file, then scans the cue tables once per range. A matching record is read from the file only
 * when its level really changes, and it is written back at once. Each changed record is kept by
 * row, so later ranges build on its new levels, and the kept records become the outcome's list.
 */
#include "console/engine/bulk_channel_change.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "console/engine/console_state.h"
#include "console/engine/cue_file.h"
#include "console/engine/level_math.h"
#include "console/engine/tavro_utils.h"

namespace {
int32_t hundredths(const QString& text) {
  const double v = StrToFloatSafe(text.trimmed()) * 100.0;
  if (!std::isfinite(v)) return 0;
  // Rounds and clamps into the int32 range before the cast, so a huge number saturates instead of
  // overflowing; " 2.5" gives 250.
  return int32_t(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}
}  // namespace

std::vector<CueRange> parseCueList(const QString& text) {
  std::vector<CueRange> out;
  for (const QString& element : text.split(',')) {
    if (element.trimmed().isEmpty()) continue;
    // Only the first dash splits the element, so "3-5" gives {300, 500`}`. A range written high to
    // low matches no cue, since the scan needs a <= number <= b.
    const qsizetype dash = element.indexOf('-');
    if (dash >= 0) {
      out.push_back({hundredths(element.left(dash)), hundredths(element.mid(dash + 1))});
    } else {
      const int32_t n = hundredths(element);
      out.push_back({n, n});
    }
  }
  return out;
}

BulkOutcome applyBulkChange(CueFile& file, const EngineState& S, const BulkChangeRequest& q) {
  BulkOutcome out;
  if (q.channel.isEmpty() || !file.isOpen()) return out;
  // Universe 2 channels are numbered from 513, so channel 5 there becomes 517 before the range
  // check.
  const int offset = q.universe2 ? 512 : 0;
  const int ch = StrToIntSafe(q.channel) + offset;
  if (q.cues.isEmpty()) return out;
  int ch2 = 0;
  if (q.mode == BulkMode::Move) {
    if (q.target.isEmpty()) return out;
    ch2 = StrToIntSafe(q.target) + offset;
  }
  // Every channel is checked before anything is written.
  std::vector<int> channels{ch};
  if (q.mode == BulkMode::Move) channels.push_back(ch2);
  for (int c : channels) {
    // The channel must also fit the level record, whose byte for it is at index ch - 1.
    if (c < 1 || c > S.MaxChannels || c > kCueLevelCount) {
      out.status = BulkStatus::ChannelOutOfRange;
      out.badChannel = c;
      return out;
    }
  }
  int newLevel = StrToIntSafe(q.newLevel);
  int oldLevel = StrToIntSafe(q.oldLevel);
  // Raw channels take DMX values. The others take percent, refused above 100 and then converted.
  // The old level is checked only in Change mode, the one mode that compares it.
  if (!S.RawChannels[size_t(ch)]) {
    if (newLevel > 100 || (q.mode == BulkMode::Change && oldLevel > 100)) {
      out.status = BulkStatus::IntensityChannel;
      return out;
    }
    newLevel = percentToDmx(std::max(0, newLevel));
    oldLevel = percentToDmx(std::max(0, oldLevel));
  }
  newLevel = std::clamp(newLevel, 0, 255);
  oldLevel = std::clamp(oldLevel, 0, 255);
  // A Move leaves this level on the source channel, and Change never sets a level below it.
  const uint8_t warmUp = uint8_t(S.Fixtures.WarmUpLevels[size_t(ch)] & 0xFF);

  const std::vector<CueRange> ranges = parseCueList(q.cues);
  const CueTables& t = S.Cues;
  const auto& numbers = t.CueTable[CueColumn::Number];
  // The scan stops at the smallest of the cue count, the file's record count and the table rows
  // past row 0, so no index passes any of them.
  const qint64 records = std::min<qint64>({t.CueCount, file.count(), qint64(numbers.size()) - 1,
                                           qint64(t.CueTexts[CueTextColumn::Levels].size()) - 1});
  // The cues are chosen and their levels taken from the tables, which hold what the file holds; a
  // record is read only to be written, once, and stays here for the next range that changes it.
  std::map<int, CueRecord> written;  // by row
  out.status = BulkStatus::Done;
  for (const CueRange& range : ranges) {
    for (qint64 r = 0; r < records; ++r) {
      const int row = int(r) + 1;
      if (numbers[size_t(row)] < range.a || numbers[size_t(row)] > range.b) continue;
      auto kept = written.find(row);
      // A row changed by an earlier range uses its kept levels, not the table text. Short texts
      // are padded with zero bytes.
      QByteArray levels =
          kept != written.end() ? kept->second.levels : t.CueTexts[CueTextColumn::Levels][size_t(row)];
      if (levels.size() < kCueLevelCount) levels.append(QByteArray(kCueLevelCount - levels.size(), '\0'));
      const uint8_t before = uint8_t(levels[ch - 1]);
      bool changed = false;
      switch (q.mode) {
        case BulkMode::AddTo:
          changed = before != newLevel;
          levels[ch - 1] = char(newLevel);
          break;
        case BulkMode::Move:
          // Counts as a change when either the target's or the source's byte differs.
          changed = uint8_t(levels[ch2 - 1]) != before || before != warmUp;
          levels[ch2 - 1] = char(before);
          levels[ch - 1] = char(warmUp);
          break;
        case BulkMode::Change:
          // Only cues at exactly the old level change, never below the warm-up level: old 0, new 0
          // and warm-up 20 turn a 0 into 20.
          if (before == oldLevel) {
            const uint8_t after =
                uint8_t(std::max<int>(newLevel, S.Fixtures.WarmUpLevels[size_t(ch)]) & 0xFF);
            changed = after != before;
            levels[ch - 1] = char(after);
          }
          break;
      }
      if (changed) {
        // A row in two ranges is read once and written each time it changes.
        if (kept == written.end()) kept = written.emplace(row, file.readRecord(r)).first;
        kept->second.levels = levels;
        file.writeRecord(r, kept->second);
        ++out.recordsWritten;
      }
      // The list is taken to be in ascending order: past the end of the range, the scan stops.
      if (r + 1 < records && numbers[size_t(row + 1)] > range.b) break;
    }
  }
  // The map keeps rows ascending, so the written records are listed in row order.
  for (auto& [row, record] : written) out.change.written.push_back({row, std::move(record)});
  return out;
}
