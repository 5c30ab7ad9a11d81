// The main window on a real X display of 1280 x 800 under a window manager (openbox): the whole
// window with its frame (title bar and bottom edge) stands inside the screen's available area, on the
// first start, on every restart from the place it was left at, and from a stored size larger than
// the screen.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "tests/e2e/driven_console.h"
#include "tests/e2e/x_display.h"
#include "tests/engine/cue_test_util.h"

namespace {

struct MainWindowFitsOnX : ::testing::Test {
  XDisplay x;
  WidgetSimulator widget;
  ConsoleProcess console;

  void SetUp() override {
    QString missing = XDisplay::missingPrograms(true);
    if (QStandardPaths::findExecutable("xprop").isEmpty()) missing += " xprop";
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    ASSERT_TRUE(x.start(true));
    x.host(console);
    cue_test::writeCueFile(console.path("show.lcue"), {cue_test::cue(100, "one")});
  }

  QString xprop(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.name());
    p.setProcessEnvironment(env);
    p.start("xprop", arguments);
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
  }
  // The numbers after "=" of one property line.
  static QList<int> numbersOf(const QString& line) {
    QList<int> numbers;
    for (const QString& n : line.section('=', 1).split(',', Qt::SkipEmptyParts))
      numbers << n.trimmed().toInt();
    return numbers;
  }
  // What the window manager leaves to windows: its work area, else the whole screen.
  QRect availableArea() {
    const QList<int> n = numbersOf(xprop({"-root", "_NET_WORKAREA"}));
    return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect(0, 0, 1280, 800);
  }
  QMargins frameOf(const QString& window) {
    const QList<int> n = numbersOf(xprop({"-id", window, "_NET_FRAME_EXTENTS"}));
    return n.size() == 4 ? QMargins(n[0], n[2], n[1], n[3]) : QMargins();
  }

  // Starts the console on the show and checks where its main window stands once it is framed. A
  // slow window manager frames the window only seconds after the console has shown it.
  void mainWindowFitsAtStart(bool slowWindowManager = false) {
    if (slowWindowManager) x.holdWindowManager(true);
    ASSERT_TRUE(console.start({console.path("show.lcue")}));
    if (slowWindowManager) {
      ConsoleProcess::waitFor([&] {
        return !x.xdotool({"search", "--pid", QString::number(console.process().processId())}).isEmpty();
      });
      ConsoleProcess::settle(4000);
      x.holdWindowManager(false);
    }
    const QString main = x.mainWindow(console);
    ASSERT_FALSE(main.isEmpty()) << "no main window; dialogs: "
                                 << console.dialogs().join(" | ").toStdString();
    // Framed, and given the time a busy machine takes to settle the place.
    ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !frameOf(main).isNull(); }, 30000)) << "never framed";
    ConsoleProcess::settle(3000);
    const QRect client = x.geometry(main);
    const QMargins frame = frameOf(main);
    const QRect framed = client.marginsAdded(frame);
    const QRect area = availableArea();
    const std::string where = QString("client %1,%2 %3x%4, frame %5 %6 %7 %8, area %9,%10 %11x%12")
                                  .arg(client.x())
                                  .arg(client.y())
                                  .arg(client.width())
                                  .arg(client.height())
                                  .arg(frame.left())
                                  .arg(frame.top())
                                  .arg(frame.right())
                                  .arg(frame.bottom())
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width())
                                  .arg(area.height())
                                  .toStdString();
    EXPECT_TRUE(area.contains(framed)) << "the whole framed window on screen: " << where;
    EXPECT_GE(framed.top(), area.top()) << "its title bar on screen: " << where;
    EXPECT_LE(framed.bottom(), area.bottom()) << "its bottom edge on screen: " << where;
    // It takes the screen it is given rather than a corner of it.
    EXPECT_GE(framed.height(), area.height() * 9 / 10) << where;
  }
};

}  // namespace

TEST_F(MainWindowFitsOnX, OnTheFirstStartAndAtEveryRestart) {
  console.writeSettings(
      QString("[Settings]\nComPort=%1\nDMXdevice=0\nMaxChannels=64\nOSCListen=0\n").arg(widget.devicePath()));
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    mainWindowFitsAtStart();
    ASSERT_TRUE(console.stop());
  }
}

TEST_F(MainWindowFitsOnX, WhenTheWindowManagerFramesItLate) {
  console.writeSettings(
      QString("[Settings]\nComPort=%1\nDMXdevice=0\nMaxChannels=64\nOSCListen=0\n").arg(widget.devicePath()));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    mainWindowFitsAtStart(true);
    ASSERT_TRUE(console.stop());
  }
}

TEST_F(MainWindowFitsOnX, FromAStoredSizeLargerThanTheScreen) {
  console.writeSettings(QString("[Settings]\nComPort=%1\nDMXdevice=0\nMaxChannels=64\nOSCListen=0\n"
                                "Top=40\nLeft=2\nHeight=1000\nWidth=1600\n")
                            .arg(widget.devicePath()));
  mainWindowFitsAtStart();
}
