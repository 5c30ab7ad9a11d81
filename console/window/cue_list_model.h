#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <cstdint>

struct CueTables;

// The main window's cue list as a view over the cue tables: the cells are read from the tables when
// the list paints them (number, description, Time column, icon, the row's text colour), so the list
// keeps nothing per cue of its own beyond the colours the console paints on some rows.
//
// Rows: model row i is cue row i + 1 of the tables. The colour operations take cue rows (1-based)
// and BGR colour values (0x00BBGGRR), as the console names its colours.
//
// Colours: every row has the list's background (none until the list's look is first applied) and,
// in columns 0-2, the text colour the look gives its row colour (`CueTable` column 1); column 3
// always shows the row colour. The console repaints single rows (the selected row, a marked range,
// the number cell of the cue fading or played); only such rows, while they differ from the look,
// are kept, in a table of their own.
class CueListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The list's look: how a row's text colour comes from its row colour.
  enum class Look : uint8_t {
    RowColour,       // the row colour itself (also before any look was applied)
    LightOnDefault,  // the row colour, or 0xF0FBFF for a row colour of 0 (skin and black looks)
  };

  explicit CueListModel(const CueTables& tables, QObject* parent = nullptr);

  // Shows the tables' rows as read: as many rows as the tables hold cues, every cell as the tables
  // give it, no painted colours and no background (the look is applied afterwards). Rows are added
  // or taken away at the end, so the cursor and the scroll position stay where they can.
  void showCues();
  // No rows (a show closed or about to be read again).
  void clearRows();
  // Every cell shows nothing until the next showCues (the rows stay).
  void clearCells();

  // The look of every row: `background` for all four cells (cleared paint of every row), text by
  // `look`.
  void paintAll(int background, Look look);
  // Cue row `row`: the background of columns `first`..3, the text colour of columns 0-2.
  void setBackground(int row, int first, int colour);
  void setNumberBackground(int row, int colour);  // column 0 only
  void setTextColour(int row, int colour);

  // The colours a cell shows (BGR); a cell without a background reads 0, a row outside the list -1.
  int background(int row, int column) const;
  int textColour(int row, int column) const;
  // The row colour of cue row `row` (`CueTable` column 1); 0 outside the list.
  int rowColour(int row) const;

  // The glyph the icon column shows for a `CueIcon`.
  static QString iconText(int icon);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Rows go only from the end (the rows are the tables' rows): a tail, or all of them.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  static constexpr int32_t kLook = INT32_MIN;  // a part of a row's paint that follows the look
  static constexpr int32_t kNone = -1;         // no background
  struct Paint {
    int32_t number = kLook;      // background of column 0
    int32_t background = kLook;  // background of columns 1-3
    int32_t text = kLook;        // text colour of columns 0-2
    bool plain() const { return number == kLook && background == kLook && text == kLook; }
  };

  bool shows(int row) const;  // cue row `row` is a row of the list with cells
  int lookText(int row) const;
  Paint paintOf(int row) const;
  void setPaint(int row, const Paint& paint, int firstColumn, int lastColumn, int role);
  void allChanged();

  const CueTables& tables_;
  int rows_ = 0;
  bool cellsCleared_ = false;
  int32_t background_ = kNone;
  Look look_ = Look::RowColour;
  QHash<int, Paint> painted_;  // by cue row
};
