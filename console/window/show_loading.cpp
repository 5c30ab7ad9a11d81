// Opening the show at start-up and after every change of the cue file: the cue file, its soft patch
// and fixture map, the cue list on screen, and the first-activation work.

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>

#include "console/editors/placed_operator.h"
#include "console/engine/console_colours.h"
#include "console/engine/console_settings.h"
#include "console/engine/show_opening.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "console/window/splash_window.h"
#include "platform/file_dialog.h"
#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "platform/program_folder.h"
#include "platform/pumped_wait.h"

namespace {
// The open dialog for a request written as "Description (*.ext)|*.EXT": the patterns of both halves
// make the one name filter. The file must exist when the request says so.
QString openFileDialog(QWidget* parent, const OpenFileRequest& request) {
  const QStringList parts = request.filter.split('|');
  QString description = parts.value(0);
  QStringList patterns;
  const qsizetype open = description.indexOf('(');
  if (open >= 0) {
    patterns = description.mid(open + 1).remove(')').split(QRegularExpression("[ ;]"), Qt::SkipEmptyParts);
    description = description.left(open).trimmed();
  }
  for (const QString& p : parts.value(1).split(';', Qt::SkipEmptyParts))
    if (!patterns.contains(p)) patterns << p;
  FileDialogSpec spec;
  spec.kind = request.mustExist ? FileDialogSpec::Kind::Open : FileDialogSpec::Kind::Save;
  spec.title = request.title;
  spec.filter = description + " (" + patterns.join(' ') + ")";
  spec.defaultSuffix = request.defaultExt;
  spec.fileName = request.fileName;
  spec.parent = parent;
  return chooseFile(spec);
}
}  // namespace

// The main window's side of opening and reading a show.
class Tform1::ShowHost : public CueReadHost, public CueOpenHost {
 public:
  explicit ShowHost(Tform1& form) : f(form) {}

  void processMessages() override { f.clock_.pumpEvents(); }
  void cueListLoaded() override { f.fillCueList(); }
  void followSpotCueRead(int) override { f.startPrompter(); }
  void cuesLoaded() override {
    f.SetColor();
    if (f.validRow(f.S.Rows.RunningCue())) f.markRow(f.S.Rows.RunningCue(), CueMark::Played, 0);
    f.FormActivate();
  }
  void submastersRead(const SubmasterFileSetup& setup) override { f.submastersRead(setup); }
  void readingFinished() override { f.Session.MidiReady = true; }

  void closeSideFiles() override { f.mapFile_.close(); }
  void cueFileMissing() override {
    if (f.splash_) f.splash_->close();
    f.Redraw();
    for (int i = 0; i < f.levels_->count(); ++i) f.levels_->show(i, "0");
  }
  void settingsQuestionAnswered() override {
    f.cueListModel->clearRows();
    SettingsFile ini(f.S.MainIniFile);
    writeLastCueFile(ini.values(), f.S);
    ini.saveIfModified();
    if (f.splash_) f.splash_->close();
  }
  void channelCountDeclined() override {
    if (f.splash_) f.splash_->close();
  }

 private:
  Tform1& f;
};

PatchContext Tform1::patchContext() {
  PatchContext ctx = core_.patchContext();
  ctx.ledintens = [this](int start) { return ledintens(start); };
  ctx.openFile = [this](const OpenFileRequest& request) { return openFileDialog(this, request); };
  ctx.operatorToAsk = std::make_shared<PlacedOperator>(operator_, this);
  return ctx;
}

void Tform1::deriveSideFiles() {
  const QString base = QFileInfo(programPath()).completeBaseName();
  auto side = [this, &base](const QString& ext) {
    if (S.FileSource) return sideFilePath(base + ext);
    const QFileInfo cue(S.CueFileName);
    return cue.absolutePath() + "/" + cue.completeBaseName() + ext;
  };
  Session.FixtureLibraryFile = sideFilePath(base + ".lfix");
  Session.FixtureMapFile = side(".fmap");
  Session.SoftPatchFile = side(".spch");
  Session.SceneFile = side(".scne");
  Session.GroupFile = side(".lgrp");
}

void Tform1::fillCueList() {
  playback_->clearMarks();
  cueListModel->showCues();
  // Also a show without cues (a new one) is named: the name of the show before it would stay.
  SetCaption();
  Cuesize();
}

bool Tform1::ReadCues(const std::optional<CueRowMap>& moved) {
  ShowHost host(*this);
  const CueReadStatus status =
      core_.readShow(cueFile_, QLocale::system().decimalPoint(), programFolder(), host, moved);
  if (status == CueReadStatus::Empty) fillCueList();
  return status == CueReadStatus::Loaded;
}

bool Tform1::OpenCueFile() {
  deriveSideFiles();
  ShowHost host(*this);
  const ShowOpening opening = core_.openShow(cueFile_, host);
  if (opening.keptPrevious) {
    // The show that was open stays the show, with its own side files.
    Settings.CueFileName = opening.previous;
    deriveSideFiles();
    return false;
  }
  const CueOpenResult& result = opening.result;
  if (result.Status != CueOpenStatus::Opened) {
    // An empty or unreadable show leaves nothing of a previous one playable.
    if (result.Status == CueOpenStatus::Empty) ReadCues();
    if (splash_) splash_->close();
    return true;
  }
  if (menlock) menlock->setChecked(result.Locked);
  PatchContext ctx = patchContext();
  const PatchFileResult patch = core_.loadPatch(ctx);
  if (!patch.ok() && QFileInfo::exists(S.SoftPatchFile)) MyExceptionHandler(patch.error);
  showOpenedScenes();
  ReadCues();
  LoadGroups(S.GroupFile);
  if (!QFileInfo::exists(S.FixtureMapFile)) Newmapfile(ctx);
  if (!QFileInfo::exists(Session.SoftPatchFile)) core_.newPatch(ctx);
  Loadhints();
  btnBlackClick();
  return true;
}

void Tform1::firstActivationWork() {
  PatchContext ctx = patchContext();
  const PatchFileResult r = core_.loadSideFilesAtActivation(ctx, mapFile_);
  if (!r.ok()) MyExceptionHandler(r.error);
  Loadhints();
  btnBlackClick();
  Session.StartMemory = CurrentProcessMemory();
}
