// The core outlives the main window made over it: once the window has gone, levels set, typed,
// committed and shown through the core reach the output and never the grid, and the rep plot's
// patch reload reads without the window's context.

#include <gtest/gtest.h>

#include "console/engine/level_math.h"
#include "tests/window/console_window_fixture.h"

TEST(CoreOutlivesWindow, LevelsDrivenThroughTheCoreAfterTheWindowHasGone) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}})});
  w.startWithNewSideFiles();
  // The core, its levels and its output stay; only the window goes.
  w.form.reset();

  ChannelLevels& levels = *w.core->levels();
  levels.set(0, "100");
  EXPECT_EQ(uint8_t(w.S.DmxOutBuffer[0]), 255);
  levels.keyPressed(2, true);
  levels.typed('5');
  levels.edited(2, "5");
  levels.typed('0');
  levels.edited(2, "50");
  w.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_FALSE(levels.commitPending());
  EXPECT_EQ(uint8_t(w.S.DmxOutBuffer[2]), levelFromNumber(50, false));
  levels.show(4, "30");  // a fade step's level on display
  levels.setColour(4, 0x0000FF);
  levels.applyDirect(4);
  levels.applyColourCode(1, "40R27");
  levels.applyWarmUp(true);
  EXPECT_EQ(levels.text(4), "0") << "the warm-up level, held by the levels alone";
}

TEST(CoreOutlivesWindow, ThePatchReloadAfterTheWindowHasGoneReadsWithTheCoresOwnContext) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}})});
  w.startWithNewSideFiles();
  const QString patchFile = w.S.SoftPatchFile;
  QFile patch(patchFile);
  ASSERT_TRUE(patch.open(QIODevice::WriteOnly | QIODevice::Truncate));
  patch.write("-1\nA,5,,\n");
  patch.close();
  w.form.reset();

  w.core->reloadPatch(patchFile);
  ASSERT_NE(w.core->patchGrid().rowForChannel(1), nullptr);
  EXPECT_EQ(w.core->patchGrid().rowForChannel(1)->dimmer, "5");
  EXPECT_EQ(w.S.Patch.PatchTable.text(1), "|5|");
}
