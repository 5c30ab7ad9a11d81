// The cue list as a view over the cue tables: its cells come from the tables, the colours the
// console paints on rows stay until the look is applied again, and a new reading keeps the cursor
// where its row still is.

#include "console/window/cue_list_model.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include "console/editors/cue_list_editing.h"
#include "console/engine/console_colours.h"
#include "console/engine/cue_tables.h"
#include "platform/record_file.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

// One cue row as the tests set it: up and down are the fade times in tenths, and the other fields
// go into the cue table's columns of the same names.
struct Cue {
  int number, colour, up, down, timingMode, startMode, advanceAfter, loopTarget, kind;
  const char* description;
};

// Table rows are 1-based, so row r is taken from cues[r - 1]; the tables are resized first so
// every row written exists. The separator is the one the Time column shows, as in "3:5,5" when it
// is a comma.
void fill(CueTables& t, const std::vector<Cue>& cues, QChar separator = '.') {
  t.resize(int(cues.size()));
  t.CueCount = int(cues.size());
  t.DecimalSeparator = separator;
  for (int r = 1; r <= int(cues.size()); ++r) {
    const Cue& c = cues[size_t(r - 1)];
    t.CueTable[CueColumn::Number][r] = c.number;
    t.CueTable[CueColumn::RowColour][r] = c.colour;
    t.CueTable[CueColumn::TimingMode][r] = c.timingMode;
    t.CueTable[CueColumn::StartMode][r] = c.startMode;
    t.CueTable[CueColumn::AdvanceAfter][r] = c.advanceAfter;
    t.CueTable[CueColumn::LoopTarget][r] = c.loopTarget;
    t.CueTable[CueColumn::CueKind][r] = c.kind;
    t.FadeTenths[size_t(r)] = CueFadeTenths{c.up, c.down};
    // The tables keep descriptions in Windows-1252, so the UTF-8 literal is converted before it is
    // stored.
    t.CueTexts[CueTextColumn::Description][r] = toWindows1252(QString::fromUtf8(c.description));
  }
}

// Row 2 has split times (30 up, 55 down, timing mode 1) and follows the cue before it; row 3
// advances after itself; rows 1 and 3 carry a row colour.
const std::vector<Cue> kThree = {
    {100, 0x0000FF, 30, 0, 0, 0, 0, 0, 0, "Preset"},
    {1250, 0, 30, 55, 1, 1, 0, 0, 0, "Caf\xc3\xa9"},
    {300, 0x00FF00, 25, 0, 0, 0, 1, 0, 0, "Last"},
};

// An absent role reads as an empty string, which is how "no text" is checked.
QString text(const CueListModel& m, int row, int column, int role = Qt::DisplayRole) {
  return m.index(row, column).data(role).toString();
}

// Packs the brush as red in the low byte and blue in the high byte, so QColor(255, 0, 0) reads
// 0x0000FF; -1 means the cell has no brush for that role.
int brushColour(const CueListModel& m, int row, int column, int role) {
  const QVariant v = m.index(row, column).data(role);
  if (!v.isValid()) return -1;
  const QColor c = v.value<QBrush>().color();
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

TEST(CueListModel, CellsComeFromTheTables) {
  CueTables t;
  fill(t, kThree, ',');
  CueListModel m(t);
  // The model reads nothing at construction; rows appear only once showCues runs.
  EXPECT_EQ(m.rowCount(), 0) << "nothing shown before the rows are read";
  m.showCues();
  ASSERT_EQ(m.rowCount(), 3);
  ASSERT_EQ(m.columnCount(), 4);
  struct Case {
    int row, column;
    QString shown;
  };
  // Numbers are in hundredths (100 shows "1", 1250 shows "12.5") and times in tenths (30 shows
  // "3", 25 shows "2,5"), with split times shown as up:down.
  for (const Case& c : {Case{0, 0, "1"}, Case{0, 1, "Preset"}, Case{0, 2, "3"}, Case{0, 3, ""},
                        Case{1, 0, "12.5"}, Case{1, 1, QString::fromUtf8("Caf\u00e9")}, Case{1, 2, "3:5,5"},
                        Case{1, 3, CueListModel::iconText(kCueIconFollow)}, Case{2, 2, "2,5"},
                        Case{2, 3, CueListModel::iconText(kCueIconAdvanceAfter)}}) {
    SCOPED_TRACE(QString("%1,%2").arg(c.row).arg(c.column).toStdString());
    EXPECT_EQ(text(m, c.row, c.column), c.shown);
    // Only the description column leaves its alignment unset.
    EXPECT_EQ(m.index(c.row, c.column).data(Qt::TextAlignmentRole).isValid(), c.column != 1);
  }
  EXPECT_EQ(m.index(1, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
  // The user role carries the row colour, so the delegate can read it without the brushes.
  EXPECT_EQ(m.index(0, 2).data(Qt::UserRole).toInt(), 0x0000FF);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Call");
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Description");
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Time");
  EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), "");
  EXPECT_FALSE(m.index(3, 0).isValid());
}

// The model's colour accessors take a 1-based row and a 0-based column, so background(1, 0) is the
// cell at index(0, 0).
TEST(CueListModel, TheLookPaintsEveryRowAndPaintedRowsKeepTheirColoursUntilItIsAppliedAgain) {
  CueTables t;
  fill(t, kThree);
  CueListModel m(t);
  m.showCues();
  // Read, no look yet: the row colour as text everywhere, no background.
  EXPECT_EQ(brushColour(m, 1, 0, Qt::ForegroundRole), 0);
  EXPECT_EQ(brushColour(m, 0, 3, Qt::ForegroundRole), 0x0000FF);
  EXPECT_EQ(brushColour(m, 0, 0, Qt::BackgroundRole), -1);
  EXPECT_EQ(m.background(1, 0), 0) << "a cell without a background reads 0";

  // Under LightOnDefault a row colour of 0 is drawn light, a non-zero row colour is kept as the
  // text colour, and the marker column keeps the row colour in every case.
  m.paintAll(0x123456, CueListModel::Look::LightOnDefault);
  EXPECT_EQ(m.textColour(2, 0), 0xF0FBFF) << "row colour 0 shows light";
  EXPECT_EQ(m.textColour(1, 2), 0x0000FF);
  EXPECT_EQ(m.textColour(2, 3), 0) << "the icon column keeps the row colour";
  EXPECT_EQ(brushColour(m, 2, 1, Qt::BackgroundRole), 0x123456);

  // Each setter tells the view with one dataChanged for each call: setBackground covers columns 1
  // to 3 of the row, and setNumberBackground covers column 0 alone.
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  m.setBackground(2, 1, 0xF0FBFF);
  m.setTextColour(2, 0x000000);
  m.setNumberBackground(2, 0x0C50DA);
  ASSERT_EQ(changed.size(), 3);
  EXPECT_EQ(changed[0].at(0).toModelIndex(), m.index(1, 1));
  EXPECT_EQ(changed[0].at(1).toModelIndex(), m.index(1, 3));
  EXPECT_EQ(changed[0].at(2).value<QList<int>>(), QList<int>{Qt::BackgroundRole});
  EXPECT_EQ(changed[1].at(2).value<QList<int>>(), QList<int>{Qt::ForegroundRole});
  EXPECT_EQ(m.background(2, 0), 0x0C50DA);
  EXPECT_EQ(m.background(2, 3), 0xF0FBFF);
  EXPECT_EQ(brushColour(m, 1, 2, Qt::ForegroundRole), 0);
  EXPECT_EQ(m.background(1, 1), 0x123456) << "other rows keep the look";
  // A setter that changes nothing sends no signal; the spy count stays at 3.
  m.setNumberBackground(2, 0x0C50DA);
  EXPECT_EQ(changed.size(), 3) << "the same colour again tells nothing";

  m.setBackground(3, 0, kRangeColour);
  EXPECT_EQ(m.background(3, 0), kRangeColour);
  // Applying the look again wipes every painted colour, the range colour and the set text colour
  // included; row 2 goes back to the light text for row colour 0.
  m.paintAll(0x000000, CueListModel::Look::LightOnDefault);
  for (int row : {1, 2, 3}) {
    EXPECT_EQ(m.background(row, 0), 0);
    EXPECT_EQ(m.background(row, 1), 0);
  }
  EXPECT_EQ(m.textColour(2, 1), 0xF0FBFF);
  // Row 4 lies past the three rows, so the lookup answers -1 and does not fail.
  EXPECT_EQ(m.background(4, 0), -1) << "outside the list";
}

TEST(CueListModel, ANewReadingKeepsTheCursorOnItsRowAndRowsComeAndGoAtTheEnd) {
  CueTables t;
  fill(t, kThree);
  CueListModel m(t);
  m.showCues();
  QItemSelectionModel cursor(&m);
  cursor.setCurrentIndex(m.index(1, 0), QItemSelectionModel::NoUpdate);
  m.setTextColour(2, 0x000000);
  // Reading the same number of rows again keeps the cursor's index but drops colours set since the
  // last reading.
  m.showCues();  // the same number of rows read again
  EXPECT_EQ(cursor.currentIndex().row(), 1);
  EXPECT_EQ(m.textColour(2, 0), 0) << "the new reading shows every row as read";
  EXPECT_EQ(m.textColour(1, 0), 0x0000FF);

  // With one row fewer, the model removes the extra row from the end in a single signal (last row
  // 2) and leaves the cursor on row 1.
  fill(t, {kThree[0], kThree[1]});
  QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
  m.showCues();
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed[0].at(1).toInt(), 2);
  EXPECT_EQ(m.rowCount(), 2);
  EXPECT_EQ(cursor.currentIndex().row(), 1);

  // Rows can be removed only as a run that reaches the last row, so (0, 1) is refused and (0, 2)
  // empties the list.
  EXPECT_FALSE(m.removeRows(0, 1)) << "rows go only from the end";
  EXPECT_TRUE(m.removeRows(0, 2));
  EXPECT_EQ(m.rowCount(), 0);
  fill(t, kThree);
  m.showCues();
  EXPECT_EQ(m.rowCount(), 3);
}

TEST(CueListModel, ClearedCellsShowNothingUntilTheNextReading) {
  CueTables t;
  fill(t, kThree);
  CueListModel m(t);
  m.showCues();
  // Clearing keeps the row count but drops each cell's data, so backgrounds read -1 until the next
  // reading.
  m.clearCells();
  EXPECT_EQ(m.rowCount(), 3);
  for (int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole), int(Qt::UserRole)})
    EXPECT_FALSE(m.index(0, 0).data(role).isValid());
  EXPECT_EQ(m.background(1, 0), -1);
  m.showCues();
  EXPECT_EQ(text(m, 0, 0), "1");
}

}  // namespace

// ---- The cue list of the main window -------------------------------------------------------------

namespace {

// Four cues, the second with its own text colour, in a started window. The highlight expected
// depends on DarkColor: grey for 2, otherwise the light highlight.
struct LookedList {
  LookedList() {
    CueRecord red = ConsoleWindow::cue(200, {});
    red.textColour = 0x0000FF;
    w.writeShow({ConsoleWindow::cue(100, {}), red, ConsoleWindow::cue(300, {}), ConsoleWindow::cue(400, {})});
    w.start();
  }
  CueListModel& list() { return *probe(w.form).cueListModel(); }
  int highlight() const { return w.S.DarkColor == 2 ? 0x808080 : 0xF0FBFF; }
  ConsoleWindow w;
};

TEST(CueListLook, TheSelectedRowIsHighlightedAndGetsItsColoursBackWhenTheNextIsSelected) {
  LookedList l;
  CueListModel& m = l.list();
  // Row 4 is never selected here, so its background stands for the list's unselected colour.
  const int background = m.background(4, 1);
  const int text = m.textColour(2, 0);
  EXPECT_EQ(text, 0x0000FF) << "the row's own colour";
  l.w.form->LoadCue(2);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(m.background(2, c), l.highlight()) << c;
  EXPECT_EQ(m.background(2, 0), l.highlight());
  // Under DarkColor 2 the text colour of a highlighted row is not checked.
  if (l.w.S.DarkColor != 2)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.textColour(2, c), 0x000000) << c;
  // Selecting the next cue puts back the colours row 2 had before it was highlighted, its own red
  // text included.
  l.w.form->LoadCue(3);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(m.background(2, c), background) << c;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.textColour(2, c), text) << c;
  EXPECT_EQ(m.background(3, 1), l.highlight());
}

TEST(CueListLook, AShiftRangeIsMarkedAndTheNextSelectionWithoutShiftGivesItsRowsTheListsColours) {
  LookedList l;
  CueListModel& m = l.list();
  const int background = m.background(4, 1);
  // Row 3's text colour before the range is the colour the whole range is expected to take once it
  // is cleared.
  const int thirdsText = m.textColour(3, 0);
  l.w.form->LoadCue(1);
  CueListEditing& editing = l.w.form->cueListEditing();
  // The Shift press comes before the click, so the click extends from the loaded cue 1 to row 3
  // and does not simply select it.
  editing.cuelistMouseDown(Qt::ShiftModifier);
  editing.cuelistClickCell(3);
  EXPECT_TRUE(editing.rangeMarked());
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.background(r, c), kRangeColour) << r << "," << c;
  EXPECT_EQ(m.background(4, 0), background) << "outside the range";
  l.w.form->LoadCue(4);
  EXPECT_FALSE(editing.rangeMarked());
  // The range takes the colours the row selected in it had before it was highlighted, the red row's
  // text too.
  for (int r = 1; r <= 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.background(r, c), background) << r << "," << c;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.textColour(r, c), thirdsText) << r << "," << c;
  }
  EXPECT_EQ(m.background(4, 1), l.highlight());
}

}  // namespace
