#include "console/editors/soft_patch_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "console/editors/window_placement.h"
#include "console/engine/console_state.h"
#include "console/engine/tavro_utils.h"
#include "console/patch/patch_editing.h"
#include "platform/clock.h"
#include "platform/message_dialog.h"

namespace {

constexpr int kColumns = 4;

QString& cellOf(PatchGridRow& row, int column) {
  switch (column) {
    case 0:
      return row.label;
    case 1:
      return row.dimmer;
    case 2:
      return row.fixture;
    default:
      return row.description;
  }
}

}  // namespace

int PatchGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(grid_.rows.size());
}

int PatchGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PatchGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return cellOf(grid_.rows[size_t(index.row())], index.column());
}

QVariant PatchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* titles[kColumns] = {"Chnl", "Dimmer-DMX", "Fixture", "Description"};
  return section >= 0 && section < kColumns ? QString(titles[section]) : QVariant();
}

Qt::ItemFlags PatchGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() > 0) f |= Qt::ItemIsEditable;
  return f;
}

bool PatchGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() == 0) return false;
  PatchGridRow& row = grid_.rows[size_t(index.row())];
  const QString text = value.toString();
  cellOf(row, index.column()) = text;
  if (onEdit) onEdit(row.channel, index.column(), text);
  emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, kColumns - 1));
  return true;
}

void PatchGridModel::reset() {
  beginResetModel();
  endResetModel();
}

TForm5::TForm5(std::function<QStringList()> lines, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lines_(std::move(lines)) {
  setObjectName("Form5");
  setWindowTitle("Unpatched Dimmers");
  unpatched = new QPlainTextEdit(this);
  unpatched->setObjectName("unpatched");
  unpatched->setReadOnly(true);
  unpatched->setFont(QFont("Arial"));
  unpatched->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  unpatched->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* exit = new QPushButton("Exit", this);
  exit->setObjectName("spSkinButton2");
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(unpatched);
  layout->addWidget(exit, 0, Qt::AlignRight);
  resize(560, 220);
}

bool TForm5::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TForm5::FormActivate() { unpatched->setPlainText(lines_().join('\n')); }

TPatch::TPatch(const ConsoleState& state, ConsoleSettings& settings, SoftPatchHost host, Clock& clock,
               QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      S(state),
      settings_(settings),
      host_(std::move(host)),
      clock_(clock) {
  setObjectName("Patch");
  setWindowTitle("Soft Patch");
  setMinimumWidth(330);
  model_ = new PatchGridModel(host_.grid(), this);
  model_->onEdit = [this](int channel, int column, const QString& text) { applyEdit(channel, column, text); };
  patchgrid = new QTableView(this);
  patchgrid->setObjectName("patchgrid");
  patchgrid->setModel(model_);
  patchgrid->setItemDelegate(new QStyledItemDelegate(patchgrid));
  patchgrid->verticalHeader()->hide();
  patchgrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  patchgrid->setSelectionMode(QAbstractItemView::SingleSelection);
  patchgrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  // The columns are sized by the window (sizeColumns), so that Description is always in view.
  patchgrid->horizontalHeader()->setStretchLastSection(false);
  patchgrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(patchgrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) gridSelectedCell(current.row(), current.column());
          });
  reminderTimer_ = new ClockTimer(clock_, this);
  reminderTimer_->setSingleShot(true);
  connect(reminderTimer_, &ClockTimer::timeout, this, [this] {
    if (!isVisible() || reminderRow_ < 0) return;
    const int row = reminderRow_;
    reminderRow_ = -1;
    showReminder(row);
  });
  scLabel1 = new QLabel("Using Rep Plot values", this);
  scLabel1->setObjectName("scLabel1");
  scLabel1->hide();
  saveButton = new QPushButton("Save", this);
  saveButton->setObjectName("spSkinButton1");
  exitButton = new QPushButton("Exit", this);
  exitButton->setObjectName("spSkinButton2");
  unpatchedButton = new QPushButton("Unpatched Dimmers", this);
  unpatchedButton->setObjectName("spSkinButton3");
  sortButton = new QPushButton("Sort by Dimmer", this);
  sortButton->setObjectName("spSkinButton4");
  // Two rows of buttons, so that every caption fits the narrowest window.
  auto* buttons = new QGridLayout;
  buttons->addWidget(saveButton, 0, 0);
  buttons->addWidget(exitButton, 0, 1);
  buttons->addWidget(unpatchedButton, 1, 0);
  buttons->addWidget(sortButton, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(DpiScale(8));
  layout->addWidget(scLabel1);
  layout->addWidget(patchgrid, 1);
  layout->addLayout(buttons);
  connect(saveButton, &QPushButton::clicked, this, &TPatch::SaveClick);
  connect(exitButton, &QPushButton::clicked, this, &TPatch::ExitClick);
  connect(sortButton, &QPushButton::clicked, this, &TPatch::SortClick);
  Form5 = new TForm5([this] { return unpatchedLines(S.Patch.table(S.UseRepPlot), S.MaxChannels); }, this);
  connect(unpatchedButton, &QPushButton::clicked, this, [this] {
    Form5->show();
    Form5->FormActivate();
    Form5->move(x(), y() + height() - Form5->height());
  });

  // The geometry is read once; every showing puts the window back where it was created.
  const SettingsFile ini(S.MainIniFile);
  const QWidget* main = parentWidget();
  created_ = QRect(ini.readInteger("Settings", "patchLeft", 500),
                   ini.readInteger("Settings", "patchTop", main ? main->y() : 0),
                   std::max(330, ini.readInteger("Settings", "patchWidth", 320)),
                   ini.readInteger("Settings", "patchHeight", main ? main->height() : 600));
  setGeometry(created_);
  FormDirty = false;
}

TPatch::~TPatch() { *alive_ = false; }

void TPatch::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  sizeColumns();
}

void TPatch::sizeColumns() {
  // Chnl fits six digits; Dimmer-DMX and Fixture take their shares of the grid; Description takes
  // the rest less the vertical scroll bar.
  QHeaderView* header = patchgrid->horizontalHeader();
  const int width = patchgrid->width();
  const int scroll = patchgrid->verticalScrollBar()->sizeHint().width();
  const int first = std::max(QFontMetrics(patchgrid->font()).horizontalAdvance("888888"),
                             QFontMetrics(header->font()).horizontalAdvance("Chnl")) +
                    DpiScale(10);
  const int dimmer =
      std::max(width * 28 / 100, QFontMetrics(header->font()).horizontalAdvance("Dimmer-DMX") + DpiScale(12));
  const int fixture =
      std::max(width * 17 / 100, QFontMetrics(header->font()).horizontalAdvance("Fixture") + DpiScale(12));
  patchgrid->setColumnWidth(0, first);
  patchgrid->setColumnWidth(1, dimmer);
  patchgrid->setColumnWidth(2, fixture);
  const int description = width - first - dimmer - fixture - scroll - DpiScale(8);
  patchgrid->setColumnWidth(3, std::max(DpiScale(20), description));
  // A large cue-list font widens the first three columns: the window then grows (and stays at least
  // that wide) until "Description" fits over its column.
  const int needed = QFontMetrics(header->font()).horizontalAdvance("Description") + DpiScale(12);
  if (description < needed) setMinimumWidth(std::max(330, this->width() + needed - description));
}

void TPatch::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TPatch::FormShow() {
  placeWindow(*this, created_, parentWidget());
  if (QFileInfo::exists(S.CueFileName)) {
    PatchContext ctx = host_.patchContext();
    const PatchFileResult r = host_.loadGrid(ctx);
    if (!r.ok()) host_.exceptionHandler(r.error);
  }
  model_->reset();
  sortButton->setText("Sort by Dimmer");
  scLabel1->setVisible(S.UseRepPlot);
}

void TPatch::closeEvent(QCloseEvent* event) {
  SettingsFile ini(S.MainIniFile);
  ini.writeInteger("Settings", "patchTop", created_.y());
  ini.writeInteger("Settings", "patchLeft", created_.x());
  ini.writeInteger("Settings", "patchWidth", created_.width());
  ini.writeInteger("Settings", "patchHeight", created_.height());
  if (!ini.save())
    showNotice("Soft Patch",
               "The settings file " + S.MainIniFile + " could not be written.\n" + ini.errorString(),
               DialogIcon::Error);
  QDialog::closeEvent(event);
}

void TPatch::hideEvent(QHideEvent* event) {
  if (host_.focusCueList) host_.focusCueList();
  QDialog::hideEvent(event);
}

void TPatch::patchgridSelectCell(int row, int column) {
  if (reminderDue(row, column)) showReminder(row);
}

int TPatch::reminderDelayMs() { return QApplication::doubleClickInterval() + 50; }

void TPatch::gridSelectedCell(int row, int column) {
  reminderTimer_->stop();
  reminderRow_ = -1;
  if (!reminderDue(row, column)) return;
  reminderRow_ = row;
  reminderTimer_->setInterval(reminderDelayMs());
  reminderTimer_->start();
}

bool TPatch::reminderDue(int row, int column) {
  if (column != 1 || row < 0 || row >= int(host_.grid().rows.size())) return false;
  PatchCellBefore = host_.grid().rows[size_t(row)].dimmer;
  ++settings_.dimmerprompt;
  return settings_.dimmerprompt > -4 && !reminderShown_;
}

void TPatch::showReminder(int row) {
  if (row < 0 || row >= int(host_.grid().rows.size()) || reminderShown_) return;
  const PatchGridRow& r = host_.grid().rows[size_t(row)];
  // The address of a row is its channel number (the label may read "513(1)").
  const int holder = channelHoldingAddress(S.Patch.table(S.UseRepPlot), S.MaxChannels, r.channel);
  const QString text = holder > 0 ? "DMX address " + r.label + " is currently patched to Channel " +
                                        QString::number(holder) + "."
                                  : "DMX address " + QString::number(row + 1) + " is currently unpatched.";
  // Above this stay-on-top window, not behind it.
  const Notice info =
      Notice("Soft Patch Information", text, DialogIcon::Information).captioned("&OK").over(this);
  // The question follows the first reminder of an address that is patched, once, when that reminder
  // is closed: clicks on other cells meanwhile move the count on, not the question.
  const bool askAfter = holder > 0 && S.dimmerprompt == 1;
  // The reminder is a notice: nothing waits for it, so the double click that opens the cell's editor
  // and the address typed next go on reaching the grid while it stands.
  reminderShown_ = true;
  auto showing = std::make_shared<bool>(true);  // the notice is being answered without a window
  const bool shown = showNotice(info, [this, alive = std::weak_ptr<bool>(alive_), askAfter, showing] {
    const auto living = alive.lock();
    if (!living || !*living) return;
    reminderShown_ = false;
    if (!askAfter) return;
    if (*showing)
      askToContinueReminders();
    else  // closed as its window goes: asked from the event loop, not from inside the closing
      QMetaObject::invokeMethod(
          this, [this] { askToContinueReminders(); }, Qt::QueuedConnection);
  });
  *showing = false;
  if (!shown) {
    reminderShown_ = false;
    return;
  }
  if (reminderShown_) keepKeysFromNotice();
}

void TPatch::askToContinueReminders() {
  if (showMessage(Question("Soft Patch Locations", "Do you want to continue these reminders?",
                           DialogIcon::Confirmation, {{"&Yes", DialogResult::Yes}, {"&No", DialogResult::No}})
                      .over(this)) == DialogResult::No)
    settings_.dimmerprompt = -2000;
  // A modal hands the keys to whichever window the window system chooses as it closes.
  takeKeysBack();
}

void TPatch::takeKeysBack() {
  // Back to this window and the control that had them (the cell's editor, when one is open).
  if (!isVisible()) return;
  QWidget* focus = focusWidget();
  activateWindow();
  raise();
  if (focus) focus->setFocus();
}

void TPatch::keepKeysFromNotice() {
  // A window manager gives the keys to a window as it appears: the notice hands them straight back
  // to this window and the control that had them (the cell's editor, when one is open). Later the
  // operator may give the notice the keys on purpose (to answer it from the keyboard): it keeps them.
  for (QMessageBox* box : findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly))
    if (!box->isModal() && !box->property("shownAt").isValid()) {
      box->setProperty("shownAt", clock_.nowMs());
      box->installEventFilter(this);
    }
}

bool TPatch::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QMessageBox*>(watched);
  if (box && event->type() == QEvent::WindowActivate) {
    box->removeEventFilter(this);
    const qint64 shownFor = clock_.nowMs() - box->property("shownAt").toLongLong();
    if (shownFor < kNoticeAppearsMs) takeKeysBack();
  }
  return QDialog::eventFilter(watched, event);
}

void TPatch::editCell(int row, int column, const QString& text) {
  model_->setData(model_->index(row, column), text, Qt::EditRole);
}

void TPatch::applyEdit(int channel, int column, const QString& text) {
  FormDirty = true;
  PatchGrid& grid = host_.grid();
  PatchEdit edit;
  if (column == 1) {
    switch (fixtureRuleFor(text, channel, S.Fixtures, S.MaxChannels)) {
      case FixtureRule::Remove: {
        Question ask = Question("One to one patch",
                                "Would you like all channels for " + QString::number(channel) + " restored?",
                                DialogIcon::Confirmation, Answers::YesNo);
        if (showMessage(ask) == DialogResult::Yes)
          Removepatches(grid, channel, PatchCellBefore, S.Fixtures.FixtureStart);
        return;
      }
      case FixtureRule::AskAdd:
        if (showMessage("Fixture address entered",
                        "Would you like all channels for " + QString::number(channel) + " patched?",
                        DialogIcon::Confirmation, Answers::YesNo) == DialogResult::Yes)
          if (auto error = Addpatches(grid, channel, S.Fixtures.FixtureStart)) showNotice(*error);
        break;
      case FixtureRule::None:
        break;
    }
    edit = host_.editDimmers(channel, text);
  } else if (column == 2) {
    edit = host_.editFixture(channel);
  }
  // The rows changed in place: the model's setData tells the view of every cell once this returns.
  // A model reset here would take the editor away from under the view that is committing it.
  if (!edit.ok) {
    host_.exceptionHandler(edit.error);
    return;
  }
  if (!edit.changed.empty() && host_.outputChannels) host_.outputChannels(edit.changed);
}

void TPatch::SaveClick() {
  PatchSaveOk = true;
  PatchContext ctx = host_.patchContext();
  const PatchFileResult r =
      host_.savePatch(ctx, host_.bumpSceneTable ? host_.bumpSceneTable() : std::array<int, 8>{});
  if (!r.ok()) {
    PatchSaveOk = false;
    // A file that could not be written (a full disk) is told as the soft patch not saved.
    if (r.notWritten) {
      if (S.LogLevel > 0) WriteLog(r.error);
      showNotice("Soft Patch not saved", r.error, DialogIcon::Error);
    } else if (r.status != PatchFileResult::Status::Refused) {
      host_.exceptionHandler(r.error);
    }
  }
  if (host_.refreshChannelHints) host_.refreshChannelHints();
  model_->reset();
  if (!PatchSaveOk) return;
  FormDirty = false;
  close();
  if (host_.focusCueList) host_.focusCueList();
}

void TPatch::ExitClick() {
  if (FormDirty) {
    const Question ask =
        Question("Unrecorded Changes",
                 "You did not Record some changes to the\n\rsoft patches. Do that now?\n\n\r     "
                 "(Otherwise, they will be lost.)",
                 DialogIcon::Warning, Answers::YesNo)
            .atScreen(QPoint(x() + 32, y() + 200));
    if (showMessage(ask) == DialogResult::Yes) {
      SaveClick();
      return;
    }
  }
  FormDirty = false;
  PatchContext ctx = host_.patchContext();
  const PatchFileResult r = host_.loadGrid(ctx);
  if (!r.ok()) host_.exceptionHandler(r.error);
  model_->reset();
  close();
  if (host_.focusCueList) host_.focusCueList();
}

void TPatch::SortClick() {
  const bool byDimmer = sortButton->text().contains("Dimmer");
  sortPatchRows(host_.grid().rows, byDimmer ? 1 : 0);
  sortButton->setText(byDimmer ? "Sort by Channel" : "Sort by Dimmer");
  model_->reset();
}
