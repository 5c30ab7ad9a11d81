// The cue list's cells: what they keep and what the list is told must be what a plain table item
// keeps and tells, with one brush per colour shared among the cells.

#include "console/window/cue_list_item.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTableWidget>

namespace {

using Change = std::pair<int, QVariant>;

// Every role a cell of the cue list is given or asked for.
const int kRoles[] = {Qt::DisplayRole,    Qt::EditRole,       Qt::TextAlignmentRole, Qt::ForegroundRole,
                      Qt::BackgroundRole, Qt::UserRole,       Qt::FontRole,          Qt::ToolTipRole,
                      Qt::DecorationRole, Qt::CheckStateRole, Qt::UserRole + 1};

TEST(CueListItem, KeepsAndTellsWhatAPlainItemDoes) {
  const std::vector<Change> changes = {
      {Qt::ForegroundRole, QBrush(QColor(10, 20, 30))},
      {Qt::BackgroundRole, QBrush(QColor(1, 2, 3))},
      {Qt::BackgroundRole, QBrush(QColor(1, 2, 3))},  // the same again: nothing to tell
      {Qt::ForegroundRole, QBrush(Qt::black)},
      {Qt::DisplayRole, QString("Act 2")},
      {Qt::EditRole, QString("Act 2")},  // the same text
      {Qt::DisplayRole, QString()},
      {Qt::UserRole, 0x00FF00},
      {Qt::UserRole, 0x00FF00},
      {Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter)},
      {Qt::BackgroundRole, QVariant()},  // taken away
      {Qt::ToolTipRole, QString("kept as a plain item keeps it")},
      {Qt::FontRole, QFont("Sans", 14)},
      {Qt::BackgroundRole, QBrush(QColor(200, 0, 0), Qt::Dense4Pattern)},
  };
  QTableWidget plainList(1, 1), cueList(1, 1);
  auto* plain = new QTableWidgetItem("12.5");
  plain->setTextAlignment(Qt::AlignCenter);
  plain->setData(Qt::UserRole, 0x0000FF);
  auto* cell = new CueListItem("12.5", Qt::AlignCenter, 0x0000FF);
  plainList.setItem(0, 0, plain);
  cueList.setItem(0, 0, cell);
  QSignalSpy plainTold(&plainList, &QTableWidget::itemChanged);
  QSignalSpy cellTold(&cueList, &QTableWidget::itemChanged);
  QSignalSpy cellRoles(cueList.model(), &QAbstractItemModel::dataChanged);
  QSignalSpy plainRoles(plainList.model(), &QAbstractItemModel::dataChanged);
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    plain->setData(changes[i].first, changes[i].second);
    cell->setData(changes[i].first, changes[i].second);
    for (int role : kRoles) EXPECT_EQ(cell->data(role), plain->data(role)) << "role " << role;
    EXPECT_EQ(cellTold.size(), plainTold.size());
    ASSERT_EQ(cellRoles.size(), plainRoles.size());
    if (!cellRoles.isEmpty()) EXPECT_EQ(cellRoles.last().at(2), plainRoles.last().at(2));
  }
  EXPECT_EQ(cell->text(), plain->text());
  // A copy (the list's prototype, a cell moved) keeps everything.
  std::unique_ptr<QTableWidgetItem> copy(cell->clone());
  for (int role : kRoles) EXPECT_EQ(copy->data(role), cell->data(role)) << "role " << role;
}

TEST(CueListItem, CellsOfOneColourShareOneBrush) {
  CueListItem a("1", Qt::AlignCenter, 0), b("2", Qt::AlignCenter, 0), c("3", Qt::AlignCenter, 0);
  a.setForeground(QColor(0x12, 0x34, 0x56));
  b.setForeground(QColor(0x12, 0x34, 0x56));
  c.setForeground(QColor(0x65, 0x43, 0x21));
  const QBrush fa = a.foreground(), fb = b.foreground(), fc = c.foreground();
  EXPECT_EQ(&fa.color(), &fb.color());  // one brush's data
  EXPECT_NE(&fa.color(), &fc.color());
  EXPECT_EQ(fa.color(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(fc.color(), QColor(0x65, 0x43, 0x21));
}

}  // namespace
