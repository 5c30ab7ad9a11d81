// The cue list on a real X display under a window manager, in each of its looks (Preferences > Set
// Cue Background: the light default, the style's skin colour, black): the follow marker of the demo
// show's cue 4 stands out from its row, and the selected row is the console's highlight from its
// number cell on, not the toolkit's grey focus mark.

#include <gtest/gtest.h>

#include <QImage>

#include "tests/e2e/console_on_x.h"

namespace {

// The marker badge's fill as the list paints it.
const QColor kBadge(0x1f, 0x4f, 0xa8);

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The bounding box of the first marker badge found (from the top), empty when there is none.
QRect firstBadge(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!near(image.pixelColor(x, y), kBadge, 12)) continue;
      QRect box(x, y, 1, 1);
      for (int j = y; j < std::min(image.height(), y + 30); ++j)
        for (int i = std::max(0, x - 30); i < std::min(image.width(), x + 30); ++i)
          if (near(image.pixelColor(i, j), kBadge, 12)) box |= QRect(i, j, 1, 1);
      return box;
    }
  return {};
}

struct Look {
  int darkColor;
  const char* name;
  QColor highlight;  // the selected row's colour
};

class CueListLooksOnX : public ConsoleOnX, public ::testing::WithParamInterface<Look> {};

TEST_P(CueListLooksOnX, TheMarkerStandsOutAndTheSelectedRowIsHighlightedFromItsNumberOn) {
  const Look look = GetParam();
  startDisplay();
  startConsole("demo.lcue", 256, QString("DarkColor=%1\n").arg(look.darkColor));
  ASSERT_FALSE(HasFatalFailure());
  x.xdotool({"windowactivate", "--sync", main});
  ConsoleProcess::settle(500);

  // Cue 4 follows cue 3 by itself: its marker, on a row in the look's own colour.
  QImage image = x.grab(main);
  ASSERT_FALSE(image.isNull()) << "no picture of the main window";
  const QRect badge = firstBadge(image);
  ASSERT_FALSE(badge.isEmpty()) << "no marker is drawn in the " << look.name << " look";
  EXPECT_GE(badge.width(), 8);
  EXPECT_GE(badge.height(), 8);
  const QColor row = image.pixelColor(badge.left() - 3, badge.center().y());
  int standing = 0;
  for (int y = badge.top(); y <= badge.bottom(); ++y)
    for (int x = badge.left(); x <= badge.right(); ++x)
      standing += distance(image.pixelColor(x, y), row) > 90;
  EXPECT_GT(standing, badge.width() * badge.height() / 2)
      << "the marker hardly differs from its row (" << row.name().toStdString() << ") in the " << look.name
      << " look";

  // Cue 3 selected (the row above the marker's; cue 4 would start by itself): its row in the
  // highlight, from the number cell's left edge on.
  d.send("goto 3\r\n");
  ConsoleProcess::settle(1500);
  image = x.grab(main);
  ASSERT_FALSE(image.isNull());
  const int y = badge.top() - 6;  // low in the row above the marker's, below its text
  int left = -1, highlighted = 0;
  for (int x = 0; x < badge.left() - 2; ++x)
    if (near(image.pixelColor(x, y), look.highlight, 6)) {
      if (left < 0) left = x;
      ++highlighted;
    }
  ASSERT_GE(left, 0) << "no highlight on the selected row in the " << look.name << " look";
  EXPECT_LT(left, 20) << "the number cell is not in the highlight (it starts at " << left << ")";
  EXPECT_GT(highlighted, (badge.left() - 2 - left) * 8 / 10)
      << "the selected row is not one highlight from its number cell on";
}

INSTANTIATE_TEST_SUITE_P(Looks, CueListLooksOnX,
                         ::testing::Values(Look{0, "light", QColor(0xff, 0xfb, 0xf0)},
                                           Look{1, "skin", QColor(0xff, 0xfb, 0xf0)},
                                           Look{2, "black", QColor(0x80, 0x80, 0x80)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
