// Channel selection as groups and the keypad apply it, the groups window and the keypad window.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "console/editors/group_window.h"
#include "console/editors/keypad_entry.h"
#include "console/engine/channel_selection.h"
#include "console/engine/console_settings.h"
#include "console/engine/tavro_utils.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"

// Gives the keypad window access to the main window's selection, levels, focus and settings. Each
// call forwards to the form, and the adapter keeps no state beyond its reference to it.
class Tform1::KeypadHostAdapter : public KeypadHost {
 public:
  explicit KeypadHostAdapter(Tform1& f) : f(f) {}
  // The keypad reaches only channels that both the settings and the level store hold. For example,
  // MaxChannels 512 with 96 levels gives 96.
  int maxChannels() const override { return std::min(f.S.MaxChannels, f.levels_->count()); }
  void clearSelection() override { f.clearSelection(); }
  void selectChannel(int i) override { f.selectChannel(i); }
  void deselectChannel(int i) override { f.deselectChannel(i); }
  bool isSelected(int i) const override { return f.S.ChannelSelected[size_t(i)]; }
  bool isDirect(int i) const override { return f.S.DirectChannels[size_t(i)]; }
  QString levelText(int i) const override { return f.levels_->text(i); }
  void setLevelText(int i, const QString& text) override { f.levels_->set(i, text); }
  void setLevelDirect(int i, const QString& text) override {
    // AltDown is set before the level is shown and applied, and is not reset here, so the key
    // state reads Alt as held while the direct level goes through.
    f.Keys.AltDown = true;
    f.levels_->show(i, text);
    f.levels_->applyDirect(i);
  }
  void groupset(int group) override { f.groupset(group); }
  void sendDMX() override { f.sendDMX(); }
  void focusCueList() override { f.cuelist->setFocus(); }
  QWidget* mainWindow() override { return &f; }
  // The new offsets go into Settings; the main ini file is then written from S and saved at once.
  void saveKeypadOffsets(int top, int left) override {
    f.Settings.KeyEntryTop = top;
    f.Settings.KeyEntryLeft = left;
    SettingsFile ini(f.S.MainIniFile);
    writeKeypadOffsets(ini.values(), f.S);
    ini.save();
  }
  QPoint keypadOffsets() const override { return {f.S.KeyEntryLeft, f.S.KeyEntryTop}; }
  // Screen rectangles of the visible controls in the main window itself. Widgets that are children
  // of the form but sit in another top-level window are skipped. Labels count only when they show
  // text or a pixmap.
  QList<QRect> controlsOnScreen() const override {
    QList<QRect> controls;
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (const QWidget* w : f.findChildren<QWidget*>()) {
      if (w->window() != &f || !w->isVisible()) continue;
      const auto* label = qobject_cast<const QLabel*>(w);
      if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
          qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
          qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
          qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
          qobject_cast<const QAbstractItemView*>(w) ||
          (label && (!label->text().isEmpty() || !label->pixmap().isNull())))
        controls << onScreen(w);
    }
    // The channel cells of the page on show, as the block they fill.
    if (const QWidget* page = f.dimpages ? f.dimpages->currentWidget() : nullptr) {
      QRect cells;
      // Cell rectangles are in page coordinates, so their union is moved to global coordinates
      // only once, after the loop.
      for (int i : f.grid_->cellsOnPage(f.dimpages->currentIndex())) cells |= f.grid_->cellRect(i);
      if (!cells.isEmpty()) controls << cells.translated(page->mapToGlobal(QPoint(0, 0)));
    }
    return controls;
  }

 private:
  Tform1& f;
};

ChannelSelection Tform1::channelSelection() {
  // Builds a selection over every mark cell. The callback hides a cell marked None and otherwise
  // shows the lock text or the selection text.
  return core_.channelSelection(int(ChannelMarks.size()), [this](int i, ChannelSelection::Mark mark) {
    ChannelMark* cell = ChannelMarks[size_t(i)];
    if (mark == ChannelSelection::Mark::None) {
      cell->hide();
      return;
    }
    cell->setText(mark == ChannelSelection::Mark::Locked ? kLockMarkText : kSelectionMarkText);
    cell->show();
  });
}

// Each call builds a fresh selection view, so any mark change repaints through the callback above.
void Tform1::selectChannel(int i) { channelSelection().select(i); }

void Tform1::deselectChannel(int i) { channelSelection().deselect(i); }

void Tform1::clearSelection() { channelSelection().clear(); }

void Tform1::LoadGroups(const QString& path) {
  // An empty error text means the groups loaded; any other text is shown as a warning.
  const QString error = core_.loadChannelGroups(path);
  if (!error.isEmpty()) showNotice("Channel Groups", error, DialogIcon::Warning);
}

void Tform1::groupset(int GP) {
  using Result = ChannelSelection::GroupApplied::Result;
  // With Ctrl held, the group is applied with the Ctrl state passed on to applyGroup.
  const ChannelSelection::GroupApplied applied = channelSelection().applyGroup(GP, Keys.CtrlDown, *levels_);
  switch (applied.result) {
    case Result::Refused:
      return;
    case Result::Empty:
      // An empty group gives an information notice with a Retry button, and nothing is focused.
      showNotice("No Channels entered", "No Channels have been entered for that group.",
                 DialogIcon::Information, NoticeButton::Retry);
      return;
    case Result::NotAvailable:
      showNotice("Channel not Available",
                 "Channel number " + applied.element + " in that group is on another page.",
                 DialogIcon::Warning);
      return;
    case Result::Selected:
      break;
  }
  // A negative last index means there is no channel to put the focus on.
  if (applied.last < 0) return;
  // A selected group may still end on a channel of another page. Then the focus stays where it is
  // and the same notice as NotAvailable is shown.
  if (pageOfChannel(applied.last) != dimpages->currentIndex()) {
    showNotice("Channel not Available",
               "Channel number " + applied.element + " in that group is on another page.",
               DialogIcon::Warning);
    return;
  }
  ChannelEdits[size_t(applied.last)]->setFocus();
}

void Tform1::createGroupsAndKeypad() {
  // The adapter must exist before keyEntry() first runs, since the keypad window binds to it.
  keypadHost_ = std::make_unique<KeypadHostAdapter>(*this);
  groupSelected_ = [this](int group) { groupset(group); };
  showKeypad_ = [this] { showKeypad(); };
  focusKeypad_ = [this] {
    // The keypad window is made lazily, so focusing it does nothing until it has been shown once.
    if (!KeyEntry) return;
    KeyEntry->activateWindow();
    KeyEntry->KeyEdit1->setFocus();
  };
  closeKeypad_ = [this] {
    if (KeyEntry) KeyEntry->close();
  };

  QAction* keypad = addMenuItem("&Options", "Show Keypad Entry");
  keypad->setShortcut(Qt::Key_F2);
  // F2 acts only while the main window is active.
  keypad->setShortcutContext(Qt::WindowShortcut);
  connect(keypad, &QAction::triggered, this, &Tform1::showKeypad);
  connect(addToolButton("btngroups", "Groups", "Display the Groups tool"), &QToolButton::clicked, this,
          &Tform1::btngroupsClick);
}

TKeyEntry& Tform1::keyEntry() {
  // Made on the first request and parented to the form; later calls return the same window.
  if (!KeyEntry) KeyEntry = new TKeyEntry(*keypadHost_, this);
  return *KeyEntry;
}

TForm4& Tform1::groupsWindow() {
  if (groupWindow_) return *groupWindow_;
  GroupWindowHost host;
  // The host's closures read S when called, so later changes to the groups or file names reach the
  // window.
  host.groups = [this]() -> const ChannelGroupTexts& { return S.ChannelGroups; };
  host.useGroups = [this](const ChannelGroupTexts& groups) { core_.useChannelGroups(groups); };
  host.groupFileName = [this] { return S.GroupFile; };
  host.cueFileName = [this] { return S.CueFileName; };
  // The default group file is the program's path with its extension changed to .lgrp.
  host.programGroupFile = [] { return changeFileExt(programPath(), ".lgrp"); };
  host.focusCueList = [this] { cuelist->setFocus(); };
  groupWindow_ = new TForm4(std::move(host), this);
  return *groupWindow_;
}

void Tform1::showKeypad() {
  // While cue changes are not allowed, the keypad is neither created nor shown.
  if (!S.CueChangesAllowed) return;
  TKeyEntry& keypad = keyEntry();
  keypad.show();
  keypad.raise();
}

void Tform1::btngroupsClick() {
  TForm4& groups = groupsWindow();
  groups.show();
  groups.raise();
  // Centres the window on the main window. For example, a main-window centre of (800,450) and a
  // 400x300 window, whose rect centre is (199,149), moves it to (601,301).
  groups.move(geometry().center() - groups.rect().center());
  groups.FormActivate();
}
