// The keypad line (F2) on a real X display under a window manager opens where it covers none of the
// main window's controls (the tool bars' New, Open, Backup, Live, Auto, Record, GO, Stop, Black...,
// the cue list, the channel cells): where it stands, the screen showed nothing but the window's
// ground before it opened.

#include <gtest/gtest.h>

#include <QHash>
#include <QImage>

#include "tests/e2e/console_on_x.h"

namespace {

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The share (in percent) of the pixels of `area` that differ from the colour most of them have, not
// counting rows of one colour all along (the edges between the window's bars and panes).
int percentNotGround(const QImage& image, QRect area) {
  area &= image.rect();
  if (area.isEmpty()) return 100;
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb ground = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > counts.value(ground)) ground = it.key();
  int other = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    bool line = true;
    for (int x = area.left(); x <= area.right() && line; ++x)
      line = image.pixel(x, y) == image.pixel(area.left(), y);
    if (line) continue;
    for (int x = area.left(); x <= area.right(); ++x)
      other += distance(image.pixelColor(x, y), QColor(ground)) > 30;
  }
  return other * 100 / (area.width() * area.height());
}

class KeypadPlaceOnX : public ConsoleOnX {};

TEST_F(KeypadPlaceOnX, F2OpensTheKeypadWhereItCoversNoControl) {
  startDisplay();
  startConsole("demo.lcue", 256);
  ASSERT_FALSE(HasFatalFailure());
  x.xdotool({"windowactivate", "--sync", main});
  ConsoleProcess::settle(500);
  const QImage before = x.grab();
  ASSERT_FALSE(before.isNull());

  x.press("F2");
  QString keypad;
  ASSERT_TRUE(
      ConsoleProcess::waitFor([&] { return !(keypad = windowTitled("Keyboard Entry")).isEmpty(); }, 10000))
      << "F2 opened no keypad";
  ConsoleProcess::settle(1000);
  // The keypad with its frame (its title bar above the client area xwininfo gives).
  const QRect pad = x.geometry(keypad).adjusted(-1, -22, 1, 1);
  ASSERT_TRUE(before.rect().contains(pad)) << "the keypad is not all on screen";
  EXPECT_LT(percentNotGround(before, pad), 3)
      << "the keypad at " << pad.x() << "," << pad.y() << " covers controls of the main window";
}

}  // namespace
