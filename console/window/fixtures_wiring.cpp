// The main window's side of the fixtures window and the fixture type editor.

#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "console/editors/colour_picker_window.h"
#include "console/editors/fixtures_host.h"
#include "console/editors/fixtures_window.h"
#include "console/editors/soft_patch_window.h"
#include "console/engine/tavro_utils.h"
#include "console/window/main_window.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"

// Implements FixturesHost for the fixtures window by forwarding each call to the main window's
// core, level edits, clock, timers and logging.
class Tform1::FixturesHostAdapter : public FixturesHost {
 public:
  explicit FixturesHostAdapter(Tform1& form) : f(form) {}

  const ConsoleState& state() override { return f.core_.state(); }
  SessionState& session() override { return f.core_.session(); }
  PatchContext patchContext() override { return f.patchContext(); }
  std::array<int, 8> bumpSceneTable() override { return f.bumpSceneKeys(); }
  PatchFileResult installFixture(PatchContext& ctx, int start, const FixtureTypeRecord& type,
                                 const FixtureChannelTable& table, const QString& note,
                                 const FixtureLibrary& library) override {
    // The main window's current bump scene keys are passed with every install, and again with
    // every removal below.
    return f.core_.installFixture(ctx, bumpSceneTable(), start, type, table, note, library);
  }
  PatchFileResult removeFixture(PatchContext& ctx, int start) override {
    return f.core_.removeFixture(ctx, bumpSceneTable(), start);
  }
  PatchFileResult clearFixtureType(int typeId) override { return f.core_.clearFixtureType(typeId); }
  ScrollerSaveResult saveScrollerList(const QString& memo, Operator& op) override {
    return f.core_.saveScrollerList(memo, op);
  }
  void writePreviewBytes(const std::vector<DmxByteWrite>& writes) override {
    f.core_.writePreviewBytes(writes);
  }
  QString programFolder() override { return ::programFolder(); }
  QString programPath() override { return ::programPath(); }

  int levelEditCount() override { return f.levels_->count(); }
  QString levelEditText(int index) override { return f.levels_->text(index); }
  void setLevelEditText(int index, const QString& text) override { f.levels_->set(index, text); }
  void setLevelEditTextQuietly(int index, const QString& text) override { f.levels_->show(index, text); }
  ChannelLevels::EditsUpdate updateLevelEdits() override { return f.levels_->updateEdits(); }
  bool updatingLevelEdits() override { return f.levels_->updatingEdits(); }
  int ledintens(int start) override { return f.ledintens(start); }

  void sendDMX() override { f.sendDMX(); }
  // The wait runs through the main window's clock, which pumps events while it waits.
  void waitPumped(int ms) override { f.clock_.waitPumped(ms); }
  // The soft patch window shows the grid the fixtures window has just changed.
  void refreshChannelHints() override {
    // The patch model is reset only when the soft patch window and its model exist; the hints
    // reload in every case.
    if (f.Patch && f.Patch->model()) f.Patch->model()->reset();
    f.Loadhints();
  }
  QString openFile(const OpenFileRequest& request) override {
    // "Description (*.x)|*.X|..." lists pairs of caption and pattern; the dialog shows the captions.
    const QStringList parts = request.filter.split(u'|');
    QStringList filters;
    // Only the even-indexed parts, the captions, are kept. "Fixtures (*.fix)|*.FIX|All (*.*)|*.*"
    // becomes "Fixtures (*.fix);;All (*.*)". The pattern in parentheses is what QFileDialog
    // filters by, so the odd-indexed patterns are not needed.
    for (int i = 0; i < parts.size(); i += 2) filters << parts[i];
    return QFileDialog::getOpenFileName(&f, request.title, request.initialFolder, filters.join(";;"));
  }
  void reportError(const QString& message) override { f.MyExceptionHandler(message); }
  void focusCueList() override { f.cuelist->setFocus(); }
  void armColourPicker() override { f.timerList_->arm("colorpicker"); }
  void trace(int level, const QString& line) override {
    // A negative level is logged only when LogLevel equals it exactly. A positive level goes to
    // the tool log whenever LogLevel is at least that high.
    if (level < 0 && f.S.LogLevel == level) WriteLog(line);
    if (level > 0 && f.S.LogLevel >= level) f.toolLog(line);
  }
  QWidget* window() override { return &f; }

 private:
  Tform1& f;
};

Tfixtures& Tform1::fixturesWindow() {
  // The window is created on first use. The adapter is made first because the window keeps a
  // reference to it; both are owned by the main window.
  if (!fixtures_) {
    fixturesHost_ = std::make_unique<FixturesHostAdapter>(*this);
    fixtures_ = std::make_unique<Tfixtures>(*fixturesHost_, clock_, this);
    installColourPicker(*fixtures_);
  }
  return *fixtures_;
}

void Tform1::showPendingColourPicker() {
  // Does nothing if the fixtures window was never created or is hidden.
  if (fixtures_ && fixtures_->isVisible()) fixtures_->btncolorClick();
}

void Tform1::SetupFixtures1Click() {
  Tfixtures& window = fixturesWindow();
  // The selected fixture type is reset to -1 each time the dialog is opened from the menu.
  window.SelectedFixtureType = -1;
  window.execDialog(window);
}

void Tform1::createFixturesTool() {
  // The toolbar button opens the same dialog as the menu item.
  connect(addToolButton("btnfixtures", "Fixtures", "Display the Fixtures tool"), &QToolButton::clicked, this,
          &Tform1::SetupFixtures1Click);
}
