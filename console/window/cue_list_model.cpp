/*
 * Presents the cue tables as a four-column table whose cells are read from CueTables when they are
 * asked for. Model row i is cue row i + 1. rows_ is the row count the view knows, and it changes
 * only through showCues and removeRows, which add or drop rows at the end. Colours come from a
 * list-wide background_ and look_, plus per-row Paint overrides in painted_. In each override, any
 * part equal to kLook follows the look. The setters resolve a row's current paint with paintOf,
 * change one part, and hand it to setPaint. setPaint stores only what differs from the look and
 * signals the columns it touched.
 */
#include "console/window/cue_list_model.h"

#include <QBrush>
#include <QColor>

#include "console/engine/console_colours.h"
#include "console/engine/cue_tables.h"

namespace {

constexpr int kColumns = 4;
// The text colour used in the LightOnDefault look for rows whose row colour is 0, as a BGR value.
constexpr int kLightText = 0xF0FBFF;

// One brush per colour the list paints in: a list shows a handful of colours, and a brush of its
// own for every cell painted would be made and freed again at every paint.
QVariant brushOf(int colour) {
  static QHash<int, QVariant> brushes;
  auto found = brushes.constFind(colour);
  if (found != brushes.cend()) return *found;
  const QVariant brush = QBrush(bgr(colour));
  // Past 256 distinct colours, brushes are still built on every call but no longer cached.
  if (brushes.size() < 256) brushes.insert(colour, brush);  // no end of colours: stop keeping
  return brush;
}

}  // namespace

CueListModel::CueListModel(const CueTables& tables, QObject* parent)
    : QAbstractTableModel(parent), tables_(tables) {}

void CueListModel::showCues() {
  // A negative CueCount is treated as zero rows.
  const int rows = std::max(0, tables_.CueCount);
  // Growth inserts only the new tail. With rows_ 10 and 12 cues, model rows 10..11 are inserted;
  // shrinking to 8 removes model rows 8..9.
  if (rows > rows_) {
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  cellsCleared_ = false;
  background_ = kNone;
  look_ = Look::RowColour;
  painted_.clear();
  // Every remaining cell is signalled as changed, because its text and colours may differ from the
  // tables now being read.
  allChanged();
}

void CueListModel::clearRows() { removeRows(0, rows_); }

bool CueListModel::removeRows(int row, int count, const QModelIndex& parent) {
  // Only a tail can be removed: row + count must equal rows_. With rows_ 10, removeRows(7, 3)
  // succeeds and removeRows(5, 3) returns false.
  if (parent.isValid() || row < 0 || count < 0 || row + count != rows_) return false;
  if (count == 0) return true;
  beginRemoveRows(QModelIndex(), row, rows_ - 1);
  rows_ = row;
  // painted_ is keyed by cue row. After the removal, model rows 0..row-1 remain, which are cue
  // rows 1..row, so only keys above row are dropped.
  painted_.removeIf([row](const auto& paint) { return paint.key() > row; });
  endRemoveRows();
  return true;
}

void CueListModel::clearCells() {
  cellsCleared_ = true;
  painted_.clear();
  allChanged();
}

void CueListModel::paintAll(int background, Look look) {
  background_ = background;
  look_ = look;
  painted_.clear();
  allChanged();
}

void CueListModel::setBackground(int row, int first, int colour) {
  Paint p = paintOf(row);
  // A first of 0 or less also covers the number cell, so both parts of the paint change.
  if (first <= 0) p.number = colour;
  p.background = colour;
  setPaint(row, p, std::max(first, 0), kColumns - 1, Qt::BackgroundRole);
}

void CueListModel::setNumberBackground(int row, int colour) {
  Paint p = paintOf(row);
  p.number = colour;
  setPaint(row, p, 0, 0, Qt::BackgroundRole);
}

void CueListModel::setTextColour(int row, int colour) {
  Paint p = paintOf(row);
  p.text = colour;
  // Only columns 0-2 are signalled, because column 3's text always shows the row colour.
  setPaint(row, p, 0, 2, Qt::ForegroundRole);
}

int CueListModel::background(int row, int column) const {
  if (!shows(row) || column < 0 || column >= kColumns) return -1;
  const Paint p = paintOf(row);
  const int32_t colour = column == 0 ? p.number : p.background;
  // A missing background reads as 0. Callers such as the selection code tell "off the list" apart
  // by checking for -1.
  return colour == kNone ? 0 : colour;
}

int CueListModel::textColour(int row, int column) const {
  if (!shows(row) || column < 0 || column >= kColumns) return -1;
  return column == 3 ? rowColour(row) : paintOf(row).text;
}

int CueListModel::rowColour(int row) const {
  const auto& colours = tables_.CueTable[CueColumn::RowColour];
  // Cue rows are 1-based and index the table column directly. Any row outside 1..rows_ or past the
  // table's end gives 0.
  return row >= 1 && row <= rows_ && size_t(row) < colours.size() ? colours[size_t(row)] : 0;
}

// Each mark is a glyph the fonts installed with the console have (a stopwatch or a watch would be
// an empty box): a clock face with its hand for the advance-after cues, a clock face with a filled
// quarter for the time-code cues.
QString CueListModel::iconText(int icon) {
  switch (icon) {
    case kCueIconAdvanceAfter:
      return "◷";
    case kCueIconFollow:
      return "↓";
    case kCueIconFollowspot:
      return "◎";
    case kCueIconOsc:
      return "✉";
    case kCueIconFile:
      return "▤";
    case kCueIconTimeCode:
      return "◔";
    case kCueIconLoop:
      return "↻";
  }
  return {};
}

int CueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CueListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The view's 0-based row becomes a cue row, so everything below uses the same numbering as the
  // tables.
  const int row = index.row() + 1, column = index.column();
  if (!shows(row) || column >= kColumns) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (column) {
        case 0:
          return tables_.numberText(row);
        case 1:
          return tables_.description(row);
        case 2:
          return tables_.timeText(row);
        default:
          return iconText(tables_.icon(row));
      }
    case Qt::TextAlignmentRole:
      // The description column gets no alignment value, which leaves the view's default; every
      // other column is centred.
      return column == 1 ? QVariant() : QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ForegroundRole:
      return brushOf(textColour(row, column));
    case Qt::BackgroundRole: {
      const Paint p = paintOf(row);
      const int32_t colour = column == 0 ? p.number : p.background;
      // An invalid value leaves the background to the view or delegate, which is how cells look
      // before any look is applied.
      return colour == kNone ? QVariant() : brushOf(colour);
    }
    case Qt::UserRole:
      return rowColour(row);
  }
  return {};
}

QVariant CueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  // The marker column has an empty caption.
  static const char* const captions[kColumns] = {"Call", "Description", "Time", ""};
  return section >= 0 && section < kColumns ? QString(captions[section]) : QVariant();
}

Qt::ItemFlags CueListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool CueListModel::shows(int row) const {
  // CueCount and the table size are checked as well as rows_, so cells read nothing if the tables
  // shrink before showCues runs. clearCells blanks every row through cellsCleared_.
  return !cellsCleared_ && row >= 1 && row <= rows_ && row <= tables_.CueCount &&
         size_t(row) < tables_.CueTable[CueColumn::RowColour].size();
}

int CueListModel::lookText(int row) const {
  const int colour = rowColour(row);
  return look_ == Look::LightOnDefault && colour == 0 ? kLightText : colour;
}

CueListModel::Paint CueListModel::paintOf(int row) const {
  // For a row with no entry, value() returns a default Paint whose three parts are all kLook, so
  // the row follows the look.
  Paint p = painted_.value(row);
  if (p.number == kLook) p.number = background_;
  if (p.background == kLook) p.background = background_;
  if (p.text == kLook) p.text = lookText(row);
  return p;
}

void CueListModel::setPaint(int row, const Paint& paint, int firstColumn, int lastColumn, int role) {
  if (!shows(row)) return;
  // Only what differs from the look is kept.
  Paint kept = paint;
  // A colour equal to the current look is stored as kLook, so a later paintAll with a new
  // background also carries this row along. For example, with background_ 0x202020, setting
  // 0x202020 stores kLook.
  if (kept.number == background_) kept.number = kLook;
  if (kept.background == background_) kept.background = kLook;
  if (kept.text == lookText(row)) kept.text = kLook;
  const Paint before = painted_.value(row);
  // Nothing is stored or signalled when the normalised paint equals what is already kept.
  if (before.number == kept.number && before.background == kept.background && before.text == kept.text)
    return;
  // A row that matches the look entirely is dropped from painted_, so the table holds only rows
  // that really differ.
  if (kept.plain())
    painted_.remove(row);
  else
    painted_.insert(row, kept);
  emit dataChanged(index(row - 1, firstColumn), index(row - 1, lastColumn), {role});
}

void CueListModel::allChanged() {
  // An empty list emits nothing, since index(-1, …) would be invalid.
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1));
}
