// How the cue list draws its cells: the marker column's image stands out from every row colour the
// list shows, the selected row is the console's highlight from its number cell on (the toolkit's
// own focus mark is not drawn), and a description cut short by its column shows whole as a tooltip.

#include "console/window/cue_list_delegate.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "console/window/cue_list_model.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixels of `area` that differ clearly from `ground`.
int standingOut(const QImage& image, QRect area, QColor ground) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += distance(image.pixelColor(x, y), ground) > 90;
  return n;
}

TEST(CueListDelegate, EveryMarkerImageStandsOutFromEveryRowColour) {
  // Black rows, the dark styles' skin, the light rows, the highlight, the black look's highlight.
  const QColor grounds[] = {QColor(0, 0, 0),          QColor(0x30, 0x33, 0x3a), QColor(0x48, 0x50, 0x5a),
                            QColor(0xf0, 0xf0, 0xf0), QColor(0xff, 0xfb, 0xf0), QColor(0x80, 0x80, 0x80)};
  for (int icon = 1; icon <= 7; ++icon) {
    const QString glyph = CueListModel::iconText(icon);
    ASSERT_FALSE(glyph.isEmpty());
    for (const QColor& ground : grounds) {
      QImage row(20, 20, QImage::Format_RGB32);
      row.fill(ground);
      {
        QPainter p(&row);
        p.drawPixmap(0, 0, CueListDelegate::markerImage(glyph, 20));
      }
      EXPECT_GT(standingOut(row, row.rect(), ground), 20 * 20 / 2)
          << "marker " << icon << " on " << ground.name().toStdString();
    }
  }
}

struct ListLook {
  int darkColor;
  QColor highlight;
};

class CueListDrawn : public ::testing::TestWithParam<ListLook> {};

TEST_P(CueListDrawn, TheSelectedRowIsHighlightedFromItsNumberCellAndTheMarkerShows) {
  ConsoleWindow w;
  CueRecord follow = ConsoleWindow::cue(200, {});
  follow.startMode = 1;  // follows the cue before it: the follow marker
  w.writeShow({ConsoleWindow::cue(100, {}), follow, ConsoleWindow::cue(300, {})});
  w.startWithNewSideFiles(QString("DarkColor=%1").arg(GetParam().darkColor));
  w.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  w.settle();  // the list's look is applied as the window is first activated
  QTableView* list = probe(w.form).cuelist();
  ASSERT_NE(list, nullptr);
  w.form->LoadCue(1);
  list->setFocus();
  w.settle();

  const QImage image = list->viewport()->grab().toImage();
  const QColor highlight = GetParam().highlight;
  const QRect description = list->visualRect(list->model()->index(0, 1));
  EXPECT_EQ(image.pixelColor(description.right() - 3, description.top() + 3), highlight);
  // The number cell of the selected row: the highlight all along its top, no focus mark.
  const QRect number = list->visualRect(list->model()->index(0, 0));
  int off = 0;
  for (int x = number.left() + 1; x < number.right() - 1; ++x)
    off += image.pixelColor(x, number.top() + 2) != highlight;
  EXPECT_EQ(off, 0) << "the selected number cell is not in the highlight";

  // The follow cue's marker on its row in the look's own colour; none on a row without one.
  const QRect marker = list->visualRect(list->model()->index(1, CueListDelegate::kMarkerColumn));
  const QColor ground = image.pixelColor(marker.left() + 1, marker.top() + 1);
  EXPECT_GT(standingOut(image, marker.adjusted(2, 2, -2, -2), ground), marker.width() * marker.height() / 4)
      << "the marker does not stand out on " << ground.name().toStdString();
  const QRect other = list->visualRect(list->model()->index(2, CueListDelegate::kMarkerColumn));
  EXPECT_EQ(standingOut(image, other.adjusted(2, 2, -2, -2), image.pixelColor(other.center())), 0)
      << "a row without a marker shows none";
}

INSTANTIATE_TEST_SUITE_P(Looks, CueListDrawn,
                         ::testing::Values(ListLook{0, QColor(0xff, 0xfb, 0xf0)},
                                           ListLook{1, QColor(0xff, 0xfb, 0xf0)},
                                           ListLook{2, QColor(0x80, 0x80, 0x80)}));

TEST(CueListDelegate, ADescriptionCutShortShowsWholeAsItsTooltip) {
  ConsoleWindow w;
  CueRecord longOne = ConsoleWindow::cue(100, {});
  const QString text = "Sunrise over the harbour, slow build to full day";
  longOne.setDescriptionText(text);
  w.writeShow({longOne, ConsoleWindow::cue(200, {})});
  w.startWithNewSideFiles("CLwidth=230");
  w.form->show();
  QTableView* list = probe(w.form).cuelist();
  const QString whole = list->model()->index(0, 1).data().toString();
  ASSERT_EQ(whole, text.left(48));
  w.settle();
  const QRect cell = list->visualRect(list->model()->index(0, 1));
  ASSERT_LT(cell.width(), list->fontMetrics().horizontalAdvance(whole))
      << "the text must be cut for this test";

  QHelpEvent cut(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
  QCoreApplication::sendEvent(list->viewport(), &cut);
  EXPECT_EQ(QToolTip::text(), whole);
  QToolTip::hideText();

  // A short text that fits has no tooltip.
  const QRect shortCell = list->visualRect(list->model()->index(1, 1));
  QHelpEvent fits(QEvent::ToolTip, shortCell.center(), list->viewport()->mapToGlobal(shortCell.center()));
  QCoreApplication::sendEvent(list->viewport(), &fits);
  EXPECT_NE(QToolTip::text(), list->model()->index(1, 1).data().toString());
}

}  // namespace
