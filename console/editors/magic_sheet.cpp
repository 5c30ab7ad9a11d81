/*
 * Runs a free-form sheet of channel buttons held in group boxes. Groups and buttons come from the
 * stored layout or from context menus, move by dragging, and are saved back with the window's
 * place when it closes. A left press starts a 250 ms single-shot timer. When it fires, Shift (read
 * at the press) turns the press into a drag that snaps to the grid on release; otherwise the named
 * channel or fixture is lit, and the release puts it out. A press that became neither a drag nor a
 * hunt selects and shows the channel on release. groups_ mirrors the widgets (each box, its hidden
 * name edit and its buttons in order), and every lookup, the saved layout and deletion go through
 * it.
 */
#include "console/editors/magic_sheet.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "console/editors/window_placement.h"
#include "console/engine/console_state.h"
#include "console/engine/tavro_utils.h"
#include "platform/clock.h"
#include "platform/message_dialog.h"

namespace {
// The side of a channel button before DPI scaling.
constexpr int kButtonSize = 31;
constexpr int kNameLength = 64;   // a group's caption
constexpr int kNumberLength = 5;  // a button's channel number
}  // namespace

// A top-level window with title, system menu, minimise and close controls, and no maximise
// control.
TMagical::TMagical(MagicSheetHost host, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      host_(std::move(host)) {
  setObjectName("Magical");
  setWindowTitle("Magic Sheet");
  setFont(QFont("Tahoma"));
  // FormCreate replaces this size with the stored one, or 900 by 730 when none is stored.
  resize(DpiScale(923), DpiScale(691));
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::NoFrame);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(Panel1);
  // A right click on the bare panel opens PMenu0 (new groups, grid size). Boxes and buttons get
  // their own menus in MakeGroup and MakeChannel.
  Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Panel1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMenu0->popup(Panel1->mapToGlobal(p)); });
  DragTimer = new ClockTimer(clock, this);
  DragTimer->setObjectName("DragTimer");
  DragTimer->setSingleShot(true);
  // A press must be held this long before it becomes a drag or a lamp hunt.
  DragTimer->setInterval(250);
  connect(DragTimer, &ClockTimer::timeout, this, &TMagical::DragTimerTimer);
  // The menus must exist before FormCreate, which checks the grid action matching the stored grid.
  buildMenus();
  FormCreate();
}

TMagical::~TMagical() = default;

void TMagical::buildMenus() {
  PMenu0 = new QMenu(this);
  PMenu0->setObjectName("PMenu0");
  PMenu0->addAction("New Small Group", this, &TMagical::NewSmallGroup1Click);
  PMenu0->addAction("New Medium Group", this, &TMagical::NewMediumGroup1Click);
  PMenu0->addAction("New Large Group", this, &TMagical::NewLargeGroup1Click);
  QMenu* grid = PMenu0->addMenu("Set Grid Size");
  GridItems = new QActionGroup(this);
  // Each action carries its grid size as data, so FormCreate and setGrid can find the one to
  // check.
  for (int g : {4, 6, 8, 10, 12}) {
    QAction* a = grid->addAction(QString::number(g));
    a->setCheckable(true);
    a->setData(g);
    GridItems->addAction(a);
    connect(a, &QAction::triggered, this, [this, g] { setGrid(g); });
  }

  PMenu1 = new QMenu(this);
  PMenu1->setObjectName("PMenu1");
  // These actions act on menuGroup_, which the box's context-menu handler sets just before it
  // opens this menu; PMenu2 uses menuButton_ the same way.
  PMenu1->addAction("Add Channel", this, [this] { AddChannel1Click(menuGroup_); });
  PMenu1->addAction("Edit Group Name", this, [this] { EditGroupName1Click(menuGroup_); });
  PMenu1->addAction("Wider", this, [this] { resizeGroup(menuGroup_, 40, 0); });
  PMenu1->addAction("Narrower", this, [this] { resizeGroup(menuGroup_, -40, 0); });
  PMenu1->addAction("Taller", this, [this] { resizeGroup(menuGroup_, 0, 40); });
  PMenu1->addAction("Shorter", this, [this] { resizeGroup(menuGroup_, 0, -40); });
  PMenu1->addAction("Delete Group", this, [this] { Delete1Click(menuGroup_); });

  PMenu2 = new QMenu(this);
  PMenu2->setObjectName("PMenu2");
  PMenu2->addAction("Edit Channel Number", this, [this] { MenuItem1Click(menuButton_); });
  PMenu2->addAction("Delete Channel", this, [this] { MenuItem2Click(menuButton_); });
}

void TMagical::FormCreate() {
  const SettingsFile ini(host_.settingsFile());
  // MagicTop and MagicLeft are kept for showEvent, which places the window there.
  MagicTop = ini.readInteger("Magic", "Top", 10);
  MagicLeft = ini.readInteger("Magic", "Left", 10);
  resize(ini.readInteger("Magic", "Width", 900), ini.readInteger("Magic", "Height", 730));
  MagicGrid = ini.readInteger("Magic", "Grid", 10);
  // A grid below one pixel would not snap at all; such a value is taken as the default.
  if (MagicGrid < 1 || MagicGrid > 100) MagicGrid = 10;
  move(MagicLeft, MagicTop);

  QString error;
  // A read error is shown as a warning, and whatever groups were read are still built.
  const MagicLayout stored = readMagicLayout(host_.groupFile(), host_.channelFile(), &error);
  if (!error.isEmpty()) showNotice("Magic Sheet", error, DialogIcon::Warning);
  for (const MagicGroup& g : stored.groups) {
    // MakeGroup makes the new box current, so the MakeChannel calls below add to it. The 100 by
    // 100 size is at once replaced by the stored geometry.
    QGroupBox* box = MakeGroup(100, 100);
    box->setGeometry(g.x, g.y, g.w, g.h);
    box->setTitle(g.caption);
    for (const MagicButton& b : g.buttons) {
      QPushButton* button = MakeChannel();
      button->move(b.x, b.y);
      button->setText(b.caption);
    }
  }
  // Checks the grid action matching the stored grid; a value not on the menu leaves none checked.
  for (QAction* a : GridItems->actions()) a->setChecked(a->data().toInt() == MagicGrid);
}

void TMagical::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed after the base show, at the stored place relative to the parent.
  placeWindow(*this, QRect(QPoint(MagicLeft, MagicTop), size()), parentWidget());
}

void TMagical::closeEvent(QCloseEvent* event) {
  // While the console closes, nothing is saved. Otherwise a "no" to a duplicate-channel question
  // makes SaveMagic return false, and the window stays open.
  if (consoleClosing_ || SaveMagic()) {
    // A button held while the window closes gets no release: its lamp goes off here.
    if (!FDragging && qobject_cast<QPushButton*>(pressed_)) lampOff();
    pressed_ = nullptr;
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- Making and finding groups and buttons ---------------------------------------------------------

QGroupBox* TMagical::MakeGroup(int width, int height) {
  auto* box = new QGroupBox("New Group", Panel1);
  // New groups start at (10, 50) in the panel, with the caller's size.
  box->setGeometry(10, 50, width, height);
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& p) {
    menuGroup_ = box;
    PMenu1->popup(box->mapToGlobal(p));
  });
  // The box, its name edit and each button are filtered, so presses, drags, hovering and the Enter
  // key all reach eventFilter.
  box->installEventFilter(this);
  auto* edit = new QLineEdit(box);
  // The name edit sits below the title, hidden until Edit Group Name shows it.
  edit->setGeometry(0, DpiScale(25), DpiScale(174), edit->sizeHint().height());
  edit->setAlignment(Qt::AlignCenter);
  edit->setMaxLength(kNameLength);
  edit->hide();
  edit->installEventFilter(this);
  box->show();
  // groups_ keeps creation order, which is the order saved by layout() and the index used by
  // group().
  groups_.push_back({box, edit, {}});
  CurrentMagicGroup = box;
  return box;
}

QPushButton* TMagical::MakeChannel() {
  GroupUi* ui = uiOf(CurrentMagicGroup);
  // Returns null when there is no current group (for example after it was deleted) or when the
  // group already holds kMagicButtonLimit buttons.
  if (!ui) return nullptr;
  if (int(ui->buttons.size()) >= kMagicButtonLimit) return nullptr;
  auto* b = new QPushButton("0", ui->box);
  // A new button starts at (10, 1) with the caption "0", which GroupMouseenter skips and ChnlPick
  // refuses as out of range.
  b->setGeometry(10, 1, DpiScale(kButtonSize), DpiScale(kButtonSize));
  b->setContextMenuPolicy(Qt::CustomContextMenu);
  b->setFocusPolicy(Qt::NoFocus);
  connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& p) {
    menuButton_ = b;
    PMenu2->popup(b->mapToGlobal(p));
  });
  b->installEventFilter(this);
  auto* edit = new QLineEdit(b);
  // numberEdit finds the edit by this object name.
  edit->setObjectName("number");
  // Wide enough for five digits, matching kNumberLength; DpiScale(40) is used when the host gives
  // no text measure.
  const int w = host_.textWidth ? host_.textWidth("99999") : DpiScale(40);
  edit->setGeometry(0, DpiScale(6), w, edit->sizeHint().height());
  edit->setAlignment(Qt::AlignCenter);
  edit->setMaxLength(kNumberLength);
  edit->hide();
  edit->installEventFilter(this);
  b->show();
  ui->buttons.push_back(b);
  CurrentMagicButton = b;
  return b;
}

TMagical::GroupUi* TMagical::uiOf(QGroupBox* box) {
  for (GroupUi& g : groups_)
    if (g.box == box) return &g;
  return nullptr;
}

TMagical::GroupUi* TMagical::uiOfButton(QPushButton* b, int* index) {
  for (GroupUi& g : groups_)
    for (int i = 0; i < int(g.buttons.size()); ++i)
      if (g.buttons[size_t(i)] == b) {
        if (index) *index = i;
        return &g;
      }
  return nullptr;
}

QLineEdit* TMagical::numberEdit(QPushButton* b) const {
  return b ? b->findChild<QLineEdit*>("number") : nullptr;
}

QGroupBox* TMagical::group(int index) const {
  return index >= 0 && index < int(groups_.size()) ? groups_[size_t(index)].box : nullptr;
}

QPushButton* TMagical::button(int g, int index) const {
  if (g < 0 || g >= int(groups_.size())) return nullptr;
  const auto& buttons = groups_[size_t(g)].buttons;
  return index >= 0 && index < int(buttons.size()) ? buttons[size_t(index)] : nullptr;
}

// Geometry is relative to each widget's parent. Groups follow groups_ order and buttons their
// creation order, and each button's caption is saved as text, exactly as typed.
MagicLayout TMagical::layout() const {
  MagicLayout l;
  for (const GroupUi& g : groups_) {
    MagicGroup mg;
    mg.caption = g.box->title();
    mg.x = g.box->x();
    mg.y = g.box->y();
    mg.w = g.box->width();
    mg.h = g.box->height();
    for (QPushButton* b : g.buttons) mg.buttons.push_back({b->text(), b->x(), b->y()});
    l.groups.push_back(std::move(mg));
  }
  return l;
}

// ---- Menus ----------------------------------------------------------------------------------------

void TMagical::NewSmallGroup1Click() { MakeGroup(175, 175); }
void TMagical::NewMediumGroup1Click() { MakeGroup(350, 300); }
// A large group spans the panel's width less 14 pixels.
void TMagical::NewLargeGroup1Click() { MakeGroup(Panel1->width() - 14, 400); }

void TMagical::setGrid(int grid) {
  MagicGrid = grid;
  for (QAction* a : GridItems->actions()) a->setChecked(a->data().toInt() == grid);
}

void TMagical::AddChannel1Click(QGroupBox* box) {
  if (!uiOf(box)) return;
  CurrentMagicGroup = box;
  MakeChannel();
}

void TMagical::EditGroupName1Click(QGroupBox* box) {
  GroupUi* ui = uiOf(box);
  if (!ui) return;
  // Spans the box, one pixel narrower, and is never narrower than 1.
  ui->nameEdit->setFixedWidth(std::max(1, box->width() - 1));
  ui->nameEdit->setText(box->title());
  ui->nameEdit->show();
  ui->nameEdit->raise();
  ui->nameEdit->setFocus();
}

void TMagical::resizeGroup(QGroupBox* box, int dw, int dh) {
  if (!uiOf(box)) return;
  // Steps of 40 unscaled pixels, never below 1 pixel in either direction.
  box->resize(std::max(1, box->width() + dw), std::max(1, box->height() + dh));
}

void TMagical::Delete1Click(QGroupBox* box) {
  for (auto it = groups_.begin(); it != groups_.end(); ++it) {
    if (it->box != box) continue;
    // Clears pressed_ when it is the box or one of its buttons, and clears the current pointers,
    // so no later event or MakeChannel reaches the deleted widgets.
    if (pressed_ && (pressed_ == box || pressed_->parentWidget() == box)) pressed_ = nullptr;
    if (CurrentMagicGroup == box) CurrentMagicGroup = nullptr;
    for (QPushButton* b : it->buttons)
      if (CurrentMagicButton == b) CurrentMagicButton = nullptr;
    groups_.erase(it);
    // Destruction waits for the event loop, while the hide takes effect at once.
    box->deleteLater();
    box->hide();
    return;
  }
}

void TMagical::MenuItem1Click(QPushButton* b) {
  QLineEdit* edit = numberEdit(b);
  if (!edit) return;
  edit->setText(b->text());
  edit->show();
  edit->setFocus();
  edit->selectAll();
}

void TMagical::MenuItem2Click(QPushButton* b) {
  int index = 0;
  GroupUi* ui = uiOfButton(b, &index);
  if (!ui) return;
  ui->buttons.erase(ui->buttons.begin() + index);
  if (pressed_ == b) pressed_ = nullptr;
  if (CurrentMagicButton == b) CurrentMagicButton = nullptr;
  b->hide();
  b->deleteLater();
}

void TMagical::EditKeyDown(QGroupBox* box) {
  GroupUi* ui = uiOf(box);
  if (!ui) return;
  // Only Enter commits the name, through eventFilter; leaving the edit any other way keeps it open
  // and the title unchanged.
  box->setTitle(ui->nameEdit->text());
  ui->nameEdit->hide();
}

void TMagical::ChnlKeyDown(QPushButton* b) {
  QLineEdit* edit = numberEdit(b);
  if (!edit) return;
  b->setText(edit->text());
  // The tooltip is the host's hint for the trimmed number as StrToIntSafe reads it, or empty when
  // the host gives no hint.
  b->setToolTip(host_.channelHint ? host_.channelHint(StrToIntSafe(edit->text().trimmed())) : QString());
  edit->hide();
}

void TMagical::GroupMouseenter(QPushButton* b) {
  // The caption "0" marks a button with no channel yet, so it gets no hint.
  if (b->text() == "0" || !host_.channelHint) return;
  b->setToolTip(host_.channelHint(StrToIntSafe(b->text().trimmed())));
}

// ---- Press, hold, drag, release, click -------------------------------------------------------------

bool TMagical::eventFilter(QObject* watched, QEvent* event) {
  // In a name or number edit, Enter commits to the parent (box title or button caption) and is
  // consumed; other keys pass on.
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* box = qobject_cast<QGroupBox*>(edit->parentWidget()))
          EditKeyDown(box);
        else if (auto* b = qobject_cast<QPushButton*>(edit->parentWidget()))
          ChnlKeyDown(b);
        return true;
      }
    }
    return false;
  }
  auto* control = qobject_cast<QWidget*>(watched);
  auto* b = qobject_cast<QPushButton*>(watched);
  // Only buttons and group boxes are handled. The filter returns false, so the widgets still get
  // their own events, including the context menu.
  if (!control || (!b && !qobject_cast<QGroupBox*>(watched))) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        GroupMouseDown(control, static_cast<QMouseEvent*>(event));
      else
        Rbutton = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
      break;
    case QEvent::MouseMove:
      GroupMouseMove(control, static_cast<QMouseEvent*>(event));
      break;
    case QEvent::MouseButtonRelease:
      // A release counts only for the widget that took the press.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pressed_ == control) {
        // The button's click comes before its release, as the platform's buttons report it.
        if (b && b->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) ChnlPick(b);
        GroupMouseUp(control, static_cast<QMouseEvent*>(event));
      }
      break;
    case QEvent::Enter:
      if (b) GroupMouseenter(b);
      break;
    default:
      break;
  }
  return false;
}

void TMagical::GroupMouseDown(QWidget* control, QMouseEvent* event) {
  pressed_ = control;
  FDragging = false;
  // The press point is in the control's own coordinates; GroupMouseMove uses it as the grab
  // offset.
  FDownX = int(event->position().x());
  FDownY = int(event->position().y());
  Rbutton = false;
  ShiftDown = event->modifiers() & Qt::ShiftModifier;
  CtrlDown = event->modifiers() & Qt::ControlModifier;
  if (host_.setPressKeys) host_.setPressKeys(CtrlDown, ShiftDown);
  LampHunt = false;
  // Cleared so that lampOff releases only a fixture lit by this press.
  hunted_ = HuntedFixture();
  // A press on a group names no channel: holding it lights nothing.
  auto* b = qobject_cast<QPushButton*>(control);
  MagicPickedChannel = b ? StrToIntSafe(b->text()) : 0;
  DragTimer->stop();
  DragTimer->start();
}

void TMagical::DragTimerTimer() {
  DragTimer->stop();
  // Shift at the press turns the hold into a drag, and no lamp is lit.
  if (ShiftDown) FDragging = true;
  if (MagicPickedChannel == 0 || FDragging) return;
  const ConsoleState& S = host_.state();
  int red = 0, intensity = 0;
  const std::vector<LampLevel> levels = lampHuntLevels(S, MagicPickedChannel, &red, &intensity);
  // A fixture's hunt (its levels are full) is logged with its red and intensity addresses.
  const bool fixture = !levels.empty() && levels.front().level == 255;
  if (fixture)
    hunted_ = host_.lightFixture(levels, intensity);
  else
    host_.lightLamp(levels);
  // The log line "M red intensity" is written only for fixtures, and only when LogLevel is above
  // 0.
  if (S.LogLevel > 0 && fixture) WriteLog("M " + QString::number(red) + " " + QString::number(intensity));
  if (host_.sendDMX) host_.sendDMX();
  // Marks the press as a hunt, so ChnlPick ignores its release.
  LampHunt = true;
}

void TMagical::GroupMouseMove(QWidget* control, QMouseEvent* event) {
  if (!FDragging || control != pressed_) return;
  // The event position is relative to the control, which moves with the cursor, so adding its
  // distance from the press point keeps the grab point under the cursor. For example, a press at
  // (5, 5) and a move to (12, 5) shifts x by 7.
  control->move(control->x() + int(event->position().x()) - FDownX,
                control->y() + int(event->position().y()) - FDownY);
}

void TMagical::GroupMouseUp(QWidget* control, QMouseEvent*) {
  DragTimer->stop();
  pressed_ = nullptr;
  if (FDragging) {
    FDragging = false;
    // The snap uses the DPI-scaled grid size.
    const int g = DpiScale(MagicGrid);
    control->move(snapToGrid(control->x(), g), snapToGrid(control->y(), g));
    return;
  }
  // A group box names no channel, so it has no lamp to put out.
  if (qobject_cast<QPushButton*>(control)) lampOff();
}

void TMagical::lampOff() {
  const ConsoleState& S = host_.state();
  if (hunted_.lit) {
    // The button may name the fixture from another channel: the fixture itself is put back.
    host_.releaseFixture(std::exchange(hunted_, HuntedFixture()));
    if (host_.sendDMX) host_.sendDMX();
    return;
  }
  // Otherwise the channel lampOffChannel picks is set to 0; a result of 0 means there is nothing
  // to put out.
  const int c = lampOffChannel(S, MagicPickedChannel, host_.ledintens);
  if (c == 0) return;
  host_.setLevel(c, 0);
  if (host_.sendDMX) host_.sendDMX();
}

void TMagical::ChnlPick(QPushButton* b) {
  // A press that became a drag or a hunt is not a click.
  if (FDragging || LampHunt) return;
  // With Ctrl held, the channel is added to the existing selection instead of replacing it.
  if (!CtrlDown && host_.clearSelection) host_.clearSelection();
  const int n = StrToIntSafe(b->text());
  const ConsoleState& S = host_.state();
  // With MaxChannels 512, a caption of 600 is refused here, as is the caption "0".
  if (n <= 0 || n > S.MaxChannels) {
    showNotice("Channel out of range",
               "The channel number " + b->text() + " does not fit the number of channels.",
               DialogIcon::Warning, NoticeButton::Cancel);
    return;
  }
  if (host_.showChannel) host_.showChannel(n);
}

// ---- Saving ---------------------------------------------------------------------------------------

bool TMagical::SaveMagic() {
  // A hidden window writes nothing and reports success, so the close goes ahead.
  if (!isVisible()) return true;
  SettingsFile ini(host_.settingsFile());
  // A height of 28 or less leaves the stored place and size as they were; the grid is still
  // written.
  if (height() > 28) {
    const QRect r = clientRect(*this);
    ini.writeInteger("Magic", "Top", r.y());
    ini.writeInteger("Magic", "Left", r.x());
    ini.writeInteger("Magic", "Width", r.width());
    ini.writeInteger("Magic", "Height", r.height());
    MagicTop = r.y();
    MagicLeft = r.x();
  }
  ini.writeInteger("Magic", "Grid", MagicGrid);
  // A settings write failure is only reported: the layout is still saved and the close continues.
  if (!ini.save())
    showNotice("Magic Sheet",
               "The settings file " + host_.settingsFile() + " could not be written.\n" + ini.errorString(),
               DialogIcon::Error);

  const MagicLayout l = layout();
  // One question is asked per duplicate. Any answer but Yes stops before the layout is written and
  // keeps the window open.
  for (const MagicDuplicate& d : findDuplicateChannels(l)) {
    const DialogResult answer =
        showMessage("Magic Sheet duplicate Channel",
                    "The channel number " + d.channel + " is used twice in group " +
                        l.groups[size_t(d.group)].caption + ". \n\rShould Closing continue?",
                    DialogIcon::Warning, Answers::YesNo);
    if (answer != DialogResult::Yes) return false;
  }
  QApplication::processEvents();
  QString error;
  // A failed layout write is only reported; SaveMagic still returns true, so the window closes.
  if (!writeMagicLayout(l, host_.groupFile(), host_.channelFile(), &error))
    showNotice("Magic Sheet", "The magic sheet could not be saved.\n" + error, DialogIcon::Error);
  return true;
}
