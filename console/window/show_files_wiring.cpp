// Show files on the main window: new show, load show, the recent shows and the show-set backup.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "console/editors/cue_list_editing.h"
#include "console/engine/show_files.h"
#include "console/engine/show_opening.h"
#include "console/engine/tavro_utils.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "platform/file_dialog.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"
#include "platform/pumped_wait.h"

namespace {
// Lower- and upper-case extensions are both listed. Load Show and New Show's save chooser share
// this filter.
const QString kCueFilter = "Cue Files (*.lcue *.LCUE)";
}  // namespace

// The menu items and the tool buttons call the same handlers. The recent-shows submenu is added
// between Load Show and Backup, so it sits there in the File menu, and it is filled last.
void Tform1::createShowFiles() {
  connect(addMenuItem("&File", "New Show"), &QAction::triggered, this, &Tform1::btnNewClick);
  connect(addMenuItem("&File", "Load Show"), &QAction::triggered, this, &Tform1::btnLoadClick);
  RecentMenu = mainMenu("&File")->addMenu("Most Recent Shows");
  connect(addMenuItem("&File", "Backup/Save As ..."), &QAction::triggered, this, &Tform1::btnSaveClick);
  connect(addToolButton("btnNew", "New", "Create a new cue file"), &QToolButton::clicked, this,
          &Tform1::btnNewClick);
  connect(addToolButton("btnLoad", "Open", "Open an existing cue file"), &QToolButton::clicked, this,
          &Tform1::btnLoadClick);
  connect(addToolButton("btnSave", "Backup", "Make a backup of the current show"), &QToolButton::clicked,
          this, &Tform1::btnSaveClick);
  rebuildRecentMenu();
}

void Tform1::rebuildRecentMenu() {
  // addRecentShow may run before this menu exists; then only the list and the settings file
  // change.
  if (!RecentMenu) return;
  RecentMenu->clear();
  for (const QString& path : S.MostRecentFiles1.files())
    RecentMenu->addAction(path, this, [this, path] { MostRecentFiles1MenuClick(path); });
  // An empty list leaves the submenu greyed out, not missing.
  RecentMenu->setEnabled(!S.MostRecentFiles1.files().isEmpty());
}

void Tform1::addRecentShow(const QString& path) {
  Settings.MostRecentFiles1.AddFile(path);
  // Kept at once, so a show opened just before a crash is still in the list.
  SettingsFile ini(S.MainIniFile);
  S.MostRecentFiles1.write(ini.values());
  // saveIfModified writes the file only when the list changed what it holds.
  ini.saveIfModified();
  rebuildRecentMenu();
}

void Tform1::MostRecentFiles1MenuClick(const QString& path) {
  // Unrecorded changes are offered for saving before the current show is replaced.
  if (S.Unrecorded) SaveDirty();
  // The item clicked goes to the top of the list, also when its show is gone.
  addRecentShow(path);
  if (!QFileInfo::exists(path)) {
    showNotice("Could not Open", "Unable to find the file\r\n" + path + ".", DialogIcon::Error,
               NoticeButton::Cancel);
    return;
  }
  // OpenCueFile returns false when the show that was open is kept, and then the core is not told
  // the show changed.
  if (OpenCueFile(path)) core_.showReplaced();
}

void Tform1::btnLoadClick() {
  if (S.Unrecorded) SaveDirty();
  FileDialogSpec spec;
  spec.kind = FileDialogSpec::Kind::Open;
  spec.title = "Select Cue file";
  spec.filter = kCueFilter;
  spec.defaultSuffix = "lcue";
  // The chooser starts in the folder of the show that is open.
  spec.directory = QFileInfo(S.CueFileName).absolutePath();
  spec.parent = this;
  const QString chosen = chooseFile(spec);
  if (chosen.isEmpty()) return;
  // The choice is listed before opening, so it is in the list even if opening then fails.
  addRecentShow(chosen);
  if (OpenCueFile(chosen)) core_.showReplaced();
}

// The window's side of New Show: the choosers shown over it and what it paints as the core makes
// the show.
class Tform1::NewShowWindow : public NewShowHost {
 public:
  // The host lives on btnNewClick's stack, so it serves only while makeNewShow runs.
  explicit NewShowWindow(Tform1& form) : f(form) {}

  QString chooseFolder(const QString& start) override {
    FileDialogSpec folder;
    folder.kind = FileDialogSpec::Kind::Folder;
    folder.directory = start;
    // The folder chooser lets the operator create the folder for the new show.
    folder.createFolder = true;
    folder.parent = &f;
    return chooseFile(folder);
  }
  QString chooseNewCueFile(const QString& title, const QString& folder) override {
    FileDialogSpec save;
    save.kind = FileDialogSpec::Kind::Save;
    save.title = title;
    save.filter = kCueFilter;
    save.defaultSuffix = "lcue";
    save.directory = folder;
    save.parent = &f;
    return chooseFile(save);
  }
  QString chooseBaseSoftPatch(const QString& folder) override {
    FileDialogSpec base;
    base.kind = FileDialogSpec::Kind::Open;
    base.title = "Select the Softpatch file of the existing set";
    base.filter = "Softpatch Files (*.spch *.SPCH)";
    base.defaultSuffix = "spch";
    base.directory = folder;
    base.parent = &f;
    return chooseFile(base);
  }
  void failed(const QString& error) override { f.MyExceptionHandler(error); }
  void cueListCleared() override { f.cueListModel->clearRows(); }
  PatchContext patchContext() override { return f.patchContext(); }
  void scenesOpened() override { f.showOpenedScenes(); }
  void readCues() override { f.ReadCues(); }
  void loadGroups(const QString& path) override { f.LoadGroups(path); }
  void addRecentShow(const QString& path) override { f.addRecentShow(path); }
  // The new show's first cue is added the way the Add button adds one.
  void addFirstCue() override { f.editing_->btnAddClick(); }

 private:
  Tform1& f;
};

void Tform1::btnNewClick() {
  if (S.Unrecorded) SaveDirty();
  NewShowWindow host(*this);
  // The core makes the show through this host and the form's cue and map files.
  core_.makeNewShow(host, cueFile_, mapFile_);
}

void Tform1::btnSaveClick() {
  if (S.Unrecorded) SaveDirty();
  FileDialogSpec spec;
  spec.kind = FileDialogSpec::Kind::Save;
  spec.title = "Backup File Location and Name";
  // Backups are offered in the Shows folder under the program folder, not beside the open show.
  spec.directory = programFolder() + "/Shows";
  spec.parent = this;
  const QString chosen = chooseFile(spec);
  if (chosen.isEmpty()) return;
  const QString target = withCueExtension(chosen);
  // The name compared is the one withCueExtension gives, the one that will be written, not the raw
  // choice.
  if (sameFile(target, S.CueFileName)) {
    showNotice("File Name Error",
               "To be a backup, the new file must either have a different name or location.",
               DialogIcon::Error, NoticeButton::Retry);
    return;
  }
  // Both files are closed before backupShowSet copies the set. Only the cue file is reopened
  // afterwards.
  mapFile_.close();
  cueFile_.close();
  const QString error =
      backupShowSet({S.CueFileName, target, S.FileSource, programPath(), S.FixtureLibraryFile});
  // A failed backup is reported, but the cue file is still reopened and its cues reread.
  if (!error.isEmpty()) MyExceptionHandler(error);
  waitPumped(10);
  cueFile_.open(S.CueFileName);
  // The show was copied, not changed: every cue is where it was.
  ReadCues(CueRowMap::same());
}
