// New Show as one operation of the core: the procedure, its questions and its files.

#include "console/core/new_show.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "console/core/console_core.h"
#include "console/engine/console_settings.h"
#include "console/engine/show_files.h"
#include "console/patch/fixture_map.h"
#include "platform/program_folder.h"

// The fixture library always comes from the program's side files. The other four follow
// FileSource: the program's when it is set, otherwise beside the cue file under its base name, so
// "/Shows/Gala/gala.cue" gives "/Shows/Gala/gala.fmap".
void ConsoleCore::deriveSideFiles() {
  const QString base = QFileInfo(programPath()).completeBaseName();
  const auto side = [this, &base](const QString& ext) {
    if (S.FileSource) return sideFilePath(base + ext);
    const QFileInfo cue(S.CueFileName);
    return cue.absolutePath() + "/" + cue.completeBaseName() + ext;
  };
  S.FixtureLibraryFile = sideFilePath(base + ".lfix");
  S.FixtureMapFile = side(".fmap");
  S.SoftPatchFile = side(".spch");
  S.SceneFile = side(".scne");
  S.GroupFile = side(".lgrp");
}

// Before the remote commands are made there is nothing waiting to refuse.
void ConsoleCore::showReplaced() {
  if (remote_) remote_->showChanged();
}

// Returns false when a chooser is cancelled, the name already exists or the file cannot be
// created. Only the last of these comes after the open files are closed, so only it reopens the
// previous cue file.
bool ConsoleCore::makeNewShow(NewShowHost& host, CueFile& cueFile, FixtureMapFile& mapFile) {
  const QString previous = S.CueFileName;
  QString folder;
  QString title;
  if (operator_.ask("Create a new Directory?", "To start, do you want a new directory\rfor this cue file?",
                    DialogIcon::Confirmation, Answers::YesNo) == DialogResult::Yes) {
    operator_.tell("Create a new Directory",
                   "In the next window, go to the parent\rdirectory, then add \"/\" and the new name.",
                   DialogIcon::Information);
    folder = host.chooseFolder(programFolder() + "/Shows");
    // An empty folder means the chooser was cancelled, and nothing has been closed yet.
    if (folder.isEmpty()) return false;
    QDir().mkpath(folder);
    title = "Enter new File Name";
  } else {
    title = "Select Directory and Enter the new File name";
  }
  QString name = host.chooseNewCueFile(title, folder);
  if (name.isEmpty()) return false;
  name = withCueExtension(name);
  // Checked after the cue extension is added, so typing "gala" still catches an existing
  // "gala.cue".
  if (QFileInfo::exists(name)) {
    operator_.tell("Cue file exists", "You can't pick an existing file as a \"new\" file.",
                   DialogIcon::Warning);
    return false;
  }

  // From here on an early return leaves the show's files closed unless it reopens them.
  cueFile.close();
  mapFile.close();
  QFile created(name);
  if (!created.open(QIODevice::WriteOnly)) {
    host.failed("Cannot create the cue file " + name + ": " + created.errorString());
    if (!previous.isEmpty()) cueFile.open(previous);
    return false;
  }
  created.close();
  host.cueListCleared();
  // The new name must be in place before deriveSideFiles, which derives every side path from it.
  S.CueFileName = name;
  newShowRows();
  deriveSideFiles();
  if (!S.FileSource &&
      operator_.ask("Softpatches, Scenes, and Fixtures",
                    "Would you like to use the existing files\n\ras your base for this show? (Recommended)",
                    DialogIcon::Confirmation, Answers::YesNo) == DialogResult::Yes) {
    const QString chosen = host.chooseBaseSoftPatch(QFileInfo(previous).absolutePath());
    if (!chosen.isEmpty()) {
      // The chosen soft patch is always copied. Its sibling files are copied only when they exist,
      // so "/Shows/Old/old.spch" brings "old.fmap", "old.scne" and "old.lgrp" along.
      patch::copyOver(chosen, S.SoftPatchFile);
      const std::pair<const char*, const QString*> sides[] = {
          {".fmap", &S.FixtureMapFile}, {".scne", &S.SceneFile}, {".lgrp", &S.GroupFile}};
      for (const auto& [ext, target] : sides) {
        const QString source = patch::changeFileExt(chosen, ext);
        if (QFileInfo::exists(source)) patch::copyOver(source, *target);
      }
      clock_.waitPumped(100);
    }
  }
  newShowCues();
  PatchContext ctx = host.patchContext();
  if (QFileInfo::exists(S.SoftPatchFile)) {
    const PatchFileResult loaded = loadPatch(ctx);
    if (!loaded.ok()) host.failed(loaded.error);
  }
  host.scenesOpened();
  // Checked again after loading, so a show with no soft patch copied or found gets a new one, and
  // likewise a fixture map.
  if (!QFileInfo::exists(S.SoftPatchFile)) newPatch(ctx);
  if (!QFileInfo::exists(S.FixtureMapFile)) Newmapfile(ctx);
  if (!S.FileSource) {
    // A blank last scroller list skips the question altogether.
    const QString scrollers = SettingsFile(S.MainIniFile).readString("Scrollers", "Last", QString());
    if (!scrollers.trimmed().isEmpty() &&
        operator_.ask("Color scroller channels",
                      "Would you like to use the existing\n\rscroller channels for this show?",
                      DialogIcon::Confirmation, Answers::YesNo) == DialogResult::Yes) {
      PatchFileResult taken;
      takeOverScrollers(S.FixtureMapFile, scrollers, S.MaxChannels, taken);
      if (!taken.ok()) host.failed(taken.error);
    }
  }
  // Reopened under the new name before the cues are read; refusing the old show's waiting commands
  // comes last.
  cueFile.open(S.CueFileName);
  host.readCues();
  host.loadGroups(S.GroupFile);
  host.addRecentShow(S.CueFileName);
  host.addFirstCue();
  showReplaced();
  return true;
}
