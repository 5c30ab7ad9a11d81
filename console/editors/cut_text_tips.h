#pragma once

#include <QStyledItemDelegate>

// Cells of an item view whose text is cut short by their column show their whole text as a tooltip
// (a cell that has a tooltip of its own shows that one).
class CutTextTips : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};
