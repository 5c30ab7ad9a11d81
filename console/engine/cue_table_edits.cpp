/*
 * Brings the cue tables in line with a change the console itself wrote to the cue file, without
 * reading the file back. followCueFileChange first moves rows as the change's row map says
 * (insert, delete or swap), then renumbers, then decodes each written record into its row. Last,
 * it maps the playback rows through the same row map. The per-row columns move together through
 * forEachColumn. Message texts and hosts are held apart and are moved by their own calls.
 */
#include "console/engine/cue_table_edits.h"

#include <algorithm>

namespace {

int rowsOf(const CueTables& t) {
  // Row 0 is unused, so a column of size n holds n-1 rows. CueCount is capped to that and is never
  // negative.
  return std::max(0, std::min(t.CueCount, int(t.CueTable[CueColumn::Number].size()) - 1));
}

// Every per-row column of the tables, to move their entries alike.
template <typename F>
void forEachColumn(CueTables& t, F f) {
  for (auto& column : t.CueTable) f(column);
  for (auto& column : t.CueTexts) f(column);
  f(t.FadeTenths);
  f(t.Ids);
}

void insertRows(CueTables& t, int at, int count) {
  forEachColumn(t, [at, count](auto& column) {
    using Entry = typename std::decay_t<decltype(column)>::value_type;
    column.insert(column.begin() + at, size_t(count), Entry());
  });
  // Inserted rows get fresh identities from NextCueId, while moved rows keep theirs.
  for (int r = at; r < at + count; ++r) t.Ids[size_t(r)] = t.NextCueId++;
}

void deleteRows(CueTables& t, int first, int count) {
  forEachColumn(t, [first, count](auto& column) {
    column.erase(column.begin() + first, column.begin() + first + count);
  });
}

void swapRows(CueTables& t, int a, int b) {
  forEachColumn(t, [a, b](auto& column) { std::swap(column[size_t(a)], column[size_t(b)]); });
  const QByteArray messageA = t.MessageTexts.at(a), hostA = t.Hosts.at(a);
  t.MessageTexts.set(a, t.MessageTexts.at(b));
  t.MessageTexts.set(b, messageA);
  t.Hosts.set(a, t.Hosts.at(b));
  t.Hosts.set(b, hostA);
}

void renumberRows(CueTables& t, int rows, int increment) {
  CueRenumbering renumbering(increment);
  auto& numbers = t.CueTable[CueColumn::Number];
  // Every old number goes to the renumbering before any is overwritten, so loop targets are mapped
  // from the numbers as they were.
  for (int r = 1; r <= rows; ++r) renumbering.add(r, numbers[size_t(r)]);
  auto& loopTargets = t.CueTable[CueColumn::LoopTarget];
  for (int r = 1; r <= rows; ++r) {
    numbers[size_t(r)] = renumbering.number(r);
    loopTargets[size_t(r)] = renumbering.loopTarget(loopTargets[size_t(r)]);
  }
}

}  // namespace

void followCueFileChange(CueTables& t, CuePlaybackRows& rows, const CueFileChange& change,
                         int stepsPerSecond) {
  const int was = rowsOf(t);
  const CueRowMap& moved = change.moved;
  int now = was;
  switch (moved.kind()) {
    case CueRowMap::Kind::Same:
      break;
    case CueRowMap::Kind::Inserted: {
      // Clamped so that an insert at 0 or past the end lands at row 1 or just after the last row.
      const int at = std::clamp(moved.first(), 1, was + 1);
      const int count = std::max(moved.second(), 0);
      insertRows(t, at, count);
      t.MessageTexts.renumberRows([&moved](int r) { return moved.rowAfter(r); });
      t.Hosts.renumberRows([&moved](int r) { return moved.rowAfter(r); });
      now = was + count;
      break;
    }
    case CueRowMap::Kind::Deleted: {
      const int first = std::clamp(moved.first(), 1, was + 1);
      // The count is cut to the rows that exist from first on. With 10 rows, deleting 5 from row 9
      // deletes 2 and leaves 8.
      const int count = std::clamp(moved.second(), 0, was + 1 - first);
      deleteRows(t, first, count);
      t.MessageTexts.renumberRows([&moved](int r) { return moved.rowAfter(r); });
      t.Hosts.renumberRows([&moved](int r) { return moved.rowAfter(r); });
      now = was - count;
      break;
    }
    case CueRowMap::Kind::Swapped:
      if (moved.first() >= 1 && moved.first() <= was && moved.second() >= 1 && moved.second() <= was)
        swapRows(t, moved.first(), moved.second());
      break;
  }
  t.CueCount = now;
  t.CueFileRecords = now;
  // Renumbering comes first, so whatever setRow writes from a written record is not changed by it
  // afterwards.
  if (change.renumberedBy > 0) renumberRows(t, now, change.renumberedBy);
  for (const CueWrittenRow& w : change.written) {
    if (w.row < 1 || w.row > now) continue;
    const QByteArray bytes = w.record.encode();
    t.setRow(w.row, CueRecordView(bytes), stepsPerSecond);
  }
  t.checkOrder();
  t.CuesLoaded = now > 0;

  // Entry 0 stays 0. Each old row r maps to where the change moved it, and the playback rows
  // follow that map to the new row count.
  std::vector<int> newRows(size_t(was) + 1, 0);
  for (int r = 1; r <= was; ++r) newRows[size_t(r)] = moved.rowAfter(r);
  rows = followPlaybackRows(rows, newRows, now);
}
