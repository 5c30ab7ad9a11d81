/*
 * Drives the keypad entry line and the channel groups through a ConsoleWindow fixture that writes
 * a one-cue show and starts the console. Lines go in through submit or simulated keys, and groups
 * through groupset or the groups window. The results are read back from the console state S, the
 * channel edits, the levels last sent to the wire and the dialogs shown. Each message a step
 * raises is answered in advance with dialogs.answer, so the modal call returns at once. Every test
 * builds its own ConsoleWindow.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "console/editors/group_window.h"
#include "console/editors/keypad_entry.h"
#include "console/window/styles.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

// Returns the selected channels as 1-based numbers by walking the first MaxChannels selection
// flags: flag 0 is channel 1, and an empty selection gives an empty vector.
std::vector<int> selected(ConsoleWindow& w) {
  std::vector<int> v;
  for (int i = 0; i < w.S.MaxChannels; ++i)
    if (w.S.ChannelSelected[size_t(i)]) v.push_back(i + 1);
  return v;
}

}  // namespace

TEST(Keypad, LinesSetLevelsOnTheWire) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  TKeyEntry& k = w.form->keyEntry();
  // The edit of channel 12 (index 11) shows 50 at once, while the wire changes only after the
  // commit pause below.
  k.submit("12@50");
  EXPECT_EQ(probe(w.form).ChannelEdits()[11]->text(), "50");
  w.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(uint8_t(w.lastLevels().at(11)), 127);
  // As the expected selection shows, this line reads as channels 1 through 10 without channel 5,
  // at 40, which the wire carries as 102 on each of them.
  k.submit("1/10-5*40");
  w.clock.advance(ChannelLevels::kCommitPauseMs);
  EXPECT_EQ(selected(w), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
  const QByteArray levels = w.lastLevels();
  for (int ch : {1, 4, 6, 10}) EXPECT_EQ(uint8_t(levels.at(ch - 1)), 102) << ch;
  EXPECT_EQ(uint8_t(levels.at(4)), 0) << "channel 5 keeps its level";
  EXPECT_EQ(uint8_t(levels.at(11)), 127) << "the previous line's channel keeps its level";
}

TEST(Keypad, RefusedLinesSayWhyAndKeepWhatWasDoneBefore) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  TKeyEntry& k = w.form->keyEntry();
  // A channel is selected and the lock flag at index 3 is set first, so the checks below show that
  // a refused line still clears both.
  w.form->selectChannel(3);
  w.S.ChannelLocked[3] = true;
  // The answer is queued before the line that raises the message, so the message returns Retry at
  // once instead of waiting for an operator.
  w.dialogs.answer(DialogResult::Retry);
  k.submit("12 50");
  EXPECT_EQ(w.dialogs.count("Level Missing or Incorrect"), 1);
  EXPECT_TRUE(selected(w).empty()) << "a refused line still clears the selection";
  EXPECT_FALSE(w.S.ChannelLocked[3]);
  w.dialogs.answer(DialogResult::Retry);
  // The line is worked from the left: channel 1 takes 60 before the x stops it, so the refusal
  // leaves that level and that selection in place.
  k.submit("1+x/3@60");
  EXPECT_EQ(w.dialogs.count("Problem"), 1);
  EXPECT_EQ(probe(w.form).ChannelEdits()[0]->text(), "60") << "channel 1 was set before the refusal";
  EXPECT_EQ(selected(w), std::vector<int>{1});
  w.dialogs.answer(DialogResult::Retry);
  // A channel number of 300 is refused under the same title; all three submitted lines, refused
  // ones included, are in the history, and the line is left empty.
  k.submit("300@5");
  EXPECT_EQ(w.dialogs.count("Problem"), 2);
  EXPECT_EQ(k.history().size(), 3);
  EXPECT_TRUE(k.KeyEdit1->currentText().isEmpty());
}

TEST(Keypad, HistoryKeepsTheLastTen) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  TKeyEntry& k = w.form->keyEntry();
  // Eleven lines go in and the history keeps ten, so 1@10 is dropped and 2@10 comes first.
  for (int i = 1; i <= 11; ++i) k.submit(QString("%1@10").arg(i));
  ASSERT_EQ(k.history().size(), 10);
  EXPECT_EQ(k.history().front(), "2@10");
  EXPECT_EQ(k.history().back(), "11@10");
}

TEST(Keypad, AltModeAppendsReleasedDigitsAndSetsADirectChannelAtOnce) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // Index 4 marks channel 5, the channel the typed line names, as a direct channel.
  w.S.DirectChannels[4] = true;
  TKeyEntry& k = w.form->keyEntry();
  k.show();
  QLineEdit* line = k.KeyEdit1->lineEdit();
  QTest::keyClicks(line, "5*");
  // With Alt held, each digit is added to the line on its release, giving 5*128 and turning the
  // keypad's alt mode on.
  for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_8}) {
    QTest::keyPress(line, key, Qt::AltModifier);
    QTest::keyRelease(line, key, Qt::AltModifier);
  }
  EXPECT_EQ(k.KeyEdit1->currentText(), "5*128");
  EXPECT_TRUE(k.KeypadAltMode);
  QTest::keyClick(line, Qt::Key_Return);
  // No clock advance comes before this check: a direct channel is written to the output buffer as
  // Enter is pressed, and the level over 100 arrives as 255.
  EXPECT_EQ(w.S.DmxOutBuffer[4], 255) << "128 % is limited, set at once without the typing pause";
  EXPECT_FALSE(k.KeypadAltMode);
}

TEST(Groups, GroupsApplyAsSelection) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  // Group 3 holds an entry that is no channel number; group 12 is a plain list.
  w.S.ChannelGroups[3] = "3,abc,5";
  w.S.ChannelGroups[12] = "5,6";
  w.form->groupset(12);
  EXPECT_EQ(selected(w), (std::vector<int>{5, 6}));
  w.dialogs.answer(DialogResult::Ok);
  // Channel 3 is taken, abc stops the list so 5 is never reached, and one Channel not Available
  // message names the bad entry.
  w.form->groupset(3);
  EXPECT_EQ(selected(w), std::vector<int>{3}) << "the list stops at an entry that names no channel";
  ASSERT_EQ(w.dialogs.count("Channel not Available"), 1);
  EXPECT_EQ(w.dialogs.shown.back().text, "Channel number abc in that group is on another page.");
  w.dialogs.answer(DialogResult::Retry);
  // Group 7 was never set: the empty group is refused with its own message and leaves nothing
  // selected.
  w.form->groupset(7);
  EXPECT_EQ(w.dialogs.count("No Channels entered"), 1);
  EXPECT_TRUE(selected(w).empty());
  // 999: channels above their warm-up level (raw channels above 0).
  w.form->levels().show(1, "10");
  w.S.Fixtures.WarmUpLevels[2] = 10;
  w.form->levels().show(2, "11");
  w.S.Fixtures.WarmUpLevels[3] = 10;
  w.form->levels().show(7, "1");
  w.S.RawChannels[8] = true;
  // Group 999 picks channels above their warm-up level: the edit at index 1 holds 10, not above a
  // warm-up of 10, so channel 2 stays out; the edit at index 2 holds 11 and channel 3 is taken;
  // channel 8 is raw, so its level of 1 is enough.
  w.form->groupset(999);
  EXPECT_EQ(selected(w), (std::vector<int>{3, 8}));
  // A locked show keeps its selection.
  w.S.CueChangesAllowed = false;
  // With cue changes locked out, calling a group leaves the earlier selection as it was.
  w.form->groupset(12);
  EXPECT_EQ(selected(w), (std::vector<int>{3, 8}));
}

TEST(Groups, KeysGThenAGroupSelectIt) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  w.S.ChannelGroups[12] = "2,4";
  // G and then C call the group at index 12, which selects channels 2 and 4; PageUp then steps
  // both, shown as 10 in channel 2's edit and sent as 26 at channel 4's address.
  QTest::keyClick(w.form.get(), Qt::Key_G);
  QTest::keyClick(w.form.get(), Qt::Key_C);
  EXPECT_EQ(selected(w), (std::vector<int>{2, 4}));
  QTest::keyClick(w.form.get(), Qt::Key_PageUp);
  EXPECT_EQ(probe(w.form).ChannelEdits()[1]->text(), "10");
  EXPECT_EQ(uint8_t(w.lastLevels().at(3)), 26);
}

TEST(Groups, WindowRefillsCopiesAndSaves) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  TForm4& g = w.form->groupsWindow();
  w.S.ChannelGroups[0] = "1,2";
  // FormActivate refills every field from the console's groups, which is how the group set
  // directly in S reaches the first field.
  g.FormActivate();
  EXPECT_EQ(g.edits[0]->text(), "1,2");
  EXPECT_TRUE(g.btnCopy->isEnabled()) << "FileSource off: the group file follows the cue file";
  // The field filters what is typed: the letter, the space and the dash are dropped, so only
  // digits and commas remain.
  QTest::keyClicks(g.edits[1], "7a -,8");
  EXPECT_EQ(g.edits[1]->text(), "7,8");
  // A second activation refills from S, where the typed group was never saved, so the text is
  // gone.
  g.FormActivate();
  EXPECT_TRUE(g.edits[1]->text().isEmpty()) << "unsaved typing is lost";
  g.edits[5]->setText("9,10");
  // Saving writes the fields both into S and into the group file; LoadGroups reads the file back
  // below with group 0 kept and group 5 added.
  g.editsaveClick();
  EXPECT_EQ(w.S.ChannelGroups[5], "9,10");
  const ChannelGroupTexts saved = LoadGroups(w.S.GroupFile);
  EXPECT_EQ(saved[0], "1,2");
  EXPECT_EQ(saved[5], "9,10");
  // Copy without a group file next to the program does nothing.
  g.btnCopyClick();
  EXPECT_EQ(w.S.ChannelGroups[5], "9,10");
  // The show's group file is read when the show opens.
  w.form->OpenCueFile(w.S.CueFileName);
  EXPECT_EQ(w.S.ChannelGroups[5], "9,10");
}

// Print goes through the print module of the program folder, which a test program's folder does
// not have: the operator is told why nothing is printed, and nothing blocks.
TEST(Groups, PrintWithoutThePrintModuleSaysWhy) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  TForm4& g = w.form->groupsWindow();
  // Earlier messages are cleared so that the one message Print raises is the only entry counted
  // below.
  w.dialogs.shown.clear();
  w.dialogs.answer(DialogResult::Ok);
  g.btnPrint->click();
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].title, "Print");
  EXPECT_TRUE(w.dialogs.shown[0].text.startsWith("The print module " + programFolder() +
                                                 "/vqlprint.so cannot be loaded: "))
      << w.dialogs.shown[0].text.toStdString();
}

// The groups' fields are read in every style: black on white in the light style, the style's own
// light text on its dark fields in the others. The text's pixels stand out from the field's ground.
TEST(Groups, FieldsAreReadableInEveryStyle) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  TForm4& g = w.form->groupsWindow();
  // Weights red, green and blue by 299, 587 and 114 per thousand, giving a brightness from 0 to
  // 255.
  const auto luminance = [](QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; };
  for (const QString& style : builtInStyleNames()) {
    ASSERT_TRUE(applyStyle(style));
    g.edits[0]->setText("8,88,888");
    const QImage field = g.edits[0]->grab().toImage();
    // The ground is sampled four pixels in from the right edge at mid-height, past the short text;
    // the left half, where the text sits, is scanned for the pixel furthest from it.
    const int ground = luminance(field.pixel(field.width() - 4, field.height() / 2));
    int contrast = 0;
    for (int y = 0; y < field.height(); ++y)
      for (int x = 0; x < field.width() / 2; ++x)
        contrast = std::max(contrast, std::abs(luminance(field.pixel(x, y)) - ground));
    // A difference above 120 out of 255 counts as readable.
    EXPECT_GT(contrast, 120) << style.toStdString();
    if (style == "Windows") EXPECT_EQ(g.edits[0]->palette().color(QPalette::Text), QColor(Qt::black));
  }
  // The style is set once more after the loop so that the last one tried does not stay in force.
  applyStyle("Charcoal Dark Slate");
}

// However the keypad line is closed (Esc, the close control), it reopens where it was left: both
// offsets from the main window are kept and written to the settings file.
TEST(Keypad, ClosedByEscOrItsCloseControlItKeepsItsPlace) {
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape);
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})});
    w.start();
    w.form->show();
    w.form->showKeypad();
    TKeyEntry& k = w.form->keyEntry();
    ASSERT_TRUE(k.isVisible());
    const QPoint main = w.form->geometry().topLeft();
    // The keypad is put 200 across and 150 down from the main window's top-left corner; these
    // offsets, not screen positions, are what S and the settings file must hold.
    k.setGeometry(QRect(main + QPoint(200, 150), k.size()));  // where the operator dragged it
    if (byEscape)
      QTest::keyClick(k.KeyEdit1, Qt::Key_Escape);
    else
      k.close();
    EXPECT_FALSE(k.isVisible());
    EXPECT_EQ(w.S.KeyEntryTop, 150);
    EXPECT_EQ(w.S.KeyEntryLeft, 200);
    const IniFile settings(w.S.MainIniFile);
    EXPECT_EQ(settings.readInteger("Settings", "KeyentryTop", 0), 150);
    EXPECT_EQ(settings.readInteger("Settings", "KeyentryLeft", 0), 200);
    // Shown again, the keypad must stand at the same offsets from the main window.
    w.form->showKeypad();
    EXPECT_EQ(k.geometry().topLeft() - w.form->geometry().topLeft(), QPoint(200, 150)) << "reopened";
    k.close();
  }
}

// F4 in the keypad's line is the console's live/blind key, as everywhere: it switches once, and the
// line's history does not open on it.
TEST(Keypad, F4InTheLineSwitchesLiveAndBlindAndLeavesTheHistoryClosed) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  w.form->show();
  w.form->showKeypad();
  TKeyEntry& k = w.form->keyEntry();
  ASSERT_TRUE(k.isVisible());
  // An entry in the combo box's list gives F4 something it could open, so the check that the list
  // stays hidden has meaning.
  k.KeyEdit1->addItem("1@50");  // a history the key could open
  k.KeyEdit1->setEditText(QString());
  // The first F4 switches to blind, as the tool tip and LiveMode show; the second switches back,
  // so each press toggles exactly once.
  QTest::keyClick(k.KeyEdit1->lineEdit(), Qt::Key_F4);
  EXPECT_EQ(probe(w.form).btnLive()->toolTip(), "Blind mode - F4");
  EXPECT_FALSE(w.S.LiveMode);
  EXPECT_FALSE(k.KeyEdit1->view()->isVisible()) << "the history opened";
  QTest::keyClick(k.KeyEdit1->lineEdit(), Qt::Key_F4);
  EXPECT_EQ(probe(w.form).btnLive()->toolTip(), "Live mode - F4");
  EXPECT_TRUE(w.S.LiveMode);
  EXPECT_FALSE(k.KeyEdit1->view()->isVisible()) << "the history opened";
  k.close();
}
