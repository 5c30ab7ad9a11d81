// Closing ends the console's process whatever stands open: every pair of its tool windows and
// editors open on a real X display (Xvfb with openbox) when the operator chooses File > Exit, clicks
// the main window's close box, or the console gets SIGTERM. The order in which the application
// meets its windows changes from run to run, so each case runs several times.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <csignal>
#include <string>

#include "console/window/console_application.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

namespace {

constexpr int kRuns = 5;

struct ToolWindow {
  const char* name;   // in the test's name
  const char* title;  // the window's caption
  // The keys on the main window that open it; none: the right button on cue 3's row opens it.
  QStringList keys;
};

const ToolWindow kTools[] = {
    {"CueEditor", "Edit existing Cue", {}},
    {"MagicSheet", "Magic Sheet", {"m"}},
    {"Keypad", "Keyboard Entry", {"F2"}},
    {"SoftPatch", "Soft Patch", {"alt+o", "Down", "Down", "Down", "Return"}},
    {"CueSpreadsheet", "Cue List", {"alt+f", "Down", "Down", "Down", "Return"}},
};
constexpr int kToolCount = int(std::size(kTools));

enum class Ending { Exit, CloseBox, Signal };

struct Case {
  int first, second;
  Ending ending;
};

std::vector<Case> everyPairAndEnding() {
  std::vector<Case> cases;
  for (Ending ending : {Ending::Exit, Ending::CloseBox, Ending::Signal})
    for (int a = 0; a < kToolCount; ++a)
      for (int b = a + 1; b < kToolCount; ++b) cases.push_back({a, b, ending});
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const char* ending = info.param.ending == Ending::Exit       ? "Exit"
                       : info.param.ending == Ending::CloseBox ? "CloseBox"
                                                               : "Sigterm";
  return std::string(ending) + "With" + kTools[info.param.first].name + "And" +
         kTools[info.param.second].name;
}

struct ClosingWithWindowsOpenOnX : ::testing::TestWithParam<Case> {
  XDisplay x;

  // The console's visible window titled `title` (empty when there is none).
  QString windowTitled(DrivenConsole& d, const QString& title) {
    for (const QString& w : x.windowsOf(d.console.process().processId()))
      if (x.xdotool({"getwindowname", w}) == title) return w;
    return {};
  }
  QStringList titlesOf(DrivenConsole& d) {
    QStringList titles;
    for (const QString& w : x.windowsOf(d.console.process().processId()))
      titles << x.xdotool({"getwindowname", w});
    return titles;
  }
  void focus(const QString& window) {
    x.xdotool({"windowactivate", "--sync", window});
    x.xdotool({"windowfocus", "--sync", window});
    ConsoleProcess::settle(150);
  }
  // Opens `tool` as an operator does from the main window; false when its window never shows.
  bool open(DrivenConsole& d, const QString& main, const ToolWindow& tool) {
    focus(main);
    if (tool.keys.isEmpty())
      x.xdotool({"mousemove", "--window", main, "230", "187", "click", "3"});  // cue 3's row
    else
      x.xdotool(QStringList{"key", "--delay", "120"} + tool.keys);
    return ConsoleProcess::waitFor([&] { return !windowTitled(d, tool.title).isEmpty(); }, 10000);
  }
  // The close box on the frame openbox puts around `window`: the rightmost button of its title bar.
  void clickCloseBox(const QString& window) {
    const QMargins frame = x.frameOf(window);
    ASSERT_FALSE(frame.isNull()) << "the main window has no frame";
    const int right = frame.right(), top = frame.top();
    const QRect client = x.geometry(window);
    const QPoint closeBox(client.right() + right - 8, client.top() - top / 2);
    x.xdotool({"mousemove", "--sync", QString::number(closeBox.x()), QString::number(closeBox.y())});
    x.xdotool({"click", "1"});
  }
};

TEST_P(ClosingWithWindowsOpenOnX, TheProcessEnds) {
  const Case c = GetParam();
  const ToolWindow& first = kTools[c.first];
  const ToolWindow& second = kTools[c.second];
  ASSERT_NO_FATAL_FAILURE(x.startForTest(true));
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    DrivenConsole d;
    d.console.writeFile("show.lcue", showCue(100, {{1, 255}}).encode() + showCue(200, {{2, 255}}).encode() +
                                         showCue(300, {{3, 255}}).encode());
    x.host(d.console);
    ASSERT_NO_FATAL_FAILURE(d.startOn("show.lcue", 64));
    const QString main = x.mainWindow(d.console);
    ASSERT_FALSE(main.isEmpty()) << "the main window was not mapped";
    ASSERT_TRUE(open(d, main, first)) << first.name << " did not open";
    ASSERT_TRUE(open(d, main, second))
        << second.name << " did not open; on screen: " << titlesOf(d).join(" | ").toStdString();

    // A signal must end the console well before its last resort ends the event loop regardless.
    int limitMs = 15000;
    switch (c.ending) {
      case Ending::Exit:
        focus(main);
        x.xdotool({"key", "--delay", "120", "alt+f", "x"});  // "Exit"
        break;
      case Ending::CloseBox:
        ASSERT_NO_FATAL_FAILURE(clickCloseBox(main));
        break;
      case Ending::Signal:
        limitMs = ConsoleApplication::kTerminateWithinMs - 2000;
        d.console.signal(SIGTERM);
        break;
    }
    const bool ended = ConsoleProcess::waitFor([&] { return !d.console.running(); }, limitMs);
    EXPECT_TRUE(ended) << "the console still runs " << limitMs
                       << " ms later; on screen: " << titlesOf(d).join(" | ").toStdString()
                       << "; dialogs: " << d.console.dialogs().join(" | ").toStdString();
    if (!ended) {
      d.console.process().kill();
      d.console.process().waitForFinished(5000);
      continue;
    }
    EXPECT_EQ(d.console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(d.console.exitCode(), 0);
    // The closing ran to its end: its last step wrote the show back into the settings.
    QFile ini(d.console.path("vqlighting.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[CueFile]")) << "the settings were not written back";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ClosingWithWindowsOpenOnX, ::testing::ValuesIn(everyPairAndEnding()),
                         caseName);

}  // namespace
