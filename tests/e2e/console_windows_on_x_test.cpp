// The console's windows on a real X display (Xvfb), driven by xdotool as an operator does: closing
// with the magic sheet open asks its question once, and the web remote started from the menu stays
// out of the console's way.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/x_display.h"

namespace {

const QString kSheetTitle = "Magic Sheet";
const QString kDuplicateTitle = "Magic Sheet duplicate Channel";

struct ConsoleWindowsOnX : ::testing::TestWithParam<bool> {
  XDisplay x;
  DrivenConsole d;
  QString window;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(x.startForTest(GetParam(), {"xprop"}));
    x.host(d.console);
  }
  void TearDown() override { EXPECT_TRUE(d.console.stop()); }

  // One magic-sheet group "Front" at 10, 50 with buttons at 10, 25 and 60, 25 captioned `captions`.
  void writeMagicSheet(const QStringList& captions) {
    QByteArray groups = "[Front]\r\nX=10\r\nY=50\r\nH=200\r\nW=300\r\nChnls=|";
    QByteArray buttons;
    for (int k = 0; k < captions.size(); ++k) {
      const QByteArray section = "G00" + QByteArray::number(k + 1);
      groups += section + "|";
      buttons += "[" + section + "]\r\nN=" + captions[k].toLatin1() +
                 "\r\nX=" + QByteArray::number(10 + 50 * k) + "\r\nY=25\r\n";
    }
    d.console.writeFile("vqlighting.mgrp", groups + "\r\n");
    d.console.writeFile("vqlighting.mchl", buttons);
  }

  void start() {
    d.startOn("demo.lcue", 256);
    window = x.mainWindow(d.console);
    ASSERT_FALSE(window.isEmpty()) << "the main window was not mapped";
    ConsoleProcess::settle(500);
  }
  void focusMain() {
    x.xdotool({"windowactivate", "--sync", window});
    x.xdotool({"windowfocus", "--sync", window});
    ConsoleProcess::settle(200);
  }
  void key(const QString& name) { x.press(name); }
  // The console's window titled `title` (visible or not), empty when there is none.
  QString windowTitled(const QString& title, bool onlyVisible = true) {
    QStringList arguments{"search"};
    if (onlyVisible) arguments << "--onlyvisible";
    arguments << "--name" << ("^" + title + "$");
    return x.xdotool(arguments).section('\n', 0, 0);
  }
  // The M key opens the magic sheet; its window.
  QString openMagicSheet() {
    focusMain();
    key("m");
    QString sheet;
    ConsoleProcess::waitFor([&] { return !(sheet = windowTitled(kSheetTitle)).isEmpty(); }, 10000);
    ConsoleProcess::settle(500);
    return sheet;
  }
  QString property(const QString& w, const QString& name) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.name());
    p.setProcessEnvironment(env);
    p.start("xprop", {"-id", w, name});
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
  }
};

}  // namespace

// Closing with a channel used twice in a group: the question comes once, before any of the closing
// work; yes ends the console (the single-instance lock goes with it).
TEST_P(ConsoleWindowsOnX, ClosingWithTheMagicSheetOpenAsksItsQuestionOnce) {
  writeMagicSheet({"0", "0"});
  d.console.setDialogAnswers("Yes,No");
  start();
  ASSERT_FALSE(openMagicSheet().isEmpty()) << "the M key opened no magic sheet";
  focusMain();
  key("alt+f");
  key("x");  // "Exit"
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return !d.console.running(); }, 20000))
      << "the console still runs; dialogs: " << d.console.dialogs().join(" | ").toStdString();
  EXPECT_EQ(d.console.dialogCount(kDuplicateTitle), 1) << d.console.dialogs().join(" | ").toStdString();
  // A new start is not turned away.
  ConsoleProcess again;
  again.writeSettings("[Settings]\nMaxChannels=16\nOSCListen=0\nDMXdevice=4\n");
  ASSERT_TRUE(again.start());
  ConsoleProcess::settle(3000);
  EXPECT_TRUE(again.running()) << "a second start was turned away";
  EXPECT_TRUE(again.stop());
}

// No stops the closing before any of its work: the console goes on with its window, its wire and
// its servers as they were.
TEST_P(ConsoleWindowsOnX, NoToTheMagicSheetQuestionKeepsEverythingRunning) {
  writeMagicSheet({"7", "7"});
  d.console.setDialogAnswers("No");
  start();
  d.send("set 3@100\r\n");
  ASSERT_TRUE(d.waitForLevel(3, 255));
  ASSERT_FALSE(openMagicSheet().isEmpty()) << "the M key opened no magic sheet";
  const size_t frames = d.widget.frames().size();
  focusMain();
  key("alt+f");
  key("x");  // "Exit"
  ASSERT_TRUE(d.console.waitForDialog(kDuplicateTitle, 10000));
  ConsoleProcess::settle(1500);
  EXPECT_TRUE(d.console.running());
  EXPECT_EQ(d.wireLevel(3), 255) << "the warm-up frame of the closing went out";
  EXPECT_EQ(d.widget.frames().size(), frames) << "the closing sent frames";
  EXPECT_FALSE(windowTitled("Stagora Lighting.*").isEmpty()) << "the main window is gone";
  d.send("set 4@100\r\n");
  EXPECT_TRUE(d.waitForLevel(4, 255)) << "the remote command server no longer answers";
  EXPECT_EQ(d.console.dialogCount(kDuplicateTitle), 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ConsoleWindowsOnX, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

// "Start Web Remote" under a window manager: the remote's window opens minimised, and the console
// stays the active window with the keyboard.
struct WebRemoteOnX : ConsoleWindowsOnX {};

TEST_P(WebRemoteOnX, TheWebRemoteOpensMinimisedWithoutTakingTheConsolesPlace) {
  // The remote's window registry and pipe in a folder of this test's own, its page on a free
  // loopback port.
  d.console.setEnvironment("TMPDIR", d.console.folder());
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  d.console.setEnvironment("VQLREMOTE_PORT", QString::number(probe.serverPort()));
  d.console.setEnvironment("VQLREMOTE_ADDRESS", "127.0.0.1");
  probe.close();
  start();
  focusMain();
  // Options > "Start Web Remote", the twelfth item.
  x.xdotool({"key", "--delay", "150", "alt+o", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
             "Down", "Down", "Down", "Return"});
  QString remote;
  ASSERT_TRUE(ConsoleProcess::waitFor(
      [&] { return !(remote = windowTitled("Vq Lighting Remote", false)).isEmpty(); }, 15000))
      << "no web remote window";
  ConsoleProcess::settle(1500);
  EXPECT_EQ(x.xdotool({"getactivewindow"}), window) << "the console is no longer the active window";
  const QString state = property(remote, "_NET_WM_STATE") + property(remote, "WM_STATE");
  EXPECT_TRUE(state.contains("_NET_WM_STATE_HIDDEN") || state.contains("Iconic")) << state.toStdString();
  d.send("set 3@100\r\n");
  EXPECT_TRUE(d.waitForLevel(3, 255));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WebRemoteOnX, ::testing::Values(true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });
