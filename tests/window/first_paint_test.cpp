// The main window's first paint comes after the first black-out: the second start-up stage's waits
// (the interface's replies, the show's reading) let events run, and the window's painting is held
// while they do, released by the black-out, by another window shown meanwhile, or at the stage's end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPaintEvent>

#include "console/window/paint_hold.h"
#include "tests/window/console_window_fixture.h"

namespace {

// Counts the paint events of one window's widgets and keeps what `probe` said at the first.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget& window, std::function<QString()> probe) : window_(window), probe_(std::move(probe)) {
    qApp->installEventFilter(this);
  }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  int paints = 0;
  std::string atFirstPaint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
      if (paints++ == 0 && probe_) atFirstPaint = probe_().toStdString();
    }
    return false;
  }

 private:
  QWidget& window_;
  std::function<QString()> probe_;
};

}  // namespace

TEST(FirstPaint, TheShownWindowIsFirstPaintedAfterTheFirstActivationsBlackOut) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}), ConsoleWindow::cue(200, {{2, 255}})});
  w.dialogs.answerDefaults = true;
  QFile ini(w.path("vqlighting.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(
      QString("[Settings]\nMaxChannels=16\nDMXdevice=4\nComPort=%1\nFileSource=0\nFSPort=0\nOSCListen=0\n"
              "[CueFile]\nLast=%2\n")
          .arg(w.widget.devicePath(), w.path("show.lcue"))
          .toUtf8());
  ini.close();
  w.S.MainIniFile = w.path("vqlighting.ini");
  w.S.RemotePort = 0;
  w.S.ArtNetPort = 0;
  w.S.RemotePipeName = w.pipeName;
  w.core = std::make_unique<ConsoleCore>(w.S, w.clock);
  w.form = std::make_unique<Tform1>(*w.core, QStringList{"vqlighting"}, nullptr);
  ASSERT_TRUE(w.form->dmx());
  w.form->dmx()->discovery().setReplyTimeoutMs(std::numeric_limits<int>::max());

  // What the engine had done when the window was first painted.
  ConsoleState& S = w.S;
  PaintWatch watch(*w.form, [&S] {
    return QString("first activation %1, cues %2, interface %3")
        .arg(S.FirstActivation ? "pending" : "done")
        .arg(S.Cues.CueCount)
        .arg(S.InterfaceOpen ? "open" : "closed");
  });
  // As the program starts it: shown, and the second stage runs from the event loop.
  w.form->show();
  waitForEvents([&] { return !S.FirstActivation && watch.paints > 0; });
  EXPECT_EQ(watch.atFirstPaint, "first activation done, cues 2, interface open");
  w.dialogs.answerDefaults = false;
}

TEST(FirstPaint, AHeldWindowIsPaintedOnReleaseOrWhenAnotherWindowIsShown) {
  struct Case {
    const char* name;
    bool byOtherWindow;
  };
  for (const Case& c : {Case{"release", false}, Case{"a dialog of the window", true}}) {
    QWidget window;
    window.resize(200, 100);
    PaintWatch watch(window, {});
    std::unique_ptr<QDialog> dialog;
    std::unique_ptr<PaintWatch> dialogWatch;
    {
      PaintHold hold(window);
      window.show();
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      EXPECT_EQ(watch.paints, 0) << c.name;
      EXPECT_TRUE(hold.held()) << c.name;
      if (c.byOtherWindow) {
        // Made while the hold is on, as a start-up question is.
        dialog = std::make_unique<QDialog>(&window);
        dialogWatch = std::make_unique<PaintWatch>(*dialog, std::function<QString()>{});
        dialog->show();
        EXPECT_FALSE(hold.held()) << c.name;
      } else {
        hold.release();
      }
    }
    waitForEvents([&] { return watch.paints > 0 && (!dialogWatch || dialogWatch->paints > 0); });
    EXPECT_GT(watch.paints, 0) << c.name;
  }
}
