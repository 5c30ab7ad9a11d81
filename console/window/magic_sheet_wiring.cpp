// The magic sheet, the bulk channel change dialog and the spreadsheet window on the main window:
// their tool buttons and menu items, the magic sheet key and its answer when the console closes.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "console/editors/channel_change_dialog.h"
#include "console/editors/cue_list_editing.h"
#include "console/editors/magic_sheet.h"
#include "console/editors/spreadsheet_window.h"
#include "console/engine/cue_file.h"
#include "console/window/main_window.h"
#include "platform/timer_list.h"

void Tform1::createMagicSheet() {
  MagicSheetHost magic;
  magic.state = [this]() -> const ConsoleState& { return core_.state(); };
  magic.settingsFile = [this] { return S.MainIniFile; };
  // Beside the settings file: the program's own path with the layout files' extensions.
  magic.groupFile = [this] { return changeFileExt(S.MainIniFile, ".mgrp"); };
  magic.channelFile = [this] { return changeFileExt(S.MainIniFile, ".mchl"); };
  magic.textWidth = [this](const QString& text) { return GetTextWidth(text); };
  magic.channelHint = [this](int n) {
    return n >= 1 && n <= int(ChannelPanels.size()) ? ChannelPanels[size_t(n - 1)]->toolTip() : QString();
  };
  magic.setPressKeys = [this](bool ctrl, bool shift) {
    Keys.CtrlDown = ctrl;
    Keys.ShiftDown = shift;
  };
  magic.clearSelection = [this] { clearSelection(); };
  magic.showChannel = [this](int n) {
    const int page = pageOfChannel(n - 1);
    if (page < 0) return false;
    dimpages->setCurrentIndex(page);
    selectChannel(n - 1);
    ChannelEdits[size_t(n - 1)]->setFocus();
    // The pick hands the keyboard to the channel: the main window becomes the active window, and
    // the level edit takes back the focus that the activation gives to the cue list. Also when the
    // main window is still the active one: the click's own activation of the sheet may yet be on
    // its way from the window system.
    editFocusAfterActivation_ = n - 1;
    activateWindow();
    return true;
  };
  magic.sendDMX = [this] { sendDMX(); };
  magic.lightLamp = [this](const std::vector<LampLevel>& levels) { levels_->lightLamp(levels); };
  magic.lightFixture = [this](const std::vector<LampLevel>& levels, int intensity) {
    return levels_->lightFixture(levels, intensity);
  };
  magic.releaseFixture = [this](const HuntedFixture& hunted) { levels_->releaseFixture(hunted); };
  magic.setLevel = [this](int channel, int level) { levels_->setHuntLevel(channel, level); };
  magic.ledintens = [this](int address) { return ledintens(address); };
  Magical = new TMagical(std::move(magic), clock_, this);
  showMagicSheet_ = [this] {
    if (Magical->isVisible()) {
      Magical->raise();
      Magical->activateWindow();
    } else {
      Magical->show();
    }
  };
  // Asked once, before anything of the shut-down runs: after a yes the closing goes through.
  magicSheetVeto_ = [this] {
    if (!Magical->SaveMagic()) return false;
    Magical->consoleClosing();
    return true;
  };

  showBulkChange_ = [this] { channelChange().exec(); };
  const SettingsFile ini(S.MainIniFile);
  spreadsheetPlace_ =
      QRect(ini.readInteger("Settings", "spreadLeft", x()), ini.readInteger("Settings", "spreadTop", y()),
            ini.readInteger("Settings", "spreadWidth", width()),
            ini.readInteger("Settings", "spreadHeight", height()));

  connect(addMenuItem("&File", "Show Cue Spreadsheet"), &QAction::triggered, this,
          [this] { showSpreadsheet(false); });
  connect(addMenuItem("&File", "Show Patch Spreadsheet"), &QAction::triggered, this,
          [this] { showSpreadsheet(true); });
  connect(addToolButton("btnChannel", "Levels", "Modify levels in the current cue list"),
          &QToolButton::clicked, this, [this] { editing_->btnChannelClick(); });
  connect(addToolButton("Msheet", "Magic", "Display the Magic sheet"), &QToolButton::clicked, this,
          &Tform1::MsheetClick);
}

void Tform1::MsheetClick() {
  if (Magical->isVisible())
    Magical->close();
  else
    Magical->show();
}

Taddchannel& Tform1::channelChange() {
  if (addchannel) return *addchannel;
  ChannelChangeHost change;
  change.state = [this]() -> const ConsoleState& { return core_.state(); };
  change.session = [this]() -> SessionState& { return core_.session(); };
  change.cueFile = [this]() -> CueFile& { return cueFile_; };
  change.keyend = [this] { keyend(); };
  change.showRecorded = [this] {
    if (recordok) recordok->show();
    timerList_->arm("showok");
  };
  // The change writes each cue in place: every cue keeps its row.
  change.readCues = [this] { ReadCues(CueRowMap::same()); };
  change.focusCueList = [this] { cuelist->setFocus(); };
  change.exceptionHandler = [this](const QString& error) { MyExceptionHandler(error); };
  addchannel = new Taddchannel(std::move(change), this);
  return *addchannel;
}

TSpreadsheet& Tform1::spreadsheet() {
  if (Spreadsheet) return *Spreadsheet;
  SpreadsheetHost sheet;
  sheet.state = [this]() -> const ConsoleState& { return core_.state(); };
  sheet.settingsFile = [this] { return S.MainIniFile; };
  sheet.chooseSaveFile = [this](const QString& suffix) {
    QFileDialog dialog(Spreadsheet, "Save File Location");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("All files (*)");
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  sheet.focusCueList = [this] { cuelist->setFocus(); };
  sheet.exceptionHandler = [this](const QString& error) { MyExceptionHandler(error); };
  Spreadsheet = new TSpreadsheet(std::move(sheet), this);
  Spreadsheet->SpreadTop = spreadsheetPlace_.y();
  Spreadsheet->SpreadLeft = spreadsheetPlace_.x();
  Spreadsheet->SpreadWidth = spreadsheetPlace_.width();
  Spreadsheet->SpreadHeight = spreadsheetPlace_.height();
  return *Spreadsheet;
}

void Tform1::showSpreadsheet(bool patchView) {
  TSpreadsheet& sheet = spreadsheet();
  sheet.SpreadPatchView = patchView;
  if (sheet.isVisible()) sheet.FormActivate();
  sheet.show();
  sheet.raise();
  sheet.activateWindow();
}
