/*
 * Shows the cues or the soft patch as a read-only table in a window that stays on top, with the
 * first column held in place by a second view laid over the main one. Each show and each
 * activation calls FormActivate, which rebuilds the chosen model from the console state, swaps it
 * into both views and sets the column widths again. The overlay follows the main view's scroll
 * position, row height and first-column width. Closing stores the window rectangle in the members
 * and in the settings file, and the next show places the window from those members. The buttons
 * write the current sheet as a workbook or as CSV.
 */
#include "console/editors/spreadsheet_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "console/editors/cut_text_tips.h"
#include "console/editors/spreadsheet_tables.h"
#include "console/editors/window_placement.h"
#include "console/engine/console_state.h"
#include "console/engine/tavro_utils.h"
#include "platform/message_dialog.h"

// The sheet's first column alone.
class TSpreadsheet::FirstColumn : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Reports at most one column, so the overlay view shows only column 0 of whichever sheet is its
  // source; a source with no columns gives 0.
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return std::min(1, QIdentityProxyModel::columnCount(parent));
  }
};

// The models are children of the window; neither is filled until FormActivate rebuilds one.
TSpreadsheet::TSpreadsheet(SpreadsheetHost host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      host_(std::move(host)),
      cues_(new CueSheetModel(this)),
      patch_(new PatchSheetModel(this)),
      firstColumn_(new FirstColumn(this)) {
  setObjectName("Spreadsheet");
  spread = new QTableView(this);
  spread->setObjectName("spread");
  spread->setEditTriggers(QAbstractItemView::NoEditTriggers);
  spread->verticalHeader()->hide();
  spread->setWordWrap(false);
  // The delegate is owned by the view it draws for.
  spread->setItemDelegate(new CutTextTips(spread));  // a description cut short shows whole
  // Rows of one height let the view place them without measuring every row.
  spread->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  spread->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The overlay is a child of the main view and is stacked above its viewport. It covers column 0
  // and its header, so that column does not move when the table scrolls sideways.
  fixedColumn = new QTableView(spread);
  fixedColumn->setObjectName("fixedColumn");
  fixedColumn->setModel(firstColumn_);
  // No focus and no scroll bars: the overlay only mirrors the main view, and keys and scrolling go
  // to the main view.
  fixedColumn->setFocusPolicy(Qt::NoFocus);
  fixedColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fixedColumn->verticalHeader()->hide();
  fixedColumn->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fixedColumn->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fixedColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixedColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixedColumn->setWordWrap(false);
  spread->viewport()->stackUnder(fixedColumn);
  // Scroll values are copied both ways, so the rows of the two views stay level whichever one is
  // scrolled.
  connect(spread->verticalScrollBar(), &QScrollBar::valueChanged, fixedColumn->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(fixedColumn->verticalScrollBar(), &QScrollBar::valueChanged, spread->verticalScrollBar(),
          &QScrollBar::setValue);
  // Only a width change of column 0 alters the overlay's size.
  connect(spread->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    if (column == 0) placeFixedColumn();
  });
  // The window watches the main view's resizes through eventFilter so that it can resize the
  // overlay.
  spread->installEventFilter(this);
  spexport = new QPushButton("Export to XLS", this);
  spexport->setObjectName("spexport");
  spexport->setToolTip("Export to an Excel file");
  spSkinButton1 = new QPushButton("Export to CSV", this);
  spSkinButton1->setObjectName("spSkinButton1");
  spSkinButton1->setToolTip("Export to an Excel file");
  spexit = new QPushButton("Exit", this);
  spexit->setObjectName("spexit");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(spexport);
  buttons->addWidget(spSkinButton1);
  buttons->addStretch();
  buttons->addWidget(spexit);
  auto* v = new QVBoxLayout(this);
  v->addWidget(spread);
  v->addLayout(buttons);
  connect(spexport, &QPushButton::clicked, this, &TSpreadsheet::spexportClick);
  connect(spSkinButton1, &QPushButton::clicked, this, &TSpreadsheet::spSkinButton1Click);
  connect(spexit, &QPushButton::clicked, this, &TSpreadsheet::spexitClick);
}

TSpreadsheet::~TSpreadsheet() {
  if (host_.state && host_.state().LogLevel == -1) WriteLog("begin Spreadsheet Destroy");
}

SheetModel* TSpreadsheet::sheet() const {
  return SpreadPatchView ? static_cast<SheetModel*>(patch_) : static_cast<SheetModel*>(cues_);
}

// The same model is not set again on each activation. Both the main view and the first-column
// proxy are pointed at the new sheet.
void TSpreadsheet::setSheet(SheetModel* model) {
  if (spread->model() != model) spread->setModel(model);
  if (firstColumn_->sourceModel() != model) firstColumn_->setSourceModel(model);
}

// Width and row height are copied from the main view first, so the overlay's rows line up with the
// main view's rows. The overlay sits inside the frame, past the hidden vertical header, and is as
// tall as the header plus the viewport.
void TSpreadsheet::placeFixedColumn() {
  fixedColumn->setColumnWidth(0, spread->columnWidth(0));
  fixedColumn->verticalHeader()->setDefaultSectionSize(spread->verticalHeader()->defaultSectionSize());
  fixedColumn->setGeometry(spread->verticalHeader()->width() + spread->frameWidth(), spread->frameWidth(),
                           spread->columnWidth(0),
                           spread->viewport()->height() + spread->horizontalHeader()->height());
  fixedColumn->verticalScrollBar()->setValue(spread->verticalScrollBar()->value());
}

bool TSpreadsheet::eventFilter(QObject* watched, QEvent* event) {
  // The event is not consumed; the main view still handles its own resize.
  if (watched == spread && event->type() == QEvent::Resize) placeFixedColumn();
  return QWidget::eventFilter(watched, event);
}

void TSpreadsheet::applyWidths() {
  const SheetModel* m = sheet();
  QHeaderView* h = spread->horizontalHeader();
  // One default width for the channel columns; only the others are set one by one.
  h->setDefaultSectionSize(DpiScale(m->columnWidth(m->sheetColumns() - 1)));
  for (int c = 0; c < std::min(3, m->sheetColumns()); ++c)
    spread->setColumnWidth(c, DpiScale(m->columnWidth(c)));
  // Column 0 may have changed width, so the overlay is placed again.
  placeFixedColumn();
}

void TSpreadsheet::ShowCues() {
  setWindowTitle("Cue List");
  // Rebuilt from the host's current state each time, so the list reflects any edits made since the
  // last activation.
  cues_->rebuild(host_.state());
  setSheet(cues_);
  applyWidths();
  spexport->setText(workbookCaption(cues_->sheetColumns()));
}

void TSpreadsheet::ShowPatch() {
  setWindowTitle("Soft Patch List");
  const ConsoleState& S = host_.state();
  QString error;
  // The sheet is shown and sized even when the rebuild fails; the error goes to the host's handler
  // afterwards, and only if a handler is set.
  const bool ok = patch_->rebuild(S.SoftPatchFile, S.MaxChannels, &error);
  setSheet(patch_);
  applyWidths();
  spexport->setText(workbookCaption(patch_->sheetColumns()));
  if (!ok && host_.exceptionHandler) host_.exceptionHandler(error);
}

void TSpreadsheet::FormActivate() {
  if (SpreadPatchView)
    ShowPatch();
  else
    ShowCues();
}

void TSpreadsheet::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Fires on each activation, so returning to the window rebuilds the table.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TSpreadsheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Uses the rectangle that the last close stored, or 800 by 600 at 0,0 before any close.
  placeWindow(*this, QRect(SpreadLeft, SpreadTop, SpreadWidth, SpreadHeight), parentWidget());
  FormActivate();
}

void TSpreadsheet::closeEvent(QCloseEvent* event) {
  if (host_.state().LogLevel == -1) WriteLog("begin Spreadsheet Close");
  // The client rectangle is kept in the members for the next show and also written to the settings
  // file.
  const QRect r = clientRect(*this);
  SpreadTop = r.y();
  SpreadLeft = r.x();
  SpreadWidth = r.width();
  SpreadHeight = r.height();
  SettingsFile ini(host_.settingsFile());
  ini.writeInteger("Settings", "spreadTop", SpreadTop);
  ini.writeInteger("Settings", "spreadLeft", SpreadLeft);
  ini.writeInteger("Settings", "spreadWidth", SpreadWidth);
  ini.writeInteger("Settings", "spreadHeight", SpreadHeight);
  ini.save();
  event->accept();
}

void TSpreadsheet::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hands focus back to the cue list whenever the window is hidden, if the host gives a way to do
  // so.
  if (host_.focusCueList) host_.focusCueList();
}

QString workbookFileName(const QString& chosen) {
  // Spreadsheet readers refuse an .xlsx workbook that is named .xls.
  if (chosen.endsWith(".xls", Qt::CaseInsensitive)) return chosen + (chosen.endsWith('S') ? "X" : "x");
  return chosen;
}

void TSpreadsheet::spexportClick() {
  // Whatever the caption, the workbook written is an .xlsx workbook, and it is named so.
  const QString name = workbookFileName(host_.chooseSaveFile ? host_.chooseSaveFile("xlsx") : QString());
  if (!name.isEmpty()) {
    QString error;
    if (!writeSheetWorkbook(*sheet(), name, &error))
      showNotice(spexport->text(),
                 "There was a problem starting Excel. It needs to be installed on this computer.",
                 DialogIcon::Warning);
  }
  // Focus goes to Exit whether or not a file was written.
  spexit->setFocus();
}

void TSpreadsheet::spSkinButton1Click() {
  const QString name = host_.chooseSaveFile ? host_.chooseSaveFile("csv") : QString();
  if (!name.isEmpty()) {
    QString error;
    // A CSV failure goes to the host's handler, not to a notice.
    if (!writeSheetCsv(*sheet(), name, &error) && host_.exceptionHandler) host_.exceptionHandler(error);
  }
  spexit->setFocus();
}

void TSpreadsheet::spexitClick() { close(); }
