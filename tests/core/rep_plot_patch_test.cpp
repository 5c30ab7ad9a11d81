// Switching the rep plot reloads the soft patch in the core: the strips read the rep plot's patch or
// the show's again into the core's tables and grid, with no window made, and a patch that cannot be
// read reaches the operator with the reader's own text.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "console/core/console_core.h"
#include "console/patch/fixture_map.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/player_events.h"
#include "tests/support/recorded_levels.h"
#include "tests/support/test_clock.h"

namespace {

struct RepPlotPatch : ::testing::Test {
  QTemporaryDir dir;
  ConsoleState S;
  TestClock clock;
  DialogRecorder dialogs;
  RecordedLevels grid{S, 0};  // only its view is used: the core owns the levels
  ConsoleCore core{S, clock};

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    S.MaxChannels = 4;
    S.FileSource = false;  // a show of its own, with its own patch beside its cue file
    S.CueFileName = dir.filePath("show.lcue");
    S.FixtureMapFile = dir.filePath("show.fmap");
    S.SoftPatchFile = dir.filePath("show.spch");
    ASSERT_TRUE(CreatenewFile(S.FixtureMapFile, 0).ok());
    write(dir.filePath("show.spch"), "-1\nA,5,,\nB,6,,\nC,7,,\nD,8,,\n");
    write(dir.filePath("rep_plot.spch"), "-1\nR1,9,,\nR2,10,,\nR3,11,,\nR4,12,,\n");
    core.createLevels(grid, {}).reset(S.MaxChannels);
    core.createLoops(playerEvents(), {});
    // The rep plot's files are in the program folder; no window is attached.
    core.createSubmasters(dir.path());
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QString dimmerOf(int channel) {
    const PatchGridRow* row = core.patchGrid().rowForChannel(channel);
    return row ? row->dimmer : QString();
  }
};

}  // namespace

TEST_F(RepPlotPatch, TickingAndUntickingReloadsThePatchFromItsFileWithoutAWindow) {
  core.submasters()->userepClick(true);
  EXPECT_EQ(S.SoftPatchFile, dir.filePath("rep_plot.spch"));
  EXPECT_EQ(dimmerOf(1), "9");
  EXPECT_EQ(dimmerOf(4), "12");
  EXPECT_EQ(S.Patch.RepPatchTable.text(2), "|10|") << "the rep plot's table";

  core.submasters()->userepClick(false);
  EXPECT_EQ(S.SoftPatchFile, dir.filePath("show.spch"));
  EXPECT_EQ(dimmerOf(1), "5");
  EXPECT_EQ(dimmerOf(4), "8");
  EXPECT_EQ(S.Patch.PatchTable.text(2), "|6|") << "the show's table";
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RepPlotPatch, TheReloadSurvivesTheStripsWindowAttachingAndLeaving) {
  Submasters::Hooks window;
  window.focusCueList = [] {};
  core.submasters()->setHooks(std::move(window));
  core.submasters()->userepClick(true);
  EXPECT_EQ(dimmerOf(3), "11");
  core.submasters()->setHooks({});  // the window has gone
  core.submasters()->userepClick(false);
  EXPECT_EQ(dimmerOf(3), "7");
}

TEST_F(RepPlotPatch, AnUnreadablePatchReachesTheOperatorWithTheReadersText) {
  write(dir.filePath("rep_plot.spch"), "garbage\nR1,9,,\n");
  dialogs.answer(DialogResult::Ok);
  core.submasters()->userepClick(true);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, QCoreApplication::applicationName());
  EXPECT_EQ(dialogs.shown[0].text, "The soft patch file \"" + dir.filePath("rep_plot.spch") +
                                       "\" is damaged: its first line is not \"-1\" or \"0\". It was "
                                       "not loaded and is left as it is.");
  EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Error);
}

TEST_F(RepPlotPatch, TheWindowsErrorHandlerGetsTheSameText) {
  // The main window attaches its error handler to the core's reload.
  ConsoleState other;
  other.MaxChannels = 4;
  other.FileSource = false;
  other.CueFileName = S.CueFileName;
  other.FixtureMapFile = S.FixtureMapFile;
  ConsoleCore core2{other, clock};
  RecordedLevels cells{other, 0};
  core2.createLevels(cells, {}).reset(other.MaxChannels);
  core2.createLoops(playerEvents(), {});
  QStringList handled;
  ConsoleCore::PatchReading reading;
  reading.failed = [&handled](const QString& message) { handled << message; };
  core2.setPatchReading(std::move(reading));
  core2.createSubmasters(dir.path());
  write(dir.filePath("rep_plot.spch"), "garbage\n");

  core2.submasters()->userepClick(true);
  ASSERT_EQ(handled.size(), 1);
  EXPECT_TRUE(
      handled[0].startsWith("The soft patch file \"" + dir.filePath("rep_plot.spch") + "\" is damaged"));
  EXPECT_TRUE(dialogs.shown.empty()) << "the handler decides what is shown";
}
