// Where the console's windows stand on a real X display (Xvfb at 1280 x 800), with and without a
// window manager: the submaster window, which a show with a loop-file strip opens at start-up,
// stands inside the screen with its whole frame, and reopens where it was left at every restart.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"
#include "tests/engine/cue_test_util.h"

namespace {

struct WindowPlacesOnX : ::testing::TestWithParam<bool> {
  XDisplay x;
  WidgetSimulator widget;
  ConsoleProcess console;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(x.startForTest(GetParam(), {"xprop"}));
    x.host(console);
    cue_test::writeCueFile(console.path("show.lcue"), {cue_test::cue(100, "one")});
    cue_test::writeCueFile(console.path("chase.lcue"), {cue_test::cue(100, "step")});
    // A loop-file strip: the show needs the submaster window, which opens with it.
    console.writeFile("show.subs", loopSubmasterFile(0, "Chase", console.path("chase.lcue")));
  }

  // The visible window of the console titled `title` (empty when there is none yet).
  QString windowTitled(const QString& title) {
    for (const QString& w : x.windowsOf(console.process().processId()))
      if (x.xdotool({"getwindowname", w}) == title) return w;
    return {};
  }

  // Starts the console on the show and returns the place of its submaster window once it stands.
  QRect subsWindowAtStart() {
    if (!console.start({console.path("show.lcue")})) return {};
    QString subs;
    ConsoleProcess::waitFor([&] { return !(subs = windowTitled("Subs")).isEmpty(); });
    if (subs.isEmpty()) {
      // What the console shows instead: its windows by title, and the messages it put up.
      QStringList titles;
      for (const QString& w : x.windowsOf(console.process().processId()))
        titles << x.xdotool({"getwindowname", w});
      ADD_FAILURE() << "running: " << console.running() << " (exit " << console.exitCode() << ", "
                    << (console.exitStatus() == QProcess::CrashExit ? "crashed" : "ended") << ")"
                    << "; windows: " << titles.join(" | ").toStdString()
                    << "; dialogs: " << console.dialogs().join(" | ").toStdString()
                    << "; stderr: " << console.process().readAllStandardError().toStdString();
      return {};
    }
    ConsoleProcess::settle(1000);  // framed and fitted
    const QRect client = x.geometry(subs);
    const QRect framed = client.marginsAdded(x.frameOf(subs));
    const std::string where = QString("client %1,%2 %3x%4 with its frame %5,%6 %7x%8")
                                  .arg(client.x())
                                  .arg(client.y())
                                  .arg(client.width())
                                  .arg(client.height())
                                  .arg(framed.x())
                                  .arg(framed.y())
                                  .arg(framed.width())
                                  .arg(framed.height())
                                  .toStdString();
    // The whole window with its frame inside the screen: title bar, sides and bottom edge.
    EXPECT_GE(framed.top(), 0) << "its title bar on screen: " << where;
    EXPECT_GE(framed.left(), 0) << where;
    EXPECT_LE(framed.right(), 1279) << where;
    EXPECT_LE(framed.bottom(), 799) << "its bottom edge on screen: " << where;
    return client;
  }
};

}  // namespace

TEST_P(WindowPlacesOnX, TheSubmasterWindowReopensWhereItWasLeft) {
  // Stored far right and low, as a wider screen left it: it is brought inside this one.
  console.writeSettings(QString("[Settings]\nComPort=%1\nDMXdevice=0\nMaxChannels=64\nOSCListen=0\n"
                                "subTop=143\nsubLeft=1349\n")
                            .arg(widget.devicePath()));
  QList<QRect> places;
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    places << subsWindowAtStart();
    ASSERT_FALSE(places.back().isEmpty()) << "no submaster window";
    ASSERT_TRUE(console.stop());
  }
  EXPECT_LE(places[0].right(), 1279) << "inside the screen";
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowPlacesOnX, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });
