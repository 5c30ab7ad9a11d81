// The main window's title as the window system shows it: on a real X display of the test's own.

#include <gtest/gtest.h>

#include "tests/e2e/console_process.h"
#include "tests/e2e/x_display.h"

TEST(WindowTitle, TheMainWindowShowsItsCaptionOnceOnAnXDisplay) {
  XDisplay x;
  ASSERT_TRUE(x.start(false)) << "no X server could be started";
  ConsoleProcess console;
  console.writeSettings("[Settings]\nDMXdevice=99\nMaxChannels=64\nOSCListen=0\nFSPort=0\n");
  x.host(console);
  ASSERT_TRUE(console.start({console.path("demo.lcue")}));
  QStringList names;
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    names.clear();
    for (const QString& w :
         x.xdotool({"search", "--name", "Stagora Lighting - using"}).split('\n', Qt::SkipEmptyParts))
      names << x.xdotool({"getwindowname", w});
    return !names.isEmpty();
  })) << "the main window did not appear";
  EXPECT_EQ(names.join(" | ").toStdString(), "Stagora Lighting - using demo.lcue");
  EXPECT_TRUE(console.stop());
}
