// Help on a real X display under a window manager, with the console running as the README has it
// run (as root): F1 and Help > Help Topics open the console's own help window, with no web browser
// and no message in its place.

#include <gtest/gtest.h>

#include "tests/e2e/console_on_x.h"

namespace {

constexpr const char* kHelpTitle = "Stagora Lighting Help";

class HelpOnX : public ConsoleOnX {
 protected:
  QString waitForHelp() {
    QString help;
    ConsoleProcess::waitFor([&] { return !(help = windowTitled(kHelpTitle)).isEmpty(); }, 10000);
    return help;
  }
};

TEST_F(HelpOnX, F1AndTheHelpMenuOpenTheConsolesOwnHelpWindow) {
  startDisplay();
  startConsole("demo.lcue", 256);
  ASSERT_FALSE(HasFatalFailure());

  x.xdotool({"windowactivate", "--sync", main});
  x.press("F1");
  QString help = waitForHelp();
  ASSERT_FALSE(help.isEmpty()) << "F1 opened no help window";
  const QRect shown = x.geometry(help);
  EXPECT_GT(shown.width(), 300);
  EXPECT_GT(shown.height(), 300);

  // Closed through the window manager (Alt+F4), and opened again from the menu (Help's first item).
  x.xdotool({"windowactivate", "--sync", help});
  x.press("alt+F4");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return windowTitled(kHelpTitle).isEmpty(); }, 10000));
  x.xdotool({"windowactivate", "--sync", main});
  x.xdotool({"key", "--delay", "150", "alt+h", "Return"});
  EXPECT_FALSE(waitForHelp().isEmpty()) << "Help > Help Topics opened no help window";
  EXPECT_FALSE(d.console.dialogs().join('\n').contains("Help"))
      << "no message stands in for the help: " << d.console.dialogs().join('\n').toStdString();
}

}  // namespace
