/*
 * Checks that the Preferences window acts on the open show as it changes: cue renumbering, the
 * warm-up level, the clock colour and the style. Each test writes a show, starts the console
 * fixture, opens Preferences with btnPrefsClick and then drives its controls. The tests read the
 * results back from the console state, the cue list, the fixture map file, the labels and the
 * levels last sent on the wire. Queued dialog answers stand in for the operator wherever start-up
 * asks questions.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "console/editors/preferences_window.h"
#include "console/patch/fixture_map.h"
#include "console/window/styles.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

TEST(PreferencesWiring, RenumberAndWarmUpOnTheOpenShow) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(250, {}), ConsoleWindow::cue(300, {})});
  for (int i = 0; i < 8; ++i) w.dialogs.answer(DialogResult::No);  // new side files from scratch
  w.start();
  // Drops any answers start() did not use, so that none of them answers a later question.
  w.dialogs.answers.clear();
  ASSERT_TRUE(QFile::exists(w.S.FixtureMapFile));
  w.form->btnPrefsClick();
  TPreferences& p = w.form->preferences();
  p.increment->setText("5");
  // With an increment of 5, the three cues are renumbered 5, 10 and 15 in the list.
  p.spSkinButton1Click();
  ASSERT_EQ(probe(w.form).cuelist()->model()->rowCount(), 3);
  EXPECT_EQ(probe(w.form).cuelist()->model()->index(0, 0).data().toString(), "5");
  EXPECT_EQ(probe(w.form).cuelist()->model()->index(2, 0).data().toString(), "15");
  EXPECT_EQ(w.form->cueFile().readRecord(1).cueNumber, 1000);

  p.warmup->setText("10");
  // Setting the text alone updates the warm-up, with no button pressed, both in the settings and
  // in each address's floor.
  EXPECT_EQ(w.S.WarmUp, 10);
  EXPECT_EQ(w.S.Fixtures.WarmUpLevels[3], 10);
  p.btnexitClick();
  EXPECT_FALSE(p.isVisible());
}

// Typed at an operator's pace, the second key of "10" arrives while the first key's rewrite waits
// for the fixture map to rest; the map, the floor in memory and the wire all end at 10.
TEST(PreferencesWiring, WarmUpTypedAtOperatorPaceKeepsTheLevelTyped) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->btnPrefsClick();
  TPreferences& p = w.form->preferences();
  p.warmup->setFocus();
  // Selecting everything first makes the typed "1" replace the old value rather than add to it.
  p.warmup->selectAll();
  ClockTimer nextKey(w.clock);
  nextKey.setSingleShot(true);
  QObject::connect(&nextKey, &ClockTimer::timeout, [&] { QTest::keyClick(p.warmup, Qt::Key_0); });
  // The timer runs on the fixture's clock, so the "0" is typed 80 ms into the first key's
  // handling, while that key still waits.
  nextKey.start(80);
  QTest::keyClick(p.warmup, Qt::Key_1);
  // A timer still active would mean the first key finished before the second arrived, so the
  // overlap under test never happened.
  ASSERT_FALSE(nextKey.isActive()) << "the second key came during the first one's wait";
  EXPECT_EQ(p.warmup->text(), "10");
  EXPECT_EQ(w.S.WarmUp, 10);

  FixtureMapFile map;
  FixtureMap::Table record1{};
  ASSERT_TRUE(map.open(w.S.FixtureMapFile));
  ASSERT_TRUE(map.readTable(FixtureMapRecord::WarmUp, record1));
  for (int a : {1, 3, 1024}) {
    EXPECT_EQ(record1[size_t(a)], 10) << "record 1 at address " << a;
    EXPECT_EQ(w.S.Fixtures.WarmUpLevels[size_t(a)], 10) << "the floor at address " << a;
  }
  // Black-out must still leave each address at its warm-up floor, so index 2 (address 3) carries
  // 10.
  w.form->btnBlackClick();
  const QByteArray wire = w.lastLevels();
  ASSERT_GE(wire.size(), 3);
  EXPECT_EQ(wire[2], char(10)) << "address 3 on the wire after black-out";
}

// The clock colour, read from the settings file or picked in Preferences, is the font colour of the
// clock and of the show-timer panel, whatever the cue list's look.
TEST(PreferencesWiring, ClockColourPaintsTheClockAndTheShowTimer) {
  // Repeats for each DarkColor look, because the clock colour must hold whatever the cue list's
  // look is. The file's ClkColor=255 is expected to paint pure red.
  for (const int dark : {0, 1, 2}) {
    SCOPED_TRACE(dark);
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})});
    w.startWithNewSideFiles(QString("ClkColor=255\nDarkColor=%1").arg(dark));
    auto fontColour = [](QLabel* label) {
      // Polishing applies the style before the palette is read, or the colour read could be stale.
      label->ensurePolished();
      return label->palette().color(label->foregroundRole());
    };
    for (QLabel* label : {probe(w.form).timeOfDayLabel(), probe(w.form).showTimerLabel()})
      EXPECT_EQ(fontColour(label), QColor(255, 0, 0))
          << label->objectName().toStdString() << " from the file";

    w.form->btnPrefsClick();
    auto* colours = w.form->preferences().findChild<QComboBox*>("ClkColor");
    ASSERT_NE(colours, nullptr);
    const int lime = colours->findText("Lime");
    ASSERT_GE(lime, 0);
    colours->setCurrentIndex(lime);
    // setCurrentIndex does not emit activated, so the signal an operator's pick sends is emitted
    // here.
    emit colours->activated(lime);
    EXPECT_EQ(w.S.ClkColor, 0x00FF00);
    for (QLabel* label : {probe(w.form).timeOfDayLabel(), probe(w.form).showTimerLabel()})
      EXPECT_EQ(fontColour(label), QColor(0, 255, 0)) << label->objectName().toStdString() << " picked";
  }
}

// A style chosen in Preferences is the style the tool bar's style box names.
TEST(PreferencesWiring, StyleChosenInPreferencesShowsInTheToolBarBox) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  auto* box = w.form->findChild<QComboBox*>("scComboBox1");
  ASSERT_NE(box, nullptr);
  w.form->btnPrefsClick();
  QMenu* styles = w.form->preferences().styleMenu;
  ASSERT_NE(styles, nullptr);
  QAction* other = nullptr;
  // Takes a style that differs from both the box and the active style, so that a change shows.
  // When several match, the last one wins.
  for (QAction* a : styles->actions())
    if (!a->text().isEmpty() && a->text() != box->currentText() && a->text() != activeStyleName()) other = a;
  ASSERT_NE(other, nullptr);
  const QString before = activeStyleName();
  other->trigger();
  EXPECT_EQ(activeStyleName(), other->text());
  EXPECT_EQ(box->currentText(), other->text());
  // The style is application-wide, so the one from before is put back to keep later tests
  // unaffected.
  applyStyle(before);
}
