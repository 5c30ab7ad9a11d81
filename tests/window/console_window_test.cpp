/*
 * Tests of the console's main window, each run on its own ConsoleWindow: the test writes a show
 * into the fixture's temporary folder, starts the window, then drives it through the form's
 * handlers, the probe() accessors and the fixture's virtual clock. Results are read back from the
 * shared ConsoleState S, from the frames the widget simulator received, and from the dialog
 * recorder. writeShow must come before start(), with the same channel count for both. After
 * start(), any dialog the test will raise needs a queued answer first. Fades and key timers move
 * only through tick() or clock.advance().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <cmath>

#include "console/engine/level_math.h"
#include "console/output/dmx_interface.h"
#include "console/patch/fixture_map.h"
#include "console/patch/soft_patch_file.h"
#include "console/window/channel_cells.h"
#include "console/window/help_window.h"
#include "console/window/styles.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

// Captions count 64 channels to a page and restart the numbering at each 512-channel universe, so
// 513 channels end with a one-channel page "1-1", and 20 channels fit one page "1-20".
TEST(ChannelGrid, PagesAtTheDesignedSizeAndTheUniverseSplit) {
  struct Case {
    int channels;
    QStringList captions;
  } cases[] = {
      {256, {"1-64", "65-128", "129-192", "193-256"}},
      {512, {"1-64", "65-128", "129-192", "193-256", "257-320", "321-384", "385-448", "449-512"}},
      {513, {"1-64", "65-128", "129-192", "193-256", "257-320", "321-384", "385-448", "449-512", "1-1"}},
      {20, {"1-20"}},
  };
  for (const Case& c : cases) {
    // A new window for each case gives every count its own folder and settings; its destructor
    // closes the DMX interface before the next case opens one.
    ConsoleWindow w;
    // writeShow stores channels*10+1 in each record (2561 for 256), so the show and the settings
    // agree on the count.
    w.writeShow({ConsoleWindow::cue(100, {})}, c.channels);
    w.start({}, c.channels);
    EXPECT_EQ(w.form->pageCaptions(), c.captions) << c.channels;
    // The grid holds one edit per channel even when the last page is short.
    EXPECT_EQ(int(probe(w.form).ChannelEdits().size()), c.channels);
  }
}

TEST(ChannelGrid, SecondUniverseIsNumberedFromOneAndEveryChannelStaysReachable) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})}, 1024);
  w.start({}, 1024);
  const QStringList captions = w.form->pageCaptions();
  // 1024 channels make 16 pages: 8 for each universe.
  ASSERT_EQ(captions.size(), 16);
  EXPECT_EQ(captions[8], "1-64");
  EXPECT_EQ(captions[15], "449-512");
  EXPECT_EQ(w.S.MaxChannels, 1024);
  // Labels are zero-based, so index 512 is channel 513, the first of the second universe, labelled
  // "1".
  EXPECT_EQ(probe(w.form).ChannelLabels()[512]->text(), "1");
  // pageOfChannel takes a zero-based index: 1023 / 64 = 15, the last page.
  EXPECT_EQ(w.form->pageOfChannel(1023), 15);
  EXPECT_EQ(w.dialogs.count("Window Size too small"), 0);
}

TEST(ChannelGrid, RedrawKeepsLevelsAndOutput) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{3, 255}})});
  w.start();
  // setText commits at once, unlike typed keys, which wait for the key timer.
  probe(w.form).ChannelEdits()[2]->setText("100");
  ASSERT_EQ(w.S.DmxOutBuffer[2], 255);
  w.form->resize(700, 500);
  w.form->Redraw();
  EXPECT_EQ(w.S.DmxOutBuffer[2], 255);
  // CurrentLevels is indexed from 1 while DmxOutBuffer is indexed from 0, so both entries here are
  // channel 3.
  EXPECT_EQ(w.S.CurrentLevels[3], 255.0f);
  EXPECT_EQ(probe(w.form).ChannelEdits()[2]->text(), "100");
}

TEST(ShowLoading, CueListShowsCallDescriptionAndTime) {
  ConsoleWindow w;
  // Up 30 and down 55 are tenths of a second; timingMode 1 shows them apart as "3:5.5".
  CueRecord split = ConsoleWindow::cue(250, {}, 30, 55);
  split.timingMode = 1;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 20), split, ConsoleWindow::cue(300, {})});
  w.start();
  QTableView* list = probe(w.form).cuelist();
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Call");
  EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Description");
  EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), "Time");
  // The call is the cue number over 100: 250 gives "2.5".
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), "2.5");
  EXPECT_EQ(list->model()->index(1, 2).data().toString(), "3:5.5");
  // The fixture names each cue from its call, so cue 100 is "Cue 1".
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), "Cue 1");
  EXPECT_EQ(w.form->windowTitle(), "Stagora Lighting - using show.lcue");
  // With no patch file beside the show, start-up writes a new one there.
  EXPECT_TRUE(QFile::exists(w.path("show.spch")));
}

TEST(ShowLoading, MissingCueFileWarnsAndLeavesEveryChannelAtZero) {
  ConsoleWindow w;
  // No show.lcue is written, so loading fails; the error dialog gets its default answer during
  // start().
  w.start();
  EXPECT_EQ(w.dialogs.count("Loading Cue File error"), 1);
  for (LevelEdit* e : probe(w.form).ChannelEdits()) EXPECT_EQ(e->text(), "0");
  w.settle();
  // Only after settle() have the frames reached the simulator; the buffer is checked for the 16
  // default channels.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(w.S.DmxOutBuffer[i], 0);
}

TEST(ShowLoading, OldShowIsConvertedAndListed) {
  ConsoleWindow w;
  QByteArray old;
  for (int n : {100, 200, 300}) {
    OldCueRecord r;
    r.cueNumber = n;
    // 161 is the fixture's count field for 16 channels, matching start()'s default.
    r.channelCountField = 161;
    old += r.encode();
  }
  cue_test::writeBytes(w.path("show.lcue"), old);
  w.start();
  // The old records are rewritten in place: three records at 1240 bytes each.
  EXPECT_EQ(QFileInfo(w.path("show.lcue")).size(), 3 * 1240);
  EXPECT_EQ(probe(w.form).cuelist()->model()->rowCount(), 3);
}

TEST(ShowLoading, ANewShowTakesAnExistingPatchAndFixtureMapAsItsBase) {
  QTemporaryDir other;
  const QString base = other.filePath("older show");
  QByteArray patch = newPatchFileBytes();
  // The later byte-for-byte comparison can only match if this edited patch was copied, not
  // regenerated.
  patch.replace(",3,\r\n", ",3,7\r\n");  // the older show's own patch: channel 3 drives address 7
  cue_test::writeBytes(base + ".spch", patch);
  cue_test::writeBytes(base + ".fmap", newFixtureMapBytes(5));
  cue_test::writeBytes(base + ".scne", QByteArray("scenes of the older show"));
  cue_test::writeBytes(base + ".lgrp", QByteArray("[Groups]\r\ng1=1,2\r\n"));

  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  std::vector<FileDialogSpec> asked;
  // Every chooser is answered with the older show's file of the requested suffix, and each request
  // is kept so its filter, title and kind can be checked.
  w.chooseFile = [&](const FileDialogSpec& request) {
    asked.push_back(request);
    return base + "." + request.defaultSuffix;
  };
  w.dialogs.answerDefaults = false;
  w.dialogs.answer(DialogResult::Yes);  // "Fixture File": use an existing file
  w.dialogs.answer(DialogResult::Yes);  // "Softpatch File": likewise
  w.start();
  EXPECT_EQ(w.dialogs.count("Fixture File"), 1);
  EXPECT_EQ(w.dialogs.count("Softpatch File"), 1);
  ASSERT_EQ(asked.size(), 2u);
  // The fixture map is asked for before the soft patch.
  EXPECT_EQ(asked[0].filter, "Fixture Files (*.fmap *.FMAP)");
  EXPECT_EQ(asked[1].filter, "Softpatch Files (*.spch *.SPCH)");
  for (const FileDialogSpec& r : asked) {
    EXPECT_EQ(r.title, "Select Directory and File name");
    EXPECT_EQ(r.kind, FileDialogSpec::Kind::Open);
  }
  EXPECT_EQ(cue_test::readBytes(w.path("show.fmap")), newFixtureMapBytes(5));
  EXPECT_EQ(cue_test::readBytes(w.path("show.spch")), patch);
  // Scenes and groups come from the same base without a dialog or chooser of their own: only two
  // of each were counted.
  EXPECT_EQ(cue_test::readBytes(w.path("show.scne")), QByteArray("scenes of the older show"));
  EXPECT_EQ(cue_test::readBytes(w.path("show.lgrp")), QByteArray("[Groups]\r\ng1=1,2\r\n"));
}

TEST(LevelPath, TypedLevelIsCommittedWhenTheKeyTimerFires) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  LevelEdit* edit = probe(w.form).ChannelEdits()[11];
  edit->setFocus();
  // One shared line editor serves every channel; focusing an edit puts it over the page that holds
  // that channel.
  QLineEdit* editor = w.form->levelEditor();
  ASSERT_EQ(editor->parentWidget(), probe(w.form).dimpages()->widget(w.form->pageOfChannel(11)));
  QTest::keyClicks(editor, "50");
  EXPECT_EQ(edit->text(), "50");
  EXPECT_TRUE(w.form->levels().commitPending());
  EXPECT_EQ(w.S.DmxOutBuffer[11], 0) << "nothing goes out while typing";
  // The key timer runs on the test clock: 1499 ms later nothing has gone out, and the next
  // millisecond commits "50" as 127.
  w.clock.advance(1499);
  EXPECT_EQ(w.S.DmxOutBuffer[11], 0) << "the key timer runs 1.5 s";
  w.clock.advance(1);
  EXPECT_EQ(w.S.DmxOutBuffer[11], 127);
  // lastLevels() settles first, so the frame checked is the one the commit produced.
  EXPECT_EQ(w.lastLevels().at(11), char(127));
  EXPECT_TRUE(w.S.Unrecorded);
}

TEST(LevelPath, EnteringAnEditSelectsItsTextSoTypingReplacesIt) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->show();
  // Keyboard focus and selection need a shown, active window; without one the focus checks below
  // would fail.
  QApplication::setActiveWindow(w.form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  QLineEdit* editor = w.form->levelEditor();
  QWidget* page = probe(w.form).dimpages()->widget(w.form->pageOfChannel(3));
  // Both ways in, a mouse press on the edit and Tab from the previous one, must leave the text
  // selected.
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "click" : "Tab");
    // Channel 3 is put back to "0" each round, so the second pass starts as the first did.
    w.form->levels().show(3, "0");
    probe(w.form).ChannelEdits()[2]->setFocus();
    if (byMouse) {
      // editRect() is relative to one panel; moving it by panel 3's position gives the edit's
      // centre in page coordinates, where the press is sent.
      const QPoint at = ChannelGrid::editRect().translated(probe(w.form).ChannelPanels()[3]->pos()).center();
      QMouseEvent press(QEvent::MouseButtonPress, at, page->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(page, &press);
    } else {
      QTest::keyClick(editor, Qt::Key_Tab);
    }
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->selectedText(), "0");
    QTest::keyClicks(editor, "25");
    // With "0" selected, typing replaces it: the result is "25", not "025".
    EXPECT_EQ(probe(w.form).ChannelEdits()[3]->text(), "25");
  }
}

TEST(WindowLook, TheRecordedIndicatorIsNotCoveredByThePageTabs) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start({}, 1024);  // eight pages of tabs
  w.form->resize(1400, 900);
  w.form->show();
  probe(w.form).recordok()->show();
  QWidget* area = w.form->centralWidget();
  const QRect indicator = probe(w.form).recordok()->geometry();
  // The indicator must be at least as wide as its size hint so its text is not cut.
  EXPECT_GE(indicator.width(), probe(w.form).recordok()->sizeHint().width());
  EXPECT_TRUE(area->rect().contains(indicator));
  // It stands above every widget it overlaps, and away from the page tabs.
  const QObjectList& children = area->children();
  const qsizetype at = children.indexOf(probe(w.form).recordok());
  // Children later in the list are drawn above earlier ones, so a visible later sibling that
  // overlaps would cover the indicator.
  for (qsizetype i = at + 1; i < children.size(); ++i)
    if (auto* sibling = qobject_cast<QWidget*>(children[i]); sibling && sibling->isVisible()) {
      EXPECT_FALSE(sibling->geometry().intersects(indicator)) << sibling->objectName().toStdString();
    }
  EXPECT_FALSE(probe(w.form).dimpages()->geometry().intersects(indicator));
  QTabBar* tabs = probe(w.form).dimpages()->tabBar();
  for (int t = 0; t < tabs->count(); ++t) {
    if (!tabs->isTabVisible(t)) continue;
    // tabRect() is in tab-bar coordinates; it is mapped into the central area to compare with the
    // indicator's geometry.
    const QRect tab(tabs->mapTo(area, tabs->tabRect(t).topLeft()), tabs->tabRect(t).size());
    EXPECT_FALSE(tab.intersects(indicator)) << tabs->tabText(t).toStdString();
  }
}

// A small window with many pages: every page tab can be brought into view, where it is drawn whole
// and clear of the clock or the show timer that stands over the right end of the tabs' row.
TEST(WindowLook, ThePageTabsStayClearOfTheClockInASmallWindow) {
  for (bool showTimer : {false, true}) {
    SCOPED_TRACE(showTimer ? "show timer" : "wall clock");
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})}, 512);
    w.start({}, 512);
    // Shrinking the window may raise a dialog about the channels it can hold; default answers keep
    // the test going.
    w.dialogs.answerDefaults = true;  // the small window may hold fewer channels
    w.form->show();
    w.form->resize(700, 320);
    // Events are processed so the resize and then the redraw have laid out the widgets before
    // anything is measured.
    QApplication::processEvents();
    w.form->Redraw();
    // Starting the show timer shows its label in the clock's place.
    if (showTimer) w.form->Starttimer1Click();
    QApplication::processEvents();
    QWidget* area = w.form->centralWidget();
    QLabel* clock = showTimer ? probe(w.form).showTimerLabel() : probe(w.form).timeOfDayLabel();
    ASSERT_TRUE(clock->isVisible());
    QTabBar* tabs = probe(w.form).dimpages()->tabBar();
    const QRect bar(tabs->mapTo(area, QPoint(0, 0)), tabs->size());
    EXPECT_FALSE(bar.intersects(clock->geometry()));
    int shown = 0;
    for (int t = 0; t < tabs->count(); ++t) {
      if (!tabs->isTabVisible(t)) continue;
      ++shown;
      // A tab is measured only once it is current, since making it current brings it into view.
      probe(w.form).dimpages()->setCurrentIndex(t);
      QApplication::processEvents();
      const QRect r = tabs->tabRect(t);
      const QRect tab(tabs->mapTo(area, r.topLeft()), r.size());
      SCOPED_TRACE(tabs->tabText(t).toStdString());
      EXPECT_TRUE(bar.contains(tab));
      EXPECT_FALSE(tab.intersects(clock->geometry()));
      // A tab narrower than its text would show its caption cut short.
      EXPECT_GE(r.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(t)));
    }
    // More than one visible tab, or the loop would prove little about scrolling.
    EXPECT_GT(shown, 1);
  }
}

TEST(WindowLook, ChoosingAStyleRestylesTheWindowAndIsKept) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start("Style=Charcoal Dark Slate");
  auto* box = w.form->findChild<QComboBox*>("scComboBox1");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->currentText(), "Charcoal Dark Slate");
  const QColor before = QApplication::palette().color(QPalette::Window);
  box->setCurrentText("Slate Classico");
  // setCurrentText does not emit textActivated, so the signal a user's choice sends is emitted by
  // hand.
  emit box->textActivated("Slate Classico");
  EXPECT_EQ(activeStyleName(), "Slate Classico");
  EXPECT_NE(QApplication::palette().color(QPalette::Window), before);
  EXPECT_EQ(w.S.Style, "Slate Classico");
  // The choice is kept both in the state and in the settings file.
  EXPECT_EQ(IniFile(w.S.MainIniFile).readString("Settings", "Style", ""), "Slate Classico");
  // The application style and palette are process-wide, so the default is put back for later
  // tests.
  applyStyle("Charcoal Dark Slate");
}

TEST(WindowLook, TheSavedStyleIsOnTheWindowFromItsFirstWidgetAndAnUnknownOneIsReportedOnce) {
  // The style in use when the main window receives its first child: a style put on after that would
  // polish every widget made so far a second time.
  struct FirstChild : QObject {
    QString style;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // Records the style only at the form's first ChildAdded, the moment the first widget is
      // added; later events leave it unchanged.
      if (event->type() == QEvent::ChildAdded && style.isEmpty() && watched->objectName() == "form1")
        style = activeStyleName();
      return false;
    }
  };
  for (const char* saved : {"Slate Classico", "Charcoal Dark Slate"}) {
    // The other style is applied first, so a pass cannot come from one left over by an earlier
    // test.
    applyStyle(QString(saved) == "Slate Classico" ? "Charcoal Dark Slate" : "Slate Classico");
    FirstChild first;
    // Installed on the application so it sees the form's events before the test holds a pointer to
    // it.
    qApp->installEventFilter(&first);
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})});
    w.start(QString("Style=") + saved);
    qApp->removeEventFilter(&first);
    EXPECT_EQ(first.style.toStdString(), saved);
    EXPECT_EQ(activeStyleName().toStdString(), saved);
  }

  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  // An unknown name raises one "Style Manager" dialog, answered by default during start().
  w.start("Style=Gaslight");
  EXPECT_EQ(w.dialogs.count("Style Manager"), 1);
  applyStyle("Charcoal Dark Slate");
}

// Help needs no browser: the help file in the program folder opens in the console's own window;
// without the file, the operator is told where it should be.
TEST(WindowLook, HelpOpensInTheConsolesOwnWindowOrSaysWhereTheHelpFileIs) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // Start-up dialogs are cleared, so only those raised by Help are counted.
  w.dialogs.shown.clear();
  const QString help = QFileInfo(QDir(programFolder()).filePath("vqlightinghelp.html")).absoluteFilePath();
  // Whether the help file exists depends on the program folder, so both outcomes are tested; the
  // notice is answered only when it will appear.
  if (!QFileInfo::exists(help)) w.dialogs.answer(DialogResult::Ok);
  w.form->HelpTopics1Click();
  if (QFileInfo::exists(help)) {
    EXPECT_TRUE(w.dialogs.shown.empty());
    auto* window = w.form->findChild<HelpWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The help window shows the program folder's file itself, as a local file URL.
    EXPECT_EQ(window->browser()->source(), QUrl::fromLocalFile(help));
    return;
  }
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].title, "Help");
  EXPECT_TRUE(w.dialogs.shown[0].text.contains(help)) << w.dialogs.shown[0].text.toStdString();
}

// The help page an operator opens from Help > Help Topics: one section for each task of the first
// hour, and every tool button it sends the operator to is on the main window under that caption.
TEST(WindowLook, TheHelpPageCoversTheFirstTasksWithTheConsolesOwnCaptions) {
  // The page is read from the source tree, so its content is checked even when the program folder
  // holds no copy.
  QFile f(QString(VQ_SOURCE_DIR) + "/resources/files/vqlightinghelp.html");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString help = QString::fromUtf8(f.readAll());
  for (const char* section : {"id=\"patch\"", "id=\"record\"", "id=\"play\"", "id=\"bump\"", "id=\"sub\"",
                              "id=\"magic\"", "NBUMP5", "New Small Group", "Dimmer-DMX", "12@50"})
    EXPECT_TRUE(help.contains(section)) << section;
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  QStringList captions;
  for (const QToolButton* b : w.form->findChildren<QToolButton*>()) captions << b->text();
  for (const char* caption :
       {"Patch", "Add", "Record", "GO", "Black", "Subs", "Magic", "Ins Before", "Ins After"}) {
    EXPECT_TRUE(captions.contains(caption)) << caption;
    // Each caption must be a tool button's text and must appear quoted in the help, so the page
    // names buttons as they are labelled.
    EXPECT_TRUE(help.contains(QString("\"%1\"").arg(caption))) << caption;
  }
}

TEST(WindowLook, EveryStyleKeepsItsTextReadable) {
  // Text against the background it is drawn on: edits and lists, buttons and combo boxes, windows.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      // Linearises one sRGB component in 0..1: small values are divided by 12.92, the rest follow
      // the 2.4 power curve.
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const auto contrast = [&](const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The contrast ratio runs from 1 (same colour) to 21 (black on white: 1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  const QString active = activeStyleName();
  for (const QString& name : builtInStyleNames()) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(applyStyle(name));
    const QPalette p = QApplication::palette();
    // Text pairs need 4.5:1; the highlight pair at 515 needs only 3:1.
    EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5);
    EXPECT_GE(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5);
    EXPECT_GE(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 4.5);
    EXPECT_GE(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 3.0);
  }
  // The style in use at the start is put back, since styles are process-wide.
  applyStyle(active);
}

TEST(LevelPath, ConversionTableAndLimitsThroughTheEdits) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // Percent to DMX through the edits; values above 100 clamp to 255 and negatives to 0.
  const std::pair<const char*, int> cases[] = {{"10", 26},  {"30", 76},   {"50", 127},  {"70", 178},
                                               {"90", 229}, {"100", 255}, {"150", 255}, {"-20", 0}};
  for (auto [text, dmx] : cases) {
    probe(w.form).ChannelEdits()[0]->setText(text);
    EXPECT_EQ(w.S.DmxOutBuffer[0], dmx) << text;
  }
  // RawChannels is indexed from 1, so this marks channel 2, the edit at index 1; even then 300 is
  // clamped to 255.
  w.S.RawChannels[2] = true;
  probe(w.form).ChannelEdits()[1]->setText("300");
  EXPECT_EQ(w.S.DmxOutBuffer[1], 255);
}

TEST(LevelPath, ProportionalPatchScalesEveryAddressFromTheChannelLevel) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // Channel 1 drives addresses 5 and 6, each at 50 percent: 255 x 50 / 100 = 127.5 goes out as
  // 128, at the zero-based buffer slots 4 and 5.
  w.S.Patch.PatchTable.set(1, "|5|6|", w.S.MaxChannels);
  w.S.Patch.PatchPercent[5] = 50;
  w.S.Patch.PatchPercent[6] = 50;
  probe(w.form).ChannelEdits()[0]->setText("100");
  EXPECT_EQ(w.S.DmxOutBuffer[4], 128);
  EXPECT_EQ(w.S.DmxOutBuffer[5], 128);
}

TEST(LevelPath, LockedShowKeepsTypedLevelsOffTheOutput) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // With cue changes locked, a typed level never reaches the buffer.
  w.S.CueChangesAllowed = false;
  probe(w.form).ChannelEdits()[3]->setText("80");
  EXPECT_EQ(w.S.DmxOutBuffer[3], 0);
}

TEST(LevelPath, SubmasterAddressMovesTheFaderOnlyThroughSetDmx) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // An address beyond MaxChannels is a submaster: with 16 channels, 19 moves fader 2.
  w.S.Patch.PatchTable.set(2, QString("|%1|").arg(w.S.MaxChannels + 3), w.S.MaxChannels);
  probe(w.form).ChannelEdits()[1]->setText("100");  // ChangedDmx ignores the submaster entry
  EXPECT_EQ(w.S.SubFaders.level(2), 0);
  // applyDirect follows the submaster entry that the setText path skipped, so the fader reaches
  // 100.
  w.form->levels().applyDirect(1);
  EXPECT_EQ(w.S.SubFaders.level(2), 100);
}

TEST(LevelPath, BlackOutWithTheInterfaceOpenAndClosed) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  probe(w.form).ChannelEdits()[0]->setText("100");
  w.S.SubFaders.setAdditive(1, false);
  // With the interface closed, black-out resets the faders but leaves the buffer as it was.
  w.S.InterfaceOpen = false;
  w.form->btnBlackClick();
  EXPECT_EQ(w.S.DmxOutBuffer[0], 255) << "closed: the buffer is left alone";
  EXPECT_EQ(w.S.SubFaders.level(0), 0);
  EXPECT_EQ(w.S.SubFaders.level(1), 100);
  w.S.InterfaceOpen = true;
  // WarmUpLevels is indexed from 1; warm-up 10 on channel 1 is the floor black-out leaves on the
  // wire.
  w.S.Fixtures.WarmUpLevels[1] = 10;
  w.form->btnBlackClick();
  EXPECT_EQ(w.S.DmxOutBuffer[0], 10);
  // The edit shows the warm-up in percent: 10 / 255 x 100 = 3.9, shown as "4".
  EXPECT_EQ(probe(w.form).ChannelEdits()[0]->text(), "4");
  EXPECT_FALSE(w.S.Unrecorded);
}

TEST(LevelPath, AStoredWarmUpAboveOneByteActsAsFullEverywhere) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  FixtureMap::Table warmUp{};
  warmUp[1] = 300;  // written by hand or another tool; its low byte would be 44
  {
    QFile map(w.path("show.fmap"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    const QByteArray zeros = encodeMapRecord(FixtureMap::Table{});
    // The warm-up table is the second of the map's four records, as the loaded value shows.
    map.write(zeros + encodeMapRecord(warmUp) + zeros + zeros);
  }
  w.start();
  // On load, the stored 300 is clamped to 255.
  EXPECT_EQ(w.S.Fixtures.WarmUpLevels[1], 255);
  w.form->btnBlackClick();
  EXPECT_EQ(uint8_t(w.S.DmxOutBuffer[0]), 255) << "black-out";
  probe(w.form).ChannelEdits()[0]->setText("0");
  w.form->levels().applyDirect(0);
  // The warm-up is a floor: black-out and a level of 0 both leave 255 on the wire.
  EXPECT_EQ(uint8_t(w.S.DmxOutBuffer[0]), 255) << "a level set to 0";
}

TEST(ToolLog, IsBoundedInCharactersAsWellAsLines) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // 3000 lines of 100000 characters each, far over both bounds.
  for (int i = 0; i < 3000; ++i) w.form->toolLog(QString(100000, QChar('a' + i % 26)));
  qsizetype chars = 0;
  for (const QString& line : probe(w.form).ToolLogLines()) {
    // Each line is cut to at most 4096 characters, and the running count must equal the sum of
    // what is kept.
    EXPECT_LE(line.size(), 4096);
    chars += line.size();
  }
  EXPECT_EQ(chars, probe(w.form).ToolLogChars());
  EXPECT_LE(chars, 1 << 20);
  EXPECT_TRUE(probe(w.form).ToolLogLines().last().startsWith(QChar('a' + 2999 % 26)))
      << "the newest are kept";
  w.form->toolLog("short");
  EXPECT_EQ(probe(w.form).ToolLogLines().last(), "short");
}

TEST(LevelPath, BlindKeepsTheWireStillAndLiveRebuildsIt) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(200, {})});
  w.start();
  // The first click turns Live off and clears the stored choice along with it.
  w.form->btnLiveclicked();
  EXPECT_FALSE(w.S.LiveMode);
  EXPECT_FALSE(w.S.LiveChosen);
  EXPECT_EQ(probe(w.form).btnLive()->toolTip(), "Blind mode - F4");
  w.settle();
  const size_t frames = w.widget.frames().size();
  probe(w.form).ChannelEdits()[5]->setText("100");
  w.settle();
  // In blind, a typed level sends no frame at all.
  EXPECT_EQ(w.widget.frames().size(), frames);
  w.form->btnLiveclicked();
  EXPECT_EQ(probe(w.form).btnLive()->toolTip(), "Live mode - F4");
  EXPECT_TRUE(w.S.LiveChosen);
  // Returning to Live rebuilds the output from the levels, so the blind edit now goes out.
  EXPECT_EQ(w.lastLevels().at(5), char(255));
}

TEST(Playback, AutoAdvanceChoiceLivesInTheStateAndTheHintShowsIt) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(200, {})});
  w.start();
  // Auto Advance starts chosen, and the tooltip mirrors the choice.
  EXPECT_TRUE(w.S.AutoAdvanceChosen);
  EXPECT_EQ(probe(w.form).btnAdvance()->toolTip(), "Auto Advance is ON - F3");
  w.form->btnadvanceClick();
  EXPECT_FALSE(w.S.AutoAdvance);
  EXPECT_FALSE(w.S.AutoAdvanceChosen);
  EXPECT_EQ(probe(w.form).btnAdvance()->toolTip(), "Auto Advance is OFF - F3");
  // A stepped cue sets AutoAdvance aside and takes it back from the choice, not from the button.
  probe(w.form).btnAdvance()->setToolTip("Auto Advance is ON - F3");
  w.form->btnPlayClick();
  EXPECT_FALSE(w.S.AutoAdvance);
  // This click toggles the stored choice, which is off, and so turns it on even though the tooltip
  // said ON.
  w.form->btnadvanceClick();
  EXPECT_TRUE(w.S.AutoAdvanceChosen);
  EXPECT_EQ(probe(w.form).btnAdvance()->toolTip(), "Auto Advance is ON - F3");
}

TEST(CueSelection, EditsShowWhereEachChannelGoes) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(400, {{1, 127}, {2, 0}, {3, 200}}),
               ConsoleWindow::cue(500, {{1, 127}, {2, 204}, {3, 100}})});
  w.start();
  // Rows are numbered from 1, so LoadCue(2) selects cue 500.
  w.form->LoadCue(2);
  EXPECT_EQ(probe(w.form).ChannelEdits()[0]->text(), "50");
  // Font colour tells the channels apart: channel 1 is 127 in both cues, channel 2 is higher in
  // the selected cue (0 to 204), channel 3 lower (200 to 100).
  EXPECT_EQ(probe(w.form).ChannelEdits()[0]->fontColor(), 0xFF00FF);
  EXPECT_EQ(probe(w.form).ChannelEdits()[1]->text(), "80");
  EXPECT_EQ(probe(w.form).ChannelEdits()[1]->fontColor(), 0xFFFF00);
  EXPECT_EQ(probe(w.form).ChannelEdits()[2]->fontColor(), 0x00FFFF);
  EXPECT_EQ(probe(w.form).ChannelEdits()[3]->text(), "0");
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2);
  // CueLevels is indexed from 0, so slot 1 is channel 2's 204.
  EXPECT_EQ(uint8_t(w.S.CueLevels[1]), 204);
}

TEST(CueSelection, OscCueTextSplitsIntoAddressAndArgument) {
  QString address, argument;
  // The address runs to the second slash; the rest, without its leading slash, is the argument,
  // which is empty when there is no second slash.
  Tform1::splitOscCueText("/cue/7/go", address, argument);
  EXPECT_EQ(address, "/cue");
  EXPECT_EQ(argument, "7/go");
  Tform1::splitOscCueText("/go", address, argument);
  EXPECT_EQ(address, "/go");
  EXPECT_EQ(argument, "");
}

TEST(CueSelection, FixtureComingOnGetsItsColourBeforeTheFade) {
  ConsoleWindow w;
  // An RGB fixture at 5..8: 5 intensity, 6 red, 7 green, 8 blue.
  w.writeShow({ConsoleWindow::cue(400, {}), ConsoleWindow::cue(500, {{5, 255}, {6, 255}})});
  w.start();
  // Addresses 5 to 8 form one fixture starting at 5; attribute 99 marks its intensity and 1 to 3
  // its colours.
  for (int a = 5; a <= 8; ++a) w.S.Fixtures.FixtureStart[a] = 5;
  w.S.Fixtures.FixtureAttributes[5] = 99;
  w.S.Fixtures.FixtureAttributes[6] = 1;
  w.S.Fixtures.FixtureAttributes[7] = 2;
  w.S.Fixtures.FixtureAttributes[8] = 3;
  w.form->LoadCue(1);
  w.form->LoadCue(2);
  // Buffer slot 5 is address 6, red: a fixture's colour is set as soon as the cue is selected,
  // while intensity, slot 4, waits for GO.
  EXPECT_EQ(w.S.DmxOutBuffer[5], 255) << "red jumps before GO";
  EXPECT_EQ(w.S.DmxOutBuffer[4], 0) << "intensity waits for the fade";
}

TEST(Playback, GoFadesOnTheWireAndTheNextCueIsSelected) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 30), ConsoleWindow::cue(200, {{1, 0}, {2, 255}}, 10)});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  // Up 30 tenths is 3 s, or 60 ticks of 50 ms.
  EXPECT_EQ(w.S.FadeTotalTicks, 60);
  w.tick(30);
  // Each tick adds 255 / 60 = 4.25.
  EXPECT_EQ(uint8_t(w.lastLevels().at(0)), 128) << "30 steps of 4.25: 127.5, rounded to even";
  w.tick(31);
  // The fade reaches 255 on tick 60, but the cue counts as done only on tick 62; 30 + 31 = 61
  // ticks have passed.
  EXPECT_EQ(w.S.Rows.RunningCue(), 0) << "the fade ends on tick 62";
  w.tick(1);
  EXPECT_EQ(w.S.Rows.RunningCue(), 1);
  EXPECT_EQ(uint8_t(w.lastLevels().at(0)), 255);
  // After the cue ends, the next row is selected and waits for GO.
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2) << "the next cue is selected, not played";
  EXPECT_EQ(w.form->numberCellColour(1), 0x0C50DA);
}

TEST(Playback, SendCueArmsTheFadeAndEachTickPutsOneStepOnTheWire) {
  ConsoleWindow w;
  // Up 20 tenths gives 40 ticks, so each step is 255 / 40 = 6.375; the delay of 10 tenths adds 20
  // ticks, for 60 in all.
  CueRecord rising = ConsoleWindow::cue(100, {{1, 255}}, 20);  // 40 ticks
  rising.upDelay = 10;                                         // 20 ticks
  w.writeShow({rising, ConsoleWindow::cue(200, {})});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  // The fade timer runs on the window's clock: one tick each 50 ms of it.
  auto tick = [&](int n = 1) { w.clock.advance(n * w.S.FadeInterval); };
  // GO only arms the fade: nothing moves before the first tick.
  EXPECT_EQ(w.S.FadeTotalTicks, 60);
  EXPECT_EQ(w.S.FadeTick, 0);
  EXPECT_FALSE(w.S.FadeIdle);
  EXPECT_TRUE(probe(w.form).fadeRunning());
  EXPECT_EQ(w.S.DmxOutBuffer[0], 0);
  EXPECT_FLOAT_EQ(w.S.LevelSteps[1], 6.375f);
  for (int t = 1; t <= 20; ++t) {
    tick();
    ASSERT_EQ(w.S.DmxOutBuffer[0], 0) << "tick " << t << " is within the delay";
  }
  // The delay's countdown text reaches "0" once the delay's 20 ticks have run.
  EXPECT_EQ(w.S.UpDelayText, "0");
  // From tick 21 each tick makes one step and sends it.
  const int expected[] = {6, 13, 19, 26};  // 6.375 x 1..4, rounded to even
  for (int step = 0; step < 4; ++step) {
    tick();
    EXPECT_EQ(w.S.DmxOutBuffer[0], expected[step]) << "tick " << 21 + step;
    EXPECT_EQ(uint8_t(w.lastLevels().at(0)), expected[step]) << "tick " << 21 + step << " on the wire";
  }
  // 36 more ticks bring the count to 60, where the last step reaches 255.
  tick(60 - 24);
  EXPECT_EQ(w.S.DmxOutBuffer[0], 255) << "landed on tick 60";
  EXPECT_EQ(w.S.Rows.RunningCue(), 0) << "the fade is still running";
  tick();
  EXPECT_EQ(w.S.Rows.RunningCue(), 0) << "tick 61";
  tick();
  EXPECT_EQ(w.S.Rows.RunningCue(), 1) << "the fade ends on tick 62 and the cue is done";
  EXPECT_TRUE(w.S.FadeIdle);
  EXPECT_FALSE(probe(w.form).fadeRunning());
  EXPECT_EQ(uint8_t(w.lastLevels().at(0)), 255);
}

TEST(Playback, FollowCueStartsOnceUnderAutoAdvance) {
  ConsoleWindow w;
  CueRecord follow = ConsoleWindow::cue(200, {{2, 255}}, 10);
  // startMode 1 starts this cue by itself once the previous one ends.
  follow.startMode = 1;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 0), follow, ConsoleWindow::cue(300, {})});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  w.tick(3);
  // The zero-time first cue is done within three ticks, and the follow cue has started: up 10
  // tenths gives 20 ticks.
  EXPECT_EQ(w.S.Rows.RunningCue(), 1);
  EXPECT_EQ(w.S.Rows.CurrentCue(), 2);
  EXPECT_FALSE(w.S.FadeIdle) << "the follow cue runs";
  EXPECT_EQ(w.S.FadeTotalTicks, 20);
  w.tick(5);
  // Five more ticks give FadeTick 5, so the follow fade began once and was not restarted.
  EXPECT_EQ(w.S.FadeTick, 5) << "started once: not restarted by the end of the previous cue";
}

TEST(Playback, GoWithoutCuesOrInterfaceDoesNothing) {
  ConsoleWindow w;
  // An empty show: GO, back and reset all leave the fade idle.
  w.writeShow({});
  w.start();
  w.form->btnPlayClick();
  w.form->GoBack();
  w.form->mreset();
  EXPECT_TRUE(w.S.FadeIdle);

  ConsoleWindow closed;
  closed.writeShow({ConsoleWindow::cue(100, {})});
  closed.start();
  closed.S.InterfaceOpen = false;
  // GO with the interface closed raises the communications error, so its answer is queued first.
  closed.dialogs.answer(DialogResult::Ok);
  closed.form->btnPlayClick();
  EXPECT_EQ(closed.dialogs.count("Communications Error"), 1);
}

TEST(Playback, EndLandsEveryChannelOnTheNextTickWithoutBlocking) {
  ConsoleWindow w;
  // Up 100 tenths gives 200 ticks, so after 5 ticks the fade is far from done.
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 100), ConsoleWindow::cue(200, {})});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  w.tick(5);
  w.form->keyend();
  // A second End while the first is pending returns at once and changes nothing.
  w.form->keyend();
  // The very next tick lands every channel and ends the cue.
  w.tick(1);
  EXPECT_EQ(w.S.Rows.RunningCue(), 1);
  EXPECT_EQ(uint8_t(w.lastLevels().at(0)), 255);
}

TEST(Playback, AdvanceDelayIsArmedOnlyWhenAnotherCueFollows) {
  ConsoleWindow w;
  CueRecord last = ConsoleWindow::cue(200, {}, 0);
  last.advanceAfter = 1;
  last.advanceDelay = 20;
  CueRecord first = last;
  first.cueNumber = 100;
  w.writeShow({first, last});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  EXPECT_TRUE(w.form->timers().isArmed("advdelaytimer"));
  // advanceDelay is in tenths: 20 becomes a 2000 ms timer.
  EXPECT_EQ(w.form->timers().interval("advdelaytimer"), 2000);
  // The timer is cancelled so that an armed state at the end can only come from the second
  // SendCue.
  w.form->timers().cancel("advdelaytimer");
  w.form->LoadCue(2);
  w.S.AutoAdvance = true;
  w.form->SendCue();
  // On the last row, no cue follows, so no delay is armed even under Auto Advance.
  EXPECT_FALSE(w.form->timers().isArmed("advdelaytimer"));
}

TEST(RemoteWiring, PipeCommandsReachTheWireOnceTheWebRemoteIsStarted) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  QLocalSocket early;
  early.connectToServer(w.S.RemotePipeName);
  // Until the web remote is started, nothing accepts connections on the pipe.
  EXPECT_FALSE(early.waitForConnected(500)) << "the pipe server starts inactive";

  ASSERT_TRUE(w.form->remote()->setWebRemoteActive(true));
  QLocalSocket pipe;
  pipe.connectToServer(w.S.RemotePipeName);
  ASSERT_TRUE(pipe.waitForConnected(2000));
  // The web remote writes UTF-16LE text.
  const QString command = "set 3@100\r\n";
  // Sends the UTF-16 code units as raw bytes, two per character, little-endian on the usual test
  // hosts.
  pipe.write(reinterpret_cast<const char*>(command.utf16()), command.size() * 2);
  pipe.flush();
  // "3@100" puts channel 3, buffer slot 2, at full: 255.
  waitForEvents([&] { return w.S.DmxOutBuffer[2] == 255; });
  EXPECT_EQ(w.S.DmxOutBuffer[2], 255);
  EXPECT_EQ(w.lastLevels().at(2), char(255));
  // The remote is stopped again so its pipe is freed before the window is destroyed.
  w.form->remote()->setWebRemoteActive(false);
}
