// The soft patch grid on a real X display under a window manager, with its reminders as real modal
// dialogs answered late, as an operator meets them: a double click on a dimmer cell opens the cell's
// editor, and the address typed after the reminders goes into it and patches the channel at once.

#include <gtest/gtest.h>

#include <QFile>

#include "console/engine/cue_record.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

namespace {

constexpr int kAnsweredAfterMs = 1500;

struct SoftPatchOnX : ::testing::Test {
  XDisplay x;
  DrivenConsole d;
  QString main;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(x.startForTest(true));
    d.console.writeFile("show.lcue", showCue(100).encode());
    x.host(d.console);
    d.console.setDialogDelay(kAnsweredAfterMs);
    d.startOn("show.lcue", 64);
    main = x.mainWindow(d.console);
    ASSERT_FALSE(main.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(1000);
  }
  void TearDown() override {
    if (d.console.running()) {
      EXPECT_TRUE(d.console.stop());
    }
  }

  QString windowTitled(const QString& title) {
    for (const QString& w : x.windowsOf(d.console.process().processId()))
      if (x.xdotool({"getwindowname", w}) == title) return w;
    return {};
  }
};

TEST_F(SoftPatchOnX, ADoubleClickOpensTheCellsEditorAndTheTypedAddressGoesIntoIt) {
  d.send("set 5@100\r\n");
  ASSERT_TRUE(d.waitForLevel(5, 255));

  // Options > Show Soft Patch from the keyboard (the menu opens on its first item).
  x.xdotool({"windowactivate", "--sync", main});
  x.xdotool({"key", "--delay", "150", "alt+o", "Down", "Down", "Down", "Return"});
  QString patch;
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !(patch = windowTitled("Soft Patch")).isEmpty(); }, 10000))
      << "the soft patch window did not open";
  ConsoleProcess::settle(1500);

  // Channel 5's dimmer cell: the fifth row below the header, in the second column.
  const QRect client = x.geometry(patch);
  ASSERT_GT(client.height(), 300);
  x.xdotool(
      {"mousemove", "--sync", QString::number(client.x() + 100), QString::number(client.y() + 40 + 4 * 24)});
  x.xdotool({"click", "--repeat", "2", "--delay", "80", "1"});

  // The reminders come (and answer themselves) as real modal windows.
  ASSERT_TRUE(d.console.waitForDialog("Soft Patch Information", 10000))
      << d.console.dialogs().join('\n').toStdString();
  ASSERT_TRUE(d.console.waitForDialog("Soft Patch Locations", 10000))
      << d.console.dialogs().join('\n').toStdString();
  ConsoleProcess::settle(kAnsweredAfterMs + 1500);

  // Typed after them: the address goes into the editor the double click opened.
  x.xdotool({"key", "--delay", "100", "ctrl+a", "1", "4", "Return"});
  EXPECT_TRUE(d.waitForLevel(14, 255)) << "channel 5 at full now drives address 14; dialogs: "
                                       << d.console.dialogs().join(" | ").toStdString();
  ASSERT_TRUE(d.console.stop());
  const QString err = QString::fromLocal8Bit(d.console.process().readAllStandardError());
  EXPECT_FALSE(err.contains("does not belong to this view")) << err.toStdString();
}

}  // namespace
