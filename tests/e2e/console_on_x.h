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
  void startDisplay() { ASSERT_NO_FATAL_FAILURE(x.startForTest(true)); }
  // The console on the display, on the show `show` of its folder at `channels` channels (and the
  // [Settings] lines `settings`).
  void startConsole(const QString& show, int channels, const QString& settings = {}) {
    x.host(d.console);
    d.console.setDialogDelay(kNeverAnswered);
    d.startOn(show, channels, settings);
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

  // Answers the box `window` with `key` as a person does: the box brought to the front with the keys
  // given to it, the key pressed, and pressed again should the box still stand there (on a busy
  // machine the window manager can hand the keys over only after the first press). True once the
  // box is gone.
  bool answer(const QString& window, const QString& key) {
    const auto gone = [&] { return !x.windowsOf(d.console.process().processId()).contains(window); };
    for (int attempt = 0; attempt < 3; ++attempt) {
      x.xdotool({"windowactivate", "--sync", window});
      x.xdotool({"windowfocus", "--sync", window});
      ConsoleProcess::settle(200);
      x.press(key);
      if (ConsoleProcess::waitFor(gone, 10000)) return true;
    }
    return false;
  }

  XDisplay x;
  DrivenConsole d;
  QString main;  // the console's main window
};
