#include "console/window/cue_list_item.h"

#include <QHash>

namespace {

// One brush per solid colour, shared by every cell painted in it: a show's cells use a handful of
// colours. Anything else (a gradient, a pattern) is kept as it was given.
QVariant shared(const QVariant& value) {
  if (value.typeId() != QMetaType::QBrush) return value;
  const QBrush brush = value.value<QBrush>();
  if (brush.style() != Qt::SolidPattern || !brush.transform().isIdentity()) return value;
  static QHash<QRgb, QVariant> brushes;
  const QRgb colour = brush.color().rgba();
  auto found = brushes.constFind(colour);
  if (found != brushes.cend()) return *found;
  if (brushes.size() >= 256) return value;  // no end of colours: stop sharing rather than grow
  return *brushes.insert(colour, value);
}

}  // namespace

CueListItem::CueListItem(const QString& text, Qt::Alignment alignment, int rowColour)
    : QTableWidgetItem(UserType), text_(text), rowColour_(rowColour) {
  if (alignment) alignment_ = QVariant::fromValue(alignment);
}

// The field that keeps `role`, or none.
QVariant CueListItem::*CueListItem::kept(int role) {
  switch (role) {
    case Qt::TextAlignmentRole:
      return &CueListItem::alignment_;
    case Qt::ForegroundRole:
      return &CueListItem::foreground_;
    case Qt::BackgroundRole:
      return &CueListItem::background_;
    case Qt::UserRole:
      return &CueListItem::rowColour_;
  }
  return nullptr;
}

QVariant CueListItem::data(int role) const {
  if (role == Qt::DisplayRole || role == Qt::EditRole) return text_;
  const auto field = kept(role);
  return field ? this->*field : QTableWidgetItem::data(role);
}

void CueListItem::setData(int role, const QVariant& value) {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    const QString text = value.toString();
    if (text == text_) return;
    text_ = text;
    changed(Qt::DisplayRole);
    return;
  }
  const auto field = kept(role);
  if (!field) {
    QTableWidgetItem::setData(role, value);
    return;
  }
  QVariant& kept = this->*field;
  if (kept.isValid() && kept == value) return;
  kept = shared(value);
  changed(role);
}

// What a plain item does after a change: the list is told, repaints the cell and sends
// itemChanged.
void CueListItem::changed(int role) {
  QTableWidget* table = tableWidget();
  if (!table) return;
  const QModelIndex index = table->model()->index(row(), column());
  const QList<int> roles =
      role == Qt::DisplayRole ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{role};
  emit table->model()->dataChanged(index, index, roles);
}
