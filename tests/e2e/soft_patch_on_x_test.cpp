// The soft patch grid on a real X display under a window manager, with its reminders as real windows
// answered late, as an operator meets them: a double click on a dimmer cell opens the cell's editor,
// and the address typed after (or while) the reminders stand goes into it and patches the channel
// at once.

#include <gtest/gtest.h>

#include <QFile>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"

namespace {

constexpr int kAnsweredAfterMs = 1500;

struct SoftPatchOnX : ConsoleOnX {
  // The console on the display, its dialogs answering themselves after `dialogDelayMs`.
  void start(int dialogDelayMs) {
    startDisplay();
    d.console.writeFile("show.lcue", showCue(100).encode());
    x.host(d.console);
    d.console.setDialogDelay(dialogDelayMs);
    d.startOn("show.lcue", 64);
    main = x.mainWindow(d.console);
    ASSERT_FALSE(main.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(1000);
  }
  // Channel 5 at full; the soft patch opened from the keyboard (Options > Show Soft Patch: the menu
  // opens on its first item); a double click on channel 5's dimmer cell (the fifth row below the
  // header, second column).
  void doubleClickChannel5AtFull() {
    d.send("set 5@100\r\n");
    ASSERT_TRUE(d.waitForLevel(5, 255));
    x.xdotool({"windowactivate", "--sync", main});
    x.xdotool({"key", "--delay", "150", "alt+o", "Down", "Down", "Down", "Return"});
    QString patch;
    ASSERT_TRUE(
        ConsoleProcess::waitFor([&] { return !(patch = windowTitled("Soft Patch")).isEmpty(); }, 10000))
        << "the soft patch window did not open";
    ConsoleProcess::settle(1500);
    const QRect client = x.geometry(patch);
    ASSERT_GT(client.height(), 300);
    x.xdotool({"mousemove", "--sync", QString::number(client.x() + 100),
               QString::number(client.y() + 40 + 4 * 24)});
    x.xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  }
};

TEST_F(SoftPatchOnX, ADoubleClickOpensTheCellsEditorAndTheTypedAddressGoesIntoIt) {
  start(kAnsweredAfterMs);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(doubleClickChannel5AtFull());

  // The reminder and the question come (and answer themselves) as real windows.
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

// The reminder is a notice: while it stands, unanswered, the double click has opened the cell's
// editor and the address typed next goes into it. The question about the reminders comes once, when
// the notice is closed.
TEST_F(SoftPatchOnX, TheReminderStandsAsANoticeWhileTheOperatorGoesOnTyping) {
  start(600000);  // the dialogs wait for the test's keys
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(doubleClickChannel5AtFull());
  ASSERT_TRUE(d.console.waitForDialog("Soft Patch Information", 10000))
      << d.console.dialogs().join('\n').toStdString();
  QString notice;
  ASSERT_TRUE(ConsoleProcess::waitFor(
      [&] { return !(notice = windowTitled("Soft Patch Information")).isEmpty(); }, 10000));
  ConsoleProcess::settle(500);

  x.xdotool({"key", "--delay", "100", "ctrl+a", "1", "4", "Return"});
  EXPECT_TRUE(d.waitForLevel(14, 255)) << "the address typed with the reminder on screen was lost";
  EXPECT_FALSE(windowTitled("Soft Patch Information").isEmpty()) << "the notice is still there";
  EXPECT_EQ(d.console.dialogCount("Soft Patch Locations"), 0) << "no question while the notice stands";

  // Closed: then the question, once.
  ASSERT_TRUE(answer(notice, "Return"));
  ASSERT_TRUE(d.console.waitForDialog("Soft Patch Locations", 10000));
  QString question;
  ASSERT_TRUE(ConsoleProcess::waitFor(
      [&] { return !(question = windowTitled("Soft Patch Locations")).isEmpty(); }, 10000));
  ASSERT_TRUE(answer(question, "Return"));
  ConsoleProcess::settle(1000);
  EXPECT_EQ(d.console.dialogCount("Soft Patch Locations"), 1);
  EXPECT_EQ(d.console.dialogCount("Soft Patch Information"), 1);
}

}  // namespace
