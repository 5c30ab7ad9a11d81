#pragma once

// The set-up of a whole-program test on a real X display: Xvfb with openbox, the console hosted on
// it with its questions left for the test's keys, its main window found once it is mapped. A test
// writes its show into the console's folder, then starts it (startConsole); the console is stopped
// after each test.

#include <gtest/gtest.h>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/x_display.h"

class ConsoleOnX : public ::testing::Test {
 protected:
  static constexpr int kNeverAnswered = 600000;  // the questions wait for the test's keys

  // The display with its window manager (before the test writes its files).
  void startDisplay() {
    const QString missing = XDisplay::missingPrograms(true);
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    ASSERT_TRUE(x.start(true));
  }
  // The console on the display, on the show `show` of its folder at `channels` channels.
  void startConsole(const QString& show, int channels) {
    x.host(d.console);
    d.console.setDialogDelay(kNeverAnswered);
    d.startOn(show, channels);
    if (HasFatalFailure()) return;
    main = x.mainWindow(d.console);
    ASSERT_FALSE(main.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(500);
  }
  void TearDown() override {
    if (d.console.running()) EXPECT_TRUE(d.console.stop());
  }

  // The console's visible window with exactly this title, empty when there is none.
  QString windowTitled(const QString& title) {
    for (const QString& w : x.windowsOf(d.console.process().processId()))
      if (x.xdotool({"getwindowname", w}) == title) return w;
    return {};
  }

  XDisplay x;
  DrivenConsole d;
  QString main;  // the console's main window
};
