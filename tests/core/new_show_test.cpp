// New Show as the core makes it, with no window: its questions, the file made, the side files of a
// show of its own taken from an existing set, and what it asks the window to do, in order.

#include "console/core/new_show.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>

#include "console/core/console_core.h"
#include "console/engine/cue_record.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/test_clock.h"

namespace new_show {

// The window as the procedure sees it: choosers answered from a queue, everything else recorded.
struct RecordingWindow : NewShowHost {
  explicit RecordingWindow(ConsoleCore& core) : core(core) {}
  // Records which chooser was asked for, then answers with the front of `chosen`; an empty queue
  // answers an empty string, which the cases below use to stand for a chooser the user cancelled.
  QString choose(const QString& what) {
    calls << what;
    if (chosen.empty()) return {};
    const QString c = chosen.front();
    chosen.pop_front();
    return c;
  }
  QString chooseFolder(const QString&) override { return choose("folder"); }
  // The folder is added to the record only when one is passed, so the chooser opened without a new
  // folder shows as "new file: <title>" alone and the one in a new folder ends with " in
  // <folder>".
  QString chooseNewCueFile(const QString& title, const QString& folder) override {
    return choose("new file: " + title + (folder.isEmpty() ? "" : " in " + folder));
  }
  QString chooseBaseSoftPatch(const QString& folder) override { return choose("base in " + folder); }
  void failed(const QString& error) override { calls << "failed " + error; }
  void cueListCleared() override { calls << "cleared"; }
  // Answered from the core and not recorded, so it never appears in `calls`.
  PatchContext patchContext() override { return core.patchContext(); }
  void scenesOpened() override { calls << "scenes"; }
  void readCues() override { calls << "read"; }
  void loadGroups(const QString& path) override { calls << "groups " + path; }
  void addRecentShow(const QString& path) override { calls << "recent " + path; }
  void addFirstCue() override { calls << "add cue"; }

  ConsoleCore& core;
  // Answers in the order the procedure asks for them; each answer is used once.
  std::deque<QString> chosen;
  QStringList calls;
};

// Members are built in the order declared, so `core` gets `S` and `clock` after they exist and
// `window` gets `core` after it exists.
struct NewShow : ::testing::Test {
  QTemporaryDir dir;
  ConsoleState S;
  TestClock clock;
  DialogRecorder dialogs;
  ConsoleCore core{S, clock};
  RecordingWindow window{core};
  CueFile cueFile;
  FixtureMapFile mapFile;

  void SetUp() override {
    S.MaxChannels = 16;
    S.FileSource = false;  // the side files follow the cue file
    S.MainIniFile = dir.filePath("vqlighting.ini");
    S.CueFileName = dir.filePath("show.lcue");
    // One zeroed cue record makes an existing show that `cueFile` can open; the tests check that a
    // cancelled New Show leaves it open and named as it was.
    write(S.CueFileName, QByteArray(kCueRecordSize, '\0'));
    ASSERT_TRUE(cueFile.open(S.CueFileName));
    // The tests read `CurrentCue()` as 1 from here: still 1 after a cancel, 0 after a show is
    // made.
    S.Rows = CuePlaybackRows(1, 1, 1);
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT here returns only from this helper, not from the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as "(missing)", so it never equals the empty array
    // expected of a new empty cue file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }
  QStringList titles() const {
    QStringList t;
    for (const MessageSpec& m : dialogs.shown) t << m.title;
    return t;
  }
};

TEST_F(NewShow, CancellingAChooserOrPickingAnExistingFileChangesNothing) {
  struct Case {
    const char* what;
    std::vector<DialogResult> answers;
    std::deque<QString> chosen;
    QStringList told;
  } cases[] = {
      {"no folder chosen",
       {DialogResult::Yes, DialogResult::Ok},
       {},
       {"Create a new Directory?", "Create a new Directory"}},
      {"no name chosen", {DialogResult::No}, {}, {"Create a new Directory?"}},
      {"an existing file",
       {DialogResult::No, DialogResult::Ok},
       {"show"},
       {"Create a new Directory?", "Cue file exists"}},
  };
  // First case: Yes to a new directory, Ok to its notice, then the folder chooser answers empty.
  // Second: No, then the file chooser answers empty. Third: the file chooser names "show", the
  // base name of the open show.lcue, which is reported as existing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.shown.clear();
    for (DialogResult a : c.answers) dialogs.answer(a);
    window.calls.clear();
    window.chosen = c.chosen;
    // The chooser answers are relative names, made into paths inside the temporary folder.
    for (QString& name : window.chosen) name = dir.filePath(name);
    // Each case must fail and leave the show's name, its current cue, the cue list and the open
    // file as they were.
    EXPECT_FALSE(core.makeNewShow(window, cueFile, mapFile));
    EXPECT_EQ(titles(), c.told);
    EXPECT_EQ(S.CueFileName, dir.filePath("show.lcue"));
    EXPECT_EQ(S.Rows.CurrentCue(), 1);
    EXPECT_FALSE(window.calls.contains("cleared"));
    EXPECT_TRUE(cueFile.isOpen()) << "the show stays open";
  }
}

TEST_F(NewShow, AShowOfItsOwnTakesTheChosenSetAndOpensTheEditorForItsFirstCue) {
  // An existing set elsewhere: a soft patch, a fixture map and scenes, but no group file.
  QDir(dir.path()).mkpath("old");
  const QString base = dir.filePath("old/base");
  write(base + ".spch", "-1\nA,5,,\n");
  // A fixture map of 2048 * 2 zero bytes, whose size is checked again after it is copied.
  write(base + ".fmap", QByteArray(2048 * 2, '\0'));
  write(base + ".scne", "scenes");
  dialogs.answer(DialogResult::No);   // no new directory
  dialogs.answer(DialogResult::Yes);  // take an existing set
  // The first answer is the new show's name, which gets the cue extension; the second picks the
  // set's soft patch, and the scenes and fixture map are taken from beside it.
  window.chosen = {dir.filePath("fresh"), base + ".spch"};

  ASSERT_TRUE(core.makeNewShow(window, cueFile, mapFile));
  const QString made = dir.filePath("fresh.lcue");
  EXPECT_EQ(titles(), (QStringList{"Create a new Directory?", "Softpatches, Scenes, and Fixtures"}));
  EXPECT_EQ(S.CueFileName, made);
  EXPECT_EQ(read(made), QByteArray()) << "an empty cue file";
  EXPECT_EQ(S.SoftPatchFile, dir.filePath("fresh.spch"));
  // The group file is named after the new show even though the set had none to copy and none is
  // made.
  EXPECT_EQ(S.GroupFile, dir.filePath("fresh.lgrp"));
  EXPECT_EQ(read(dir.filePath("fresh.scne")), "scenes");
  EXPECT_EQ(read(dir.filePath("fresh.fmap")).size(), 2048 * 2);
  EXPECT_FALSE(QFile::exists(dir.filePath("fresh.lgrp"))) << "a file the set does not have is not made up";
  EXPECT_TRUE(read(dir.filePath("fresh.spch")).startsWith("-1"));
  EXPECT_EQ(S.Rows.CurrentCue(), 0);
  EXPECT_EQ(S.Cues.CueCount, 0);
  // The list is cleared before the base is chosen, and the editor for the first cue is asked for
  // last, after the show is added to the recent list.
  EXPECT_EQ(window.calls, (QStringList{"new file: Select Directory and Enter the new File name", "cleared",
                                       "base in " + dir.path(), "scenes", "read",
                                       "groups " + dir.filePath("fresh.lgrp"), "recent " + made, "add cue"}));
  EXPECT_TRUE(cueFile.isOpen());
}

TEST_F(NewShow, ANewFolderIsMadeAndTheNameChosenInIt) {
  dialogs.answer(DialogResult::Yes);  // a new directory
  dialogs.answer(DialogResult::Ok);   // the notice that explains the chooser
  dialogs.answer(DialogResult::No);   // no existing set: new side files
  dialogs.answer(DialogResult::No);   // nor an existing soft patch to start the new one from
  dialogs.answer(DialogResult::No);   // nor an existing fixture map
  const QString folder = dir.filePath("Shows/Opening");
  // The folder, then the full path of the cue file inside it.
  window.chosen = {folder, folder + "/night.lcue"};
  ASSERT_TRUE(core.makeNewShow(window, cueFile, mapFile));
  // Neither "Shows" nor "Opening" existed, so both levels are made.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // Only the first two calls are checked: the folder chooser, then the file chooser titled for a
  // folder already chosen.
  EXPECT_EQ(window.calls.mid(0, 2), (QStringList{"folder", "new file: Enter new File Name in " + folder}));
  EXPECT_EQ(S.CueFileName, folder + "/night.lcue");
  EXPECT_TRUE(QFile::exists(folder + "/night.spch")) << "a soft patch of its own is made";
  EXPECT_TRUE(QFile::exists(folder + "/night.fmap")) << "and a fixture map";
}

}  // namespace new_show
