/*
 * Shows a cell's whole text as a tooltip when its drawn width exceeds the cell minus its focus
 * margins; other cells show none.
 */
#include "console/editors/cut_text_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool CutTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem shown = option;
  initStyleOption(&shown, index);
  const QString text = shown.text;
  // Each side loses the style's focus-frame margin plus one pixel.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &shown, view) + 1;
  if (!text.isEmpty() && shown.fontMetrics.horizontalAdvance(text) > option.rect.width() - 2 * margin) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
  }
  // Handled without a tooltip, so any tooltip already shown closes.
  QToolTip::hideText();
  event->ignore();
  return true;
}
