// Bump keys, scenes and submasters on the real main window, read on the widget simulator's wire.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include "console/editors/scene_dialog.h"
#include "console/editors/soft_patch_window.h"
#include "console/editors/submaster_window.h"
#include "console/engine/bump_engine.h"
#include "console/engine/scene_file.h"
#include "console/engine/submasters.h"
#include "platform/file_limits.h"
#include "tests/support/bump_tables_setup.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {
// Casts to uint8_t so levels above 127 read as 0 to 255 rather than as negative chars; the address
// is 1-based, so address 3 reads the third byte of the last frame sent.
int wire(ConsoleWindow& w, int address) { return uint8_t(w.lastLevels().at(address - 1)); }

// A key event as the desktop delivers it (no time stamp, so no earlier key-up drops it).
void key(ConsoleWindow& w, QEvent::Type type, Qt::Key k, bool autoRepeat = false) {
  QKeyEvent e(type, k, Qt::NoModifier, QString(), autoRepeat);
  e.setTimestamp(0);
  QApplication::sendEvent(w.form.get(), &e);
}

// The ASSERT ends this helper early if the file cannot be created, and the QFile closes when it
// leaves scope, so the text is on disk before the window reads the show.
void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}
}  // namespace

TEST(Bumps, EachKindOnTheWireThroughTheKeyEntryPoints) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  ConsoleState& S = w.S;
  // The second argument picks a block of eight keys per bump kind plus the key within it: 0 is the
  // first key of the first block, and 16 + 2 is the third key of the third block.
  bump_setup::tag(S.Bumps, 0, 3);             // NBUMP5 on address 3
  bump_setup::tag(S.Bumps, 8 + 1, 4);         // FBUMP6 on address 4
  bump_setup::tag(S.Bumps, 16 + 2, 6, 2500);  // TBUMP7(2.5) on address 6
  bump_setup::tag(S.Bumps, 24 + 3, 7);        // ABUMP8 on address 7
  // A typed level of 40 puts 40% of 255, truncated to 102, on the wire; this is the level each
  // bump returns to.
  probe(w.form).ChannelEdits()[2]->setText("40");
  probe(w.form).ChannelEdits()[3]->setText("40");
  ASSERT_EQ(wire(w, 3), 102);

  w.form->bumpKeyDown(0, false);
  EXPECT_EQ(wire(w, 3), 255);
  // A repeated key-down while the key is held must not retrigger anything, so the release that
  // follows still restores the edit's 102.
  w.form->bumpKeyDown(0, true);  // auto-repeat
  w.form->bumpKeyUp(0);
  EXPECT_EQ(wire(w, 3), 102);

  w.form->bumpKeyDown(1, false);
  EXPECT_EQ(wire(w, 4), 255);
  w.form->bumpKeyUp(1);
  // The fade bump lets go through the shared fade timer, stepping once every FadeInterval instead
  // of dropping at once.
  ASSERT_TRUE(w.form->bumps().fadeTimer().isActive());
  EXPECT_EQ(w.form->bumps().fadeTimer().interval(), S.FadeInterval);
  w.clock.advance(10 * S.FadeInterval);
  // Ten ticks land half way from 255 to 102, about 178, so the whole fade takes about twenty
  // ticks; the eleven more ticks below run it past its end, and the timer stops.
  EXPECT_NEAR(wire(w, 4), (255 + 102) / 2, 1);  // half way after half the ticks
  w.clock.advance(11 * S.FadeInterval);
  EXPECT_EQ(wire(w, 4), 102);
  EXPECT_FALSE(w.form->bumps().fadeTimer().isActive());

  w.form->bumpKeyDown(2, false);
  w.form->bumpKeyUp(2);
  EXPECT_EQ(wire(w, 6), 255);
  // The timed bump holds full after the key is released until its own key timer, set from the
  // tag's 2500, runs out; address 6 has no typed level, so it then falls to 0.
  ASSERT_TRUE(w.form->bumps().keyTimer(2).isActive());
  EXPECT_EQ(w.form->bumps().keyTimer(2).interval(), 2500);
  w.clock.advance(2500);  // the key's timer runs out
  EXPECT_EQ(wire(w, 6), 0);
  EXPECT_FALSE(w.form->bumps().keyTimer(2).isActive());

  // The latching kind stays on after the first press and release and shows its key on the bump
  // label; a second press and release turns it off and clears the label.
  w.form->bumpKeyDown(3, false);
  w.form->bumpKeyUp(3);
  EXPECT_EQ(wire(w, 7), 255);
  EXPECT_EQ(probe(w.form).bumpkey()->text(), "F8 ");
  w.form->bumpKeyDown(3, false);
  w.form->bumpKeyUp(3);
  EXPECT_EQ(wire(w, 7), 0);
  EXPECT_EQ(probe(w.form).bumpkey()->text(), "");
}

TEST(Bumps, SceneKeyPlaysTheShowsSceneAndAnotherShowForgetsIt) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  ConsoleState& S = w.S;
  ASSERT_EQ(S.SceneFile, w.path("show.scne"));
  // Scene 0 has no key (-1), so only "look" is bound, to key 4; its levels of 100 and 50 give 255
  // and 127 on addresses 1 and 3.
  ASSERT_TRUE(writeSceneFile(S.SceneFile, {makeScene("first", {}, -1), makeScene("look", {100, 0, 50}, 4)}));
  // Readlist rereads the file into the dialog and the bump keys; without it sceneOf(4) would not
  // yet report the new scene.
  w.form->scenes().Readlist();
  ASSERT_EQ(S.Bumps.sceneOf(4), 1);
  w.form->bumpKeyDown(4, false);
  EXPECT_EQ(wire(w, 1), 255);
  EXPECT_EQ(wire(w, 3), 127);
  w.form->bumpKeyUp(4);
  EXPECT_EQ(wire(w, 1), 0);
  EXPECT_EQ(wire(w, 3), 0);

  // Another show without scenes: F9 is an ordinary bump key again.
  w.writeShow({ConsoleWindow::cue(100, {})});
  QFile::copy(w.path("show.lcue"), w.path("other.lcue"));
  S.CueFileName = w.path("other.lcue");
  // One No for each new side file the other show asks about, so opening it runs without a stray
  // answer.
  for (int i = 0; i < 3; ++i) w.dialogs.answer(DialogResult::No);  // the other show's new side files
  w.form->OpenCueFile(w.S.CueFileName);
  // A zero from sceneOf means the key plays no scene, so key 4 falls back to being a plain bump
  // key with nothing tagged.
  EXPECT_EQ(S.Bumps.sceneOf(4), 0);
  EXPECT_EQ(w.form->scenes().scenelist->rowCount(), 0);
  w.form->bumpKeyDown(4, false);
  EXPECT_EQ(wire(w, 1), 0);
  w.form->bumpKeyUp(4);
}

// Here the scene file exists before start-up, so the show's opening alone must bind key 4, without
// Readlist or the dialog ever being shown.
TEST(Bumps, TheShowsSceneKeysPlayBeforeTheSceneDialogIsFirstOpened) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  ASSERT_TRUE(
      writeSceneFile(w.path("show.scne"), {makeScene("first", {}, -1), makeScene("look", {100, 0, 50}, 4)}));
  w.start();
  EXPECT_EQ(w.S.Bumps.sceneOf(4), 1);
  w.form->bumpKeyDown(4, false);
  EXPECT_EQ(wire(w, 1), 255);
  w.form->bumpKeyUp(4);
  TForm7& dialog = w.form->scenes();
  ASSERT_EQ(dialog.SceneCount, 2);
  EXPECT_EQ(dialog.scenelist->item(1, 0)->text(), "look");
  EXPECT_EQ(dialog.windowTitle(), "Scenes from show.scne");
}

TEST(Bumps, ASceneFileThatCannotBeReadIsReportedOnceWhenTheShowOpens) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  {
    QFile f(w.path("show.scne"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the scene file limit is enough to make the file unreadable when the show
    // opens.
    ASSERT_TRUE(f.resize(file_limit::kSceneFile + 1));
  }
  w.start();
  EXPECT_EQ(w.dialogs.count("Scene file"), 1);
  EXPECT_EQ(w.dialogs.count("Submaster file"), 0) << "the scene file's own title";
  // A value-initialised array is all zeros, meaning no key plays a scene after the failed read.
  EXPECT_EQ(w.S.Bumps.scenes(), (std::array<int16_t, kBumpKeys>{}));
  EXPECT_EQ(w.form->scenes().scenelist->rowCount(), 0);
  EXPECT_EQ(w.dialogs.count("Scene file"), 1) << "not again when the dialog is first opened";
}

TEST(Submasters, FaderAndSubmasterAddressDriveTheWireWithoutDialogs) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  writeText(w.path("show.subs"),
            "[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=255,0,200,\r\n");
  w.start();
  w.dialogs.shown.clear();
  w.dialogs.answerDefaults = false;
  TForm3& subs = w.form->submasters();
  ASSERT_EQ(subs.title(0), "Wash");
  // The strip's levels 255, 0 and 200 go to addresses 1 to 3 at full fader, and the first
  // channel's edit shows 100.
  subs.setFader(0, 100);  // as MIDI moves it
  EXPECT_EQ(wire(w, 1), 255);
  EXPECT_EQ(wire(w, 3), 200);
  EXPECT_EQ(probe(w.form).ChannelEdits()[0]->text(), "100");
  subs.setFader(0, 0);
  // SubDone ends the fader move, so the strip's contribution is taken off and address 1 reads 0.
  subs.SubDone(0);
  EXPECT_EQ(wire(w, 1), 0);

  // Channel 5 patched to address 17, the first submaster's address: its level moves the fader.
  w.S.Patch.PatchTable.set(5, "|17|", w.S.MaxChannels);
  w.form->levels().show(4, "50");
  w.form->levels().applyDirect(4);
  EXPECT_EQ(subs.fader(0), 50);
  EXPECT_EQ(wire(w, 1), 127);
  EXPECT_TRUE(w.dialogs.shown.empty()) << "no \"Could not change channel value\"";
}

TEST(Submasters, StripsThatMovedBeforeTheirWindowWasFirstOpenedShowOnItAsTheyStand) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  writeText(w.path("show.subs"),
            "[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=255,0,200,\r\n");
  w.start();
  Submasters& strips = *w.core->submasters();
  // Channel 5 patched to the first strip's address moves its fader; a MIDI surface marks its
  // channels on the grid and shows its value.
  w.S.Patch.PatchTable.set(5, "|17|", w.S.MaxChannels);
  w.form->levels().show(4, "50");
  w.form->levels().applyDirect(4);
  EXPECT_EQ(wire(w, 1), 127);
  // The strip is moved and marked before the window is first created, so the window has to take
  // over the strips' current state when it is built.
  strips.markMidiMembers(0);
  EXPECT_TRUE(probe(w.form).ChannelMarks()[0]->isVisible()) << "the grid's marker without the window";
  strips.picksubval(0);

  TForm3& subs = w.form->submasters();
  EXPECT_EQ(subs.SubSliders[0]->value(), 50);
  EXPECT_EQ(subs.SubValueEdits[0]->text(), strips.state().valueTexts[0]);
  EXPECT_TRUE(subs.SubMarkers[0]->isVisibleTo(&subs));
  EXPECT_FALSE(subs.SubMarkers[1]->isVisibleTo(&subs));
  EXPECT_EQ(subs.SubTitles[0]->text(), "Wash");
  // From now on the window follows the strips.
  strips.setFader(0, 80);
  EXPECT_EQ(subs.SubSliders[0]->value(), 80);
}

TEST(Submasters, AdditiveStripAgainstARunningCueFadeOnTheWire) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 30)});
  writeText(w.path("show.subs"),
            "[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=200,\r\n");
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  // Ten ticks into the cue's fade of 30, channel 1 is still below the strip's 200, so the strip
  // sets the wire; the higher of the two wins.
  w.tick(10);
  w.form->submasters().setFader(0, 100);
  EXPECT_EQ(wire(w, 1), 200);
  w.tick(20);
  EXPECT_EQ(wire(w, 1), 200) << "the fade (about 128) stays under the submaster";
  w.tick(40);
  EXPECT_EQ(wire(w, 1), 255) << "and finishes above it";
}

TEST(Submasters, AShowWithALoopStripAsksForTheSubmasterWindow) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  // The loop strip is found by its Subfile entry even without a levels section, and the window is
  // shown once the dialog is answered.
  writeText(w.path("show.subs"), "[Submasters]\r\nsubtitle1=Chase\r\nSubfile1=/shows/chase.lcue\r\n");
  w.start();
  ASSERT_GE(w.dialogs.count("Submasters needed"), 1);
  for (const MessageSpec& m : w.dialogs.shown)
    if (m.title == "Submasters needed") {
      EXPECT_EQ(m.text, "The Submaster window needs to be open to run this cue file.");
      EXPECT_EQ(m.buttons, DialogButtons::Ok);
      EXPECT_EQ(m.position, QPoint(200, 200));
    }
  EXPECT_TRUE(w.form->submasters().isVisible());
}

TEST(Bumps, FunctionKeysBumpAndAHeldSceneKeyLetsGoOnRelease) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  ConsoleState& S = w.S;
  bump_setup::tag(S.Bumps, 0, 2);  // NBUMP5 on address 2
  // Scene 1 is on key 1, which F6 reaches, and sets only address 3 to full; F5 stays the plain
  // bump on address 2.
  ASSERT_TRUE(writeSceneFile(S.SceneFile, {makeScene("first", {}, -1), makeScene("look", {0, 0, 100}, 1)}));
  w.form->scenes().Readlist();
  ASSERT_EQ(S.Bumps.sceneOf(1), 1);

  key(w, QEvent::KeyPress, Qt::Key_F5);
  EXPECT_EQ(wire(w, 2), 255);
  key(w, QEvent::KeyRelease, Qt::Key_F5);
  EXPECT_EQ(wire(w, 2), 0);

  // F6 plays the scene; held, the desktop repeats it as release/press pairs marked as repeats.
  key(w, QEvent::KeyPress, Qt::Key_F6);
  EXPECT_EQ(wire(w, 3), 255);
  // Releases and presses marked as repeats must neither drop the scene nor play it again; only the
  // final plain release lets go.
  for (int i = 0; i < 3; ++i) {
    key(w, QEvent::KeyRelease, Qt::Key_F6, true);
    key(w, QEvent::KeyPress, Qt::Key_F6, true);
  }
  EXPECT_EQ(wire(w, 3), 255);
  key(w, QEvent::KeyRelease, Qt::Key_F6);
  EXPECT_EQ(wire(w, 3), 0) << "the scene does not stick after the release";
}

TEST(Bumps, SoftPatchRefusesABumpTagForAKeyThatPlaysAScene) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  ASSERT_TRUE(writeSceneFile(w.S.SceneFile, {makeScene("first", {}, -1), makeScene("look", {}, 2)}));
  w.form->scenes().Readlist();
  w.form->btnpatchClick();
  w.dialogs.shown.clear();
  w.dialogs.answerDefaults = true;  // the dialogs are checked below
  // FBUMP7 targets the third key, the one the scene file binds to scene 1, so saving the patch has
  // to refuse it.
  w.form->softPatch().editCell(0, 3, "FBUMP7");
  w.form->softPatch().SaveClick();
  ASSERT_EQ(w.dialogs.count("F key conflict"), 1);
  for (const MessageSpec& m : w.dialogs.shown)
    if (m.title == "F key conflict") {
      EXPECT_EQ(m.text, "Key F7 is already in use for a scene.");
    }
}

TEST(Submasters, RecordingLeavesTheSubmastersOutAndPutsTheirFadersBack) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(200, {})});
  writeText(w.path("show.subs"),
            "[Submasters]\r\nsubtitle2=Sub 3\r\n[SubmasterLevels]\r\nSublevels2=0,0,0,0,0,0,0,0,"
            "0,207,\r\n");
  w.start();
  w.form->LoadCue(1);
  TForm3& subs = w.form->submasters();
  subs.show();
  subs.setFader(2, 100);
  ASSERT_EQ(wire(w, 10), 207);

  w.form->btnRecordClick();
  // Recording takes the strips out of the look, stores only the cue's own level of 0, and then
  // raises the faders again.
  EXPECT_EQ(uint8_t(w.S.Cues.CueTexts[CueTextColumn::Levels][1][9]), 0)
      << "the submaster's level is not recorded";
  EXPECT_EQ(subs.fader(2), 100) << "the fader is put back";
  EXPECT_EQ(wire(w, 10), 207);

  // Changes made live in cue 2, and the unrecorded-changes question answered Yes: the faders go down
  // for the recording and stay down.
  w.S.Rows = CuePlaybackRows(w.S.Rows.CurrentCue(), w.S.Rows.RunningCue(), 2);
  w.S.Unrecorded.changed(w.S.Cues, w.S.Rows);
  w.dialogs.answer(DialogResult::Yes);
  // With the unrecorded changes marked and Yes given, SaveDirty records cue 2; unlike the direct
  // record above, the faders are not put back.
  w.form->SaveDirty();
  EXPECT_EQ(uint8_t(w.S.Cues.CueTexts[CueTextColumn::Levels][2][9]), 0);
  EXPECT_EQ(subs.fader(2), 0);
}
