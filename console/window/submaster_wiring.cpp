// The main window's side of the submaster window, the scene dialog and the bump keys.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "console/editors/scene_dialog.h"
#include "console/editors/submaster_window.h"
#include "console/engine/bump_engine.h"
#include "console/engine/level_math.h"
#include "console/engine/submasters.h"
#include "console/engine/tavro_utils.h"
#include "console/remote/midi_control.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "platform/program_folder.h"
#include "platform/ui/dialog_owner.h"

class Tform1::SubmasterHostAdapter : public SubmasterHost, public SceneHost {
 public:
  explicit SubmasterHostAdapter(Tform1& form) : f(form) {}

  const ConsoleState& state() override { return f.core_.state(); }
  SessionState& session() override { return f.core_.session(); }
  // The bump keys are made at start-up, before any scene is read.
  void takeSceneKeys(const std::vector<SceneRecord>& scenes) override {
    if (f.bumps_) f.bumps_->takeSceneKeys(scenes);
  }
  bool applySceneKeyEdit(const SceneKeyEdit& edit, QString* error) override {
    return f.bumps_ && f.bumps_->applySceneKeyEdit(edit, error);
  }
  void sceneDeleted(int record) override {
    if (f.bumps_) f.bumps_->sceneDeleted(record);
  }
  QString levelEditText(int ch) override { return f.levels_->text(ch - 1); }
  void setLevelEditText(int ch, const QString& text) override { f.levels_->set(ch - 1, text); }
  ChannelLevels::EditsUpdate updateLevelEdits() override { return f.levels_->updateEdits(); }
  void setSubmasterMark(int ch, bool visible) override {
    if (ch < 1 || ch > int(f.ChannelMarks.size())) return;
    // The painted grid has one mark; the submaster marker shows as that mark.
    f.ChannelMarks[size_t(ch - 1)]->setVisible(visible);
  }
  void setLevelEditColour(int ch, int bgr) override { f.levels_->setColour(ch - 1, bgr); }
  void focusCueList() override { f.cuelist->setFocus(); }
  QString programPath() override { return ::programPath(); }
  void saveWindowSettings(int top, int left, bool useRep) override {
    SettingsFile ini(f.S.MainIniFile);
    ini.writeInteger("Settings", "subTop", top);
    ini.writeInteger("Settings", "subLeft", left);
    ini.writeBool("Settings", "UseRep", useRep);
    ini.saveIfModified();
  }
  int savedTop() override { return SettingsFile(f.S.MainIniFile).readInteger("Settings", "subTop", 0); }
  int savedLeft() override { return SettingsFile(f.S.MainIniFile).readInteger("Settings", "subLeft", 0); }
  void sceneFileError(const QString& message) override {
    if (f.S.LogLevel > 0) WriteLog(message);
    showNotice("Scene file", message, DialogIcon::Error);
  }

 private:
  Tform1& f;
};

namespace {
// MIDI controllers move the strips as the submaster window's own faders do.
class MidiStrips : public MidiSubmasters {
 public:
  explicit MidiStrips(Submasters& subs) : subs_(subs) {}
  QString stripTitle(int strip) const override { return subs_.strip(strip).title; }
  void markMidiMembers(int strip) override { subs_.markMidiMembers(strip); }
  int setFader(int strip, int value) override {
    subs_.setFader(strip, value);
    return subs_.fader(strip);
  }
  void setCurrentStrip(int strip) override { subs_.setCurrentSub(strip); }

 private:
  Submasters& subs_;
};
}  // namespace

void Tform1::createSubmastersAndScenes() {
  auto adapter = std::make_unique<SubmasterHostAdapter>(*this);
  sceneHost_ = adapter.get();
  subHost_ = std::move(adapter);
  // The rep plot's patch reload reads with this window's context and reports to its error handler.
  ConsoleCore::PatchReading patchReading;
  patchReading.context = [this] { return patchContext(); };
  patchReading.failed = [this](const QString& message) { MyExceptionHandler(message); };
  core_.setPatchReading(std::move(patchReading));
  // The strips' window is built when first opened (submasters()); the strips work without it.
  Submasters& strips = core_.createSubmasters();
  strips.setHooks(mainWindowHooks(*subHost_));
  // The scene dialog is built when first opened (scenes()).
  createMissingSceneFile(*sceneHost_);
  midiStrips_ = std::make_unique<MidiStrips>(strips);
  setMidiSubmasters(midiStrips_.get());

  BumpEngine::Hooks h;
  h.alternateLabelChanged = [this](const QString& text) {
    if (!bumpkey) return;
    bumpkey->setText(text);
    placeHeaderControls();  // the label grows to its new text
  };
  bumps_ = &core_.createBumps(std::move(h));

  // The keyboard dispatcher's bump actions. A held key repeats its press; the key's own bump is
  // already on, so the repeats do nothing.
  bumpPressed_ = [this](int key) { bumps_->SendBump(key, false); };
  bumpScenePressed_ = [this](int record) {
    for (int k = 0; k < kBumpKeys; ++k)
      if (S.Bumps.sceneOf(k) == record) {
        showBumpPress(bumps_->pressScene(k, record, false));
        return;
      }
  };
  bumpReleased_ = [this](int key) { bumps_->ClearBump(key); };
}

TForm3& Tform1::submasters() {
  if (!submasterWindow_) submasterWindow_ = std::make_unique<TForm3>(*subHost_, *core_.submasters(), this);
  return *submasterWindow_;
}

TForm7& Tform1::scenes() {
  if (!sceneWindow_) {
    sceneWindow_ = std::make_unique<TForm7>(*sceneHost_, this);
    // The show's scene file was read when the show opened, and a file that could not be read was
    // reported then.
    sceneWindow_->Readlist(false);
  }
  return *sceneWindow_;
}

void Tform1::readSceneList() {
  if (sceneWindow_)
    sceneWindow_->Readlist();
  else
    readSceneKeys(*sceneHost_, true);
}

BumpEngine& Tform1::bumps() { return *bumps_; }

void Tform1::bumpKeyDown(int key, bool keyHeld) { showBumpPress(bumps_->keyDown(key, keyHeld)); }

void Tform1::showBumpPress(const BumpEngine::Press& press) {
  if (press.sceneError) MyExceptionHandler(*press.sceneError);
}

void Tform1::bumpKeyUp(int key) { bumps_->keyUp(key); }

void Tform1::syncSubmasterFaders() {
  if (Submasters* strips = core_.submasters()) strips->syncFaders();
}

void Tform1::submastersRead(const SubmasterFileSetup& setup) {
  Submasters* strips = core_.submasters();
  if (!strips) return;
  strips->applySetup(setup);
  if (!strips->showNeedsWindow(setup) || (submasterWindow_ && submasterWindow_->isVisible())) return;
  Notice m = Notice("Submasters needed", "The Submaster window needs to be open to run this cue file.",
                    DialogIcon::Information)
                 .beside(this, QPoint(200, 200));
  showNotice(m);
  submasters().show();
}

void Tform1::showOpenedScenes() {
  if (!bumps_) return;
  // Another show: no key plays the previous show's scenes, and no bump of it stays held.
  core_.clearBumpScenes();
  bumps_->reset();
  readSceneList();
}

void Tform1::showSceneDialog(const SceneDialogRequest& r) {
  TForm7& d = scenes();
  d.loadsave->setText(r.buttonCaption);
  d.loadsave->setToolTip(r.buttonHint);
  d.textbox->setText(r.promptLabel);
  d.sceneadd->setText(r.name);
  if (r.clearBumpKey) d.bumpFkey->setCurrentIndex(0);
  d.setToolTip(r.dialogHint);
  // The cue editor asks for it: the scenes open above the editor, which waits for them.
  openAbove(d, EditCue_ && EditCue_->isVisible() ? EditCue_.get() : dialogOwner(nullptr));
  d.exec();
}
