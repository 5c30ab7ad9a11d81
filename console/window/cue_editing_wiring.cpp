// The main window's side of cue list editing and the cue editor, and the timed cue-file backups.

#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "console/editors/cue_editor.h"
#include "console/editors/cue_list_editing.h"
#include "console/editors/scene_dialog.h"
#include "console/editors/submaster_window.h"
#include "console/engine/cue_backup.h"
#include "console/remote/remote_control.h"
#include "console/remote/remote_dispatcher.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "console/window/operator_window_watch.h"
#include "platform/pumped_wait.h"
#include "platform/timer_list.h"

// Forwards both host interfaces to the form's members and holds a plain reference to the form, so
// it must not outlive it. The form owns it through cueHost_.
class Tform1::CueHostAdapter : public CueEditorHost, public CueListHost {
 public:
  explicit CueHostAdapter(Tform1& form) : f(form) {}

  const ConsoleState& state() override { return f.core_.state(); }
  ConsoleSettings& settings() override { return f.core_.settings(); }
  SessionState& session() override { return f.core_.session(); }
  CueFile& cueFile() override { return f.cueFile_; }
  Operator& questions() override { return f.operator_; }

  // Channels here are numbered from 1, while the level store counts from 0.
  QString levelEditText(int channel) override { return f.levels_->text(channel - 1); }
  void readCues(const CueRowMap& moved) override { f.ReadCues(moved); }
  int cueListRow() override { return f.currentRow(); }
  void selectCue(int row) override { f.CueListClicked(row, 0); }
  // Cue rows are numbered from 1 and model rows from 0, so row 1 scrolls to model row 0.
  void scrollCueListTo(int row) override { f.cuelist->scrollTo(f.cueListModel->index(row - 1, 0)); }
  void clearCueList() override { f.cueListModel->clearRows(); }
  Playback& playback() override { return f.playback(); }
  CuePlayer& player() override { return *f.player_; }
  void timedBackup() override { f.timedBackup(); }
  CueEditOutcome applyCueEdit(const CueEdit& edit, Operator& op) override {
    return f.core_.applyCueEdit(edit, f.cueFile_, op);
  }
  // Without an OSC host the timecode go is dropped.
  void setTimecodeGo(int frames) override {
    if (f.osc_) f.osc_->timecode().setTimecodeGo(frames);
  }
  void focusCueList() override { f.cuelist->setFocus(); }
  void showSceneDialog(const SceneDialogRequest& request) override { f.showSceneDialog(request); }
  void readSceneList() override { f.readSceneList(); }
  void startPrompter() override { f.startPrompter(); }
  // Hold and release are passed straight to the dispatcher, so callers must pair them. Without a
  // remote connection both do nothing.
  void holdRemoteCommands(bool hold) override {
    if (!f.remote_) return;
    if (hold)
      f.remote_->dispatcher().hold();
    else
      f.remote_->dispatcher().release();
  }

  QTableView* cueList() override { return f.cuelist; }
  QWidget* window() override { return &f; }
  void ReadCues(const CueRowMap& moved) override { f.ReadCues(moved); }
  // Column 1 of the click picks presets and column 0 picks the plain cue.
  void chooseCue(int row, bool presets) override { f.CueListClicked(row, presets ? 1 : 0); }
  void SaveDirty() override { f.SaveDirty(); }
  void showBulkChange() override {
    if (f.showBulkChange_) f.showBulkChange_();
  }
  bool recordInto(int row, bool setLock) override { return f.recordInto(row, setLock); }
  void SendCue() override { f.SendCue(); }
  void keyend() override { f.keyend(); }
  bool fadeRunning() override { return f.player_->running(); }
  bool typedLevelPending() override { return f.levels_->commitPending(); }
  bool submasterLoopLoaded() override { return f.loops().state().SubLoopLoaded; }
  // Recording takes the submasters out of the live levels while their window is open.
  bool submasterWindowVisible() override { return f.submasterWindow_ && f.submasterWindow_->isVisible(); }
  // With no submasters the fader reads 0 and a set is ignored.
  int subFader(int k) override { return f.core_.submasters() ? f.core_.submasters()->fader(k) : 0; }
  void setSubFader(int k, int value) override {
    if (Submasters* strips = f.core_.submasters()) strips->setFader(k, value);
  }
  // These go through the console's clock, so after a termination the waits return at once and
  // ending() reports it.
  void waitPumped(int ms) override { f.clock_.waitPumped(ms); }
  bool ending() override { return f.clock_.terminating(); }
  void processMessages() override { f.clock_.pumpEvents(); }

 private:
  Tform1& f;
};

// Built on the stack for each backup and dropped when it returns.
class Tform1::BackupHostAdapter : public CueBackupHost {
 public:
  explicit BackupHostAdapter(Tform1& form) : f(form) {}
  // A backup copies the cue file: every cue stays where it was.
  void rereadCues() override { f.ReadCues(CueRowMap::same()); }
  uint64_t currentProcessMemory() override { return CurrentProcessMemory(); }

 private:
  Tform1& f;
};

// The adapter is moved into cueHost_ before the editing object gets its reference, which keeps the
// object that reference points to alive. The cue editor is passed as a callback, so it is made
// only when first needed.
void Tform1::createCueEditing() {
  auto host = std::make_unique<CueHostAdapter>(*this);
  CueHostAdapter& adapter = *host;
  cueHost_ = std::move(host);
  editing_ = std::make_unique<CueListEditing>(adapter, [this]() -> TEditCue& { return cueEditor(); });
  // SaveDirty calls this when a record is pending.
  addCue_ = [this] { editing_->btnAddClick(); };
}

// Made on first use and reused afterwards. When operatorWindows_ exists it watches the editor
// while it is shown.
TEditCue& Tform1::cueEditor() {
  if (EditCue_) return *EditCue_;
  EditCue_ = std::make_unique<TEditCue>(*cueHost_, this);
  if (operatorWindows_) operatorWindows_->watchWhileShown(EditCue_.get());
  return *EditCue_;
}

void Tform1::timedBackup() {
  BackupHostAdapter host(*this);
  core_.backUp(cueFile_, host);
}

void Tform1::closingBackup() {
  BackupHostAdapter host(*this);
  core_.closingBackup(cueFile_, host);
}
