/*
 * Edits the four sound-to-light bands in a four-row grid, where each row holds a band's channel
 * list and its minimum, loaded from the band file each time the window is shown and written back
 * by Save. Readosc fills the grid and passes each band's minimum to applyMinimum. scButton2Click
 * checks every minimum, writes all bands, and only after the file is saved hands each band to
 * apply. The band file's path is asked of bandFile at every read and write, so a changed path is
 * picked up without rebuilding the window.
 */
#include "console/editors/s2l_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/engine/preference_rules.h"
#include "platform/ini_file.h"
#include "platform/message_dialog.h"

namespace {

// The grid's row count, the file's section names "1".."4" and the size of Save's arrays all come
// from this one value.
constexpr int kBands = 4;

// Only digits and blanks can be typed into the grid.
class DigitsDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The validator is added only when the default editor is a QLineEdit; the pattern also accepts
  // empty text, so a cell can be cleared.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ]*"), line));
    return editor;
  }
};

}  // namespace

// apply and applyMinimum may be empty and are checked before each call; bandFile is called without
// a check, so it must be set.
TS2Lset::TS2Lset(std::function<QString()> bandFile, std::function<void(int, const QString&, int)> apply,
                 std::function<void(int, int)> applyMinimum, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bandFile_(std::move(bandFile)),
      apply_(std::move(apply)),
      applyMinimum_(std::move(applyMinimum)) {
  setObjectName("S2Lset");
  setWindowTitle("Sound2Light Channels");
  setFixedSize(249, 211);
  oscgrid = new QTableWidget(kBands, 3, this);
  oscgrid->setObjectName("oscgrid");
  oscgrid->setHorizontalHeaderLabels({"Band", "Dimmer-DMX", "Min."});
  oscgrid->verticalHeader()->hide();
  oscgrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  oscgrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  oscgrid->setItemDelegate(new DigitsDelegate(oscgrid));
  for (int b = 0; b < kBands; ++b) {
    // The band column is only ItemIsEnabled, so it cannot be selected or edited; the other two
    // cells get empty items so item(b, 1) and item(b, 2) are never null in Readosc and Save.
    auto* label = new QTableWidgetItem("    " + QString::number(b + 1));
    label->setFlags(Qt::ItemIsEnabled);
    oscgrid->setItem(b, 0, label);
    oscgrid->setItem(b, 1, new QTableWidgetItem);
    oscgrid->setItem(b, 2, new QTableWidgetItem);
  }
  // Widths are shares of 233: 233*20/100 = 46 for the band, 233*15/100 = 34 for the minimum, and
  // the list takes the rest less 8, 233-46-34-8 = 145.
  const int w = 233;
  oscgrid->setColumnWidth(0, w * 20 / 100);
  oscgrid->setColumnWidth(2, w * 15 / 100);
  oscgrid->setColumnWidth(1, w - w * 20 / 100 - w * 15 / 100 - 8);
  auto* save = new QPushButton("Save", this);
  save->setObjectName("scButton2");
  auto* exit = new QPushButton("Exit", this);
  exit->setObjectName("scButton1");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(oscgrid);
  layout->addLayout(buttons);
  // A refused or failed Save leaves the window open with the operator's edits in place.
  connect(save, &QPushButton::clicked, this, [this] {
    if (scButton2Click()) close();
  });
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
}

void TS2Lset::showEvent(QShowEvent* event) {
  // Reloading before the base show means every opening shows the file, discarding unsaved edits
  // from an earlier opening.
  Readosc();
  QDialog::showEvent(event);
}

void TS2Lset::Readosc() {
  const IniFile ini(bandFile_());
  for (int b = 1; b <= kBands; ++b) {
    const QString section = QString::number(b);
    oscgrid->item(b - 1, 1)->setText(cellFromBandList(ini.readString(section, "DMX", QString())));
    // A missing key reads as an empty list or a minimum of 0; each minimum is applied at once on
    // reading, while the lists reach the console only through Save.
    const int minimum = ini.readInteger(section, "Min", 0);
    oscgrid->item(b - 1, 2)->setText(QString::number(minimum));
    if (applyMinimum_) applyMinimum_(b, minimum);
  }
}

bool TS2Lset::scButton2Click() {
  // Every row is checked before anything is written, so a refused row leaves the file whole.
  std::array<QString, kBands> lists;
  std::array<int, kBands> minimums{};
  for (int b = 0; b < kBands; ++b) {
    lists[size_t(b)] = bandListFromCell(oscgrid->item(b, 1)->text());
    if (!bandMinimumFromCell(oscgrid->item(b, 2)->text(), minimums[size_t(b)])) {
      showNotice("Sound2Light Channels",
                 "The minimum of band " + QString::number(b + 1) + " is not a number.", DialogIcon::Error);
      return false;
    }
  }
  // The file is opened only once all rows have passed the check.
  IniFile ini(bandFile_());
  for (int b = 1; b <= kBands; ++b) {
    ini.writeString(QString::number(b), "DMX", lists[size_t(b - 1)]);
    ini.writeInteger(QString::number(b), "Min", minimums[size_t(b - 1)]);
  }
  // On a failed save apply is never called, so the console keeps its previous bands.
  if (!ini.save()) {
    showNotice("Sound2Light Channels",
               "The band file " + bandFile_() + " could not be written.\n" + ini.errorString(),
               DialogIcon::Error);
    return false;
  }
  for (int b = 1; b <= kBands; ++b)
    if (apply_) apply_(b, lists[size_t(b - 1)], minimums[size_t(b - 1)]);
  return true;
}
