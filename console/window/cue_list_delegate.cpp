/*
 * Draws the cue list's cells. For every cell, initStyleOption removes the toolkit's selection and
 * focus states, so the colours the model supplies are what shows. In the marker column it also
 * removes the text, so the base paint draws only the cell's background. paint then reads the glyph
 * from the model and draws a badge over that background. markerImage renders that badge once for
 * each glyph and size, and keeps it in a static cache that all delegates share.
 */
#include "console/window/cue_list_delegate.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// A dark blue badge with a light rim and a white mark: it stands apart from black, dark grey and
// light rows alike, and from the selected row's highlight.
const QColor kBadge(0x1f, 0x4f, 0xa8);
const QColor kRim(0xf0, 0xf0, 0xf0);
const QColor kMark(0xff, 0xff, 0xff);

}  // namespace

QPixmap CueListDelegate::markerImage(const QString& glyph, int size) {
  static QHash<QString, QPixmap> images;  // by glyph and size: a handful in a run
  const QString key = glyph + '/' + QString::number(size);
  if (auto found = images.constFind(key); found != images.cend()) return *found;
  QPixmap image(size, size);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A half-pixel inset puts the 1-pixel rim on pixel centres, so antialiasing does not cut the rim
  // off at the image edge.
  const QRectF badge = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(kRim, 1));
  p.setBrush(kBadge);
  p.drawRoundedRect(badge, size / 5.0, size / 5.0);
  QFont font = QApplication::font();
  font.setBold(true);
  // The glyph is three quarters of the badge, with a floor of 6 pixels: size 8 gives 6 and size 22
  // gives 16.
  font.setPixelSize(std::max(6, size * 3 / 4));
  p.setFont(font);
  p.setPen(kMark);
  p.drawText(image.rect(), Qt::AlignCenter, glyph);
  p.end();
  // Once 64 images are cached, new ones are still drawn and returned but are not kept.
  if (images.size() < 64) images.insert(key, image);
  return image;
}

void CueListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Without this, the style would draw its own highlight and focus frame over the row colours the
  // model supplies.
  option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  if (index.column() == kMarkerColumn) {
    option->text.clear();
    option->features &= ~QStyleOptionViewItem::HasDisplay;
  }
}

void CueListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (index.column() != kMarkerColumn) return;
  const QString glyph = index.data(Qt::DisplayRole).toString();
  if (glyph.isEmpty()) return;
  // The badge is the smaller side of the cell less 4, clamped to 8..22. A 120×20 cell gives 16; a
  // 120×40 cell gives 36, which becomes 22.
  const int size = std::clamp(std::min(option.rect.width(), option.rect.height()) - 4, 8, 22);
  const QRect at(option.rect.center().x() - size / 2 + 1, option.rect.center().y() - size / 2 + 1, size,
                 size);
  painter->drawPixmap(at, markerImage(glyph, size));
}
