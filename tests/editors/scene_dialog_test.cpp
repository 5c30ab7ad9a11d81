/*
 * Tests the scene dialog TForm7 against a fake host that stands in for the main window, with a
 * temporary folder for the show's files and level edits kept as texts by channel. SetUp writes a
 * scene file of three scenes, and Readlist then fills the dialog's list from it. Each test drives
 * the dialog through its click handlers with recorded answers to any dialog. It then checks the
 * file as re-read from disk, the host's edits and colours, and the bump engine's scene keys.
 */
#include "console/editors/scene_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <map>

#include "console/engine/console_state.h"
#include "console/engine/scene_file.h"
#include "tests/support/bump_tables_setup.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/unseen_levels.h"

namespace {
// The host holds a real ConsoleState, so the bump table and cue levels behave as they do in the
// console, while level edits, colours and file errors are only recorded.
class FakeHost : public SceneHost {
 public:
  // Each of the 8 channels is patched with a text built from its number, over a table sized by
  // MaxChannels.
  FakeHost() {
    S.MaxChannels = 8;
    S.CueFileName = dir.filePath("show.lcue");
    S.SceneFile = dir.filePath("show.scne");
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
  }
  const ConsoleState& state() override { return S; }
  SessionState& session() override { return S; }
  // The bump engine's scene keys, over this state's table.
  void takeSceneKeys(const std::vector<SceneRecord>& scenes) override { S.Bumps.takeSceneKeys(scenes); }
  bool applySceneKeyEdit(const SceneKeyEdit& edit, QString* error) override {
    return S.Bumps.applySceneKeyEdit(edit, error);
  }
  void sceneDeleted(int record) override { S.Bumps.sceneDeleted(record); }
  QString levelEditText(int ch) override { return edits[ch]; }
  void setLevelEditText(int ch, const QString& text) override {
    edits[ch] = text;
    // A write counts as committed only while the unseen levels are not updating their edits, so a
    // test can tell edits merely shown from edits committed.
    committed += unseen.levels.updatingEdits() ? 0 : 1;
  }
  ChannelLevels::EditsUpdate updateLevelEdits() override { return unseen.levels.updateEdits(); }
  void setLevelEditColour(int ch, int bgr) override { colours[ch] = bgr; }
  QString programPath() override { return dir.filePath("vqlighting"); }
  void sceneFileError(const QString& message) override { errors << message; }

  QTemporaryDir dir;
  ConsoleState S;
  UnseenLevels unseen;
  std::map<int, QString> edits;
  std::map<int, int> colours;
  int committed = 0;
  QStringList errors;
};

// SetUp writes "first" with no levels and no key, "second" with 80 on channel 3 and no key, and
// "third" with 10 on channel 1 and key 2. The dialog is built after the file is written, and the
// list is filled only by the explicit Readlist call.
struct SceneDialog : ::testing::Test {
  FakeHost host;
  DialogRecorder dialogs;
  std::unique_ptr<TForm7> d;
  void SetUp() override {
    ASSERT_TRUE(writeSceneFile(
        host.S.SceneFile,
        {makeScene("first", {}, -1), makeScene("second", {0, 0, 80}, -1), makeScene("third", {10}, 2)}));
    d = std::make_unique<TForm7>(host);
    d->Readlist();
  }
  // Reads the file afresh on each call, so a check sees only what the dialog wrote to disk.
  std::vector<SceneRecord> scenes() { return *readSceneFile(host.S.SceneFile); }
  // The dialog's mode is set through its caption texts: "Load:" and "Load" here, and a test that
  // saves sets "Name:" instead.
  void loadMode() {
    d->textbox->setText("Load:");
    d->loadsave->setText("Load");
  }
};
}  // namespace

// Column 1 of the list holds each scene's key and stays hidden. Reading the list also hands the
// scenes to the bump engine, so key 2 plays scene index 2, the third.
TEST_F(SceneDialog, ListShowsTheScenesAndFillsTheKeyTable) {
  EXPECT_EQ(d->scenelist->rowCount(), 3);
  EXPECT_EQ(d->scenelist->item(1, 0)->text(), "second");
  EXPECT_EQ(d->scenelist->item(2, 1)->text(), "2");
  EXPECT_TRUE(d->scenelist->isColumnHidden(1));
  EXPECT_EQ(d->windowTitle(), "Scenes from show.scne");
  EXPECT_EQ(host.S.Bumps.sceneOf(2), 2);
  EXPECT_EQ(d->SceneCount, 3);
}

// Key box index 0 stands for no key, stored as -1. The encoded record carries channel 1's edit at
// byte 61 and channel 2's at byte 62, and the list grows to four rows.
TEST_F(SceneDialog, SaveAppendsTheLevelEditsAsARecord) {
  d->textbox->setText("Name:");
  host.edits = {{1, "100"}, {2, "50"}};
  d->sceneadd->setText("Front");
  d->bumpFkey->setCurrentIndex(0);
  d->loadsaveClick();
  const auto all = scenes();
  ASSERT_EQ(all.size(), 4u);
  const QByteArray b = all[3].encode();
  EXPECT_EQ(uint8_t(b[61]), 100);
  EXPECT_EQ(uint8_t(b[62]), 50);
  EXPECT_EQ(all[3].bumpKey(), -1);
  EXPECT_EQ(all[3].name(), "Front");
  EXPECT_EQ(d->scenelist->rowCount(), 4);
}

// Clicking row 1 puts "second" in the name box. Add replaces channel 3's edit of 55 with the
// scene's 80 only while the cue's own level for that channel is zero, and writes "0" into channel
// 1. The edits are shown without being committed, and the show is marked unrecorded.
TEST_F(SceneDialog, AddFillsOnlyChannelsAtZeroAndColoursTheOthers) {
  loadMode();
  d->scenelist->setCurrentCell(1, 0);
  d->scenelistClick(2);
  EXPECT_EQ(d->sceneadd->text(), "second");
  host.edits[3] = "55";
  d->loadaddClick();
  EXPECT_EQ(host.edits[3], "80");
  EXPECT_EQ(host.colours[3], 0xFFFF00);
  EXPECT_EQ(host.edits[1], "0");
  EXPECT_EQ(host.committed, 0);  // shown, not committed
  EXPECT_TRUE(host.S.Unrecorded);

  // CueLevels is zero-based, so index 2 is channel 3. With it at 20, Add keeps the 55 already in
  // the edit.
  host.S.CueLevels[2] = char(20);
  host.edits[3] = "55";
  d->scenelistClick(2);
  d->loadaddClick();
  EXPECT_EQ(host.edits[3], "55");  // the channel is not at zero: kept
  EXPECT_EQ(host.colours[3], 0xFFFF00);
}

// Overwrite writes the scene's 80 into channel 3 even though the cue holds 90 there; only the
// colour differs from the Add case.
TEST_F(SceneDialog, OverwriteLoadsEveryChannel) {
  loadMode();
  host.S.CueLevels[2] = char(90);
  d->scenelist->setCurrentCell(1, 0);
  d->scenelistClick(2);
  d->loadsaveClick();
  EXPECT_EQ(host.edits[3], "80");
  EXPECT_EQ(host.colours[3], 0x00FFFF);  // the cue's byte is higher
}

// Clearing the name box turns the button's caption to "Delete", and the confirmation is answered
// Yes before the click. Afterwards "third" is scene index 1, and the table's key follows it.
TEST_F(SceneDialog, DeletingTheSecondOfThreeKeepsTheOthersAndTheirKeys) {
  loadMode();
  d->show();
  d->scenelistClick(2);
  d->sceneadd->setText("");
  EXPECT_EQ(d->loadsave->text(), "Delete");
  dialogs.answer(DialogResult::Yes);
  d->loadsaveClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Delete Scene");
  EXPECT_EQ(dialogs.shown[0].text, "Delete Scene \"second\"?");
  const auto all = scenes();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name(), "first");
  EXPECT_EQ(all[1].name(), "third");
  EXPECT_EQ(host.S.Bumps.sceneOf(2), 1);  // F7's scene moved down
  EXPECT_EQ(d->scenelist->rowCount(), 2);
  d->hide();
}

// Combo index k stands for key k-1, shown as F(k+4): index 3 is key 2, which is F7, already held
// by scene 2. Once the refusal is acknowledged, the box falls back to index 0, no key.
TEST_F(SceneDialog, KeyHeldByAnotherSceneIsRefused) {
  d->scenelistClick(2);
  d->bumpFkey->setCurrentIndex(3);  // F7, held by the third scene
  dialogs.answer(DialogResult::Ok);
  d->bumpFkeyCloseUp();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "F key conflict");
  EXPECT_EQ(dialogs.shown[0].text, "Key F7 is already in use for scene 2.");
  EXPECT_EQ(d->bumpFkey->currentIndex(), 0);
}

// A key tagged on a channel is refused like one held by a scene: index 2 is F6, and the message
// names the channel instead of a scene.
TEST_F(SceneDialog, KeyTaggedOnAChannelIsRefused) {
  bump_setup::tag(host.S.Bumps, 8 + 1, 5);  // FBUMP6 on address 5
  d->scenelistClick(2);
  d->bumpFkey->setCurrentIndex(2);
  dialogs.answer(DialogResult::Ok);
  d->bumpFkeyCloseUp();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Key F6 is already in use for channel 5.");
}

// Index 5 is key 4 (F9). The change is only flagged until exitClick writes it to the third scene's
// record and moves it in the bump table and in the list's hidden key column.
TEST_F(SceneDialog, ExitWritesAChangedKeyBackAndMovesItInTheTable) {
  d->scenelistClick(3);
  d->bumpFkey->setCurrentIndex(5);  // F9
  d->bumpFkeyCloseUp();
  EXPECT_TRUE(d->BumpKeyChanged);
  d->exitClick();
  EXPECT_EQ(scenes()[2].bumpKey(), 4);
  EXPECT_EQ(host.S.Bumps.sceneOf(4), 2);
  EXPECT_EQ(host.S.Bumps.sceneOf(2), 0);  // F7 no longer plays it
  EXPECT_EQ(d->scenelist->item(2, 1)->text(), "4");
}

// The first choice replaces the show's scene file with a copy of the other, one-scene file.
// Choosing the show's own file afterwards leaves that single scene in place.
TEST_F(SceneDialog, ChangeSceneCopiesAnotherFileButKeepsItsOwn) {
  const QString other = host.dir.filePath("other.scne");
  ASSERT_TRUE(writeSceneFile(other, {makeScene("x", {}, -1)}));
  d->chooseSceneFile = [&] { return other; };
  d->ChangeScene();
  EXPECT_EQ(d->scenelist->rowCount(), 1);
  d->chooseSceneFile = [&] { return host.S.SceneFile; };  // the file itself
  d->ChangeScene();
  EXPECT_EQ(scenes().size(), 1u);
}

// A scene file that does not exist gives an empty list.
TEST_F(SceneDialog, MissingSceneFileShowsNoScenes) {
  host.S.SceneFile = host.dir.filePath("none.scne");
  d->Readlist();
  EXPECT_EQ(d->scenelist->rowCount(), 0);
}
