#pragma once

#include <QPixmap>

#include "console/editors/cut_text_tips.h"

// How the main window's cue list draws its cells. The console paints every colour of the list itself
// (the row colours, the selected row's highlight, the played cue's number cell), so the toolkit's own
// selection and current-cell marks are left out. The marker column shows an image per marker, a
// badge that reads the same on every look of the list (light, skin and black rows), and a cell whose
// text is cut short shows the whole text as its tooltip.
class CueListDelegate : public CutTextTips {
  Q_OBJECT

 public:
  static constexpr int kMarkerColumn = 3;

  using CutTextTips::CutTextTips;

  // The image of the marker `glyph` (the text the list's model gives the marker column), `size`
  // pixels square.
  static QPixmap markerImage(const QString& glyph, int size);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
