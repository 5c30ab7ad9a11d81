#pragma once

// The set-up of a whole-program test on a real X display: Xvfb (with openbox unless a test asks for
// none), the console hosted on it with its questions left for the test's keys, its main window found
// once it is mapped. A test writes its show into the console's folder, then starts it
// (startConsole), or does both at once (startWith); the console is stopped after each test.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/x_display.h"

class ConsoleOnX : public ::testing::Test {
 protected:
  static constexpr int kNeverAnswered = 600000;  // the questions wait for the test's keys

  // How long the console's questions and file choosers stand before they answer themselves; 0: they
  // are answered at once, without a window. Set before startConsole.
  int dialogDelayMs = kNeverAnswered;

  // The display, with its window manager unless told otherwise (before the test writes its files).
  void startDisplay(bool withWindowManager = true) {
    ASSERT_NO_FATAL_FAILURE(x.startForTest(withWindowManager));
  }
  // The console on the display, on the show `show` of its folder at `channels` channels (and the
  // [Settings] lines `settings`).
  void startConsole(const QString& show, int channels, const QString& settings = {}) {
    x.host(d.console);
    d.console.setDialogDelay(dialogDelayMs);
    d.startOn(show, channels, settings);
    if (HasFatalFailure()) return;
    main = x.mainWindow(d.console);
    ASSERT_FALSE(main.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(500);
  }
  // The files of a show: name in the console's folder, bytes.
  using Files = std::vector<std::pair<QString, QByteArray>>;
  // The display, the show's files written, and the console on `show`.
  void startWith(const Files& files, const QString& show, int channels, bool withWindowManager = true) {
    startDisplay(withWindowManager);
    if (HasFatalFailure()) return;
    for (const auto& [name, bytes] : files) d.console.writeFile(name, bytes);
    startConsole(show, channels);
  }
  // The main window activated and given the keys.
  void focusMain() {
    x.xdotool({"windowactivate", "--sync", main});
    x.xdotool({"windowfocus", "--sync", main});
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
