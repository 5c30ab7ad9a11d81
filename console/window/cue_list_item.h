#pragma once

#include <QBrush>
#include <QTableWidgetItem>

// One cell of the cue list. A show of 500 cues has 2,000 of them, and a plain item keeps each role
// it is given in a list of variants that grows one role at a time, and each colour as a brush of its
// own: about 700 bytes a cell. This one keeps the text, the alignment, the two colours and the row
// colour (Qt::UserRole) in fields, shares one brush per colour among all cells, and tells the list
// of a change as a plain item does. Every other role is kept as a plain item keeps it.
class CueListItem : public QTableWidgetItem {
 public:
  CueListItem(const QString& text, Qt::Alignment alignment, int rowColour);

  QVariant data(int role) const override;
  void setData(int role, const QVariant& value) override;
  QTableWidgetItem* clone() const override { return new CueListItem(*this); }

 private:
  static QVariant CueListItem::*kept(int role);
  void changed(int role);

  QString text_;
  QVariant alignment_;  // invalid: none given
  QVariant rowColour_;
  QVariant foreground_;  // a shared brush
  QVariant background_;
};
