/*
 * Tests what closing the console main window does. It checks the order of the logged shut-down
 * steps, the DMX levels left on the rig, the closing backup, the settings written back, and how an
 * empty, damaged or unwritable file is handled. It also covers the unrecorded-changes question, an
 * open cue editor, the soft patch window's saved place and an unplugged interface. Each test
 * builds a ConsoleWindow fixture, writes a show and starts it with optional settings text. It then
 * closes the form and inspects the files in the fixture's folder, the dialogs it recorded and the
 * last output levels.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>

#include "console/editors/cue_editor.h"
#include "console/editors/soft_patch_window.h"
#include "console/editors/window_placement.h"
#include "console/output/widget_link.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {
// Returns the text after the first " - " of each non-empty CRLF-separated line of the folder's
// LogFile.txt. For example, "a - begin Close" gives "begin Close". A log that cannot be opened
// gives an empty list, so a step comparison then fails instead of throwing.
QStringList logSteps(const QString& folder) {
  QFile f(folder + "/LogFile.txt");
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList steps;
  for (const QString& line : QString::fromLocal8Bit(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
    steps << line.section(" - ", 1);
  return steps;
}
}  // namespace

// Two closes are made: the first runs the whole sequence and the second only logs its CloseQuery
// and Close begins. The closed rig shows address 3 at its warm-up level, address 2 dark and raw
// channel 4 unchanged.
TEST(ShutDown, StepsRunInOrderOnceAndTheRigIsLeftAtWarmUp) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}, {2, 255}, {4, 255}})});
  w.start("Logging=-1");
  // The patch string lists addresses between bars, as "|5|" for one address and "||" for none, as
  // other tests read it.
  w.S.Patch.PatchTable.set(1, "|3|20|", w.S.MaxChannels);  // 20 lies beyond the 16 channels
  w.S.Patch.PatchPercent[3] = 50;
  w.S.Fixtures.WarmUpLevels[3] = 40;
  w.S.RawChannels[4] = true;
  probe(w.form).ChannelEdits()[0]->setText("100");
  probe(w.form).ChannelEdits()[1]->setText("100");
  probe(w.form).ChannelEdits()[3]->setText("200");
  // The channel edits above set the unrecorded flag; clearing it keeps the unrecorded-changes
  // question out of this close.
  w.S.Unrecorded = false;
  w.form->close();
  w.form->close();  // a second close runs none of the work again

  // The level bytes are zero-based, so index 2 is address 3 and index 3 is address 4.
  const QByteArray levels = w.lastLevels();
  EXPECT_EQ(uint8_t(levels.at(2)), 40) << "address 3 at its warm-up level";
  EXPECT_EQ(uint8_t(levels.at(1)), 0);
  EXPECT_EQ(uint8_t(levels.at(3)), 200) << "a raw channel keeps its level";
  EXPECT_FALSE(w.form->dmx()->link().serialOpen());
  // Only the lines that begin a step, end one or report a finished part are kept, so other logged
  // detail does not affect the expected order.
  EXPECT_EQ(logSteps(w.dir.path()).filter(QRegularExpression("^(begin|end|finished|Recent|ini)")),
            (QStringList{"begin CloseQuery", "end CloseQuery", "begin Close", "finished backup",
                         "finished blackout", "finished Closepro", "finished Network", "Recent files saved",
                         "ini updated", "begin CloseQuery", "end CloseQuery", "begin Close"}));
}

// A close leaves exactly one backup beside the show and rewrites the settings file. Lines the
// program does not know, such as "Unknown=keep me", are kept next to the values it writes.
TEST(ShutDown, BackupIsMadeAndSettingsAreWrittenBackKeepingOtherLines) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start("Unknown=keep me\nIncrement=5");
  w.form->close();
  // The pattern's wildcards match exactly twelve characters between the show's base name and its
  // extension, so other files in the folder are not counted.
  const QStringList backups = QDir(w.dir.path()).entryList({"show????????????.lcue"});
  EXPECT_EQ(backups.size(), 1);
  QFile ini(w.path("vqlighting.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(ini.readAll());
  EXPECT_TRUE(text.contains("Unknown=keep me"));
  EXPECT_TRUE(text.contains("Increment=5"));
  EXPECT_TRUE(text.contains("Last=" + w.path("show.lcue")));
  EXPECT_TRUE(text.contains("DMXdevice=4"));
  EXPECT_TRUE(text.contains("ComPort=" + w.widget.devicePath())) << "the port the link used";
}

// Each case has its own scope and fixture. A show with no cues is deleted on close, but a file
// that still holds a cue is kept even when the loaded count says zero.
TEST(ShutDown, EmptyCueFileIsRemovedAndAShowWithCuesKept) {
  {
    ConsoleWindow w;
    w.writeShow({});
    w.start();
    w.form->close();
    EXPECT_FALSE(QFile::exists(w.path("show.lcue")));
  }
  {
    ConsoleWindow w;
    w.writeShow({ConsoleWindow::cue(100, {})});
    w.start();
    w.S.Cues.CueCount = 0;  // the tables say nothing, the file holds a cue
    w.form->close();
    EXPECT_TRUE(QFile::exists(w.path("show.lcue")));
  }
}

// When every write fails, the close must leave the old settings file byte for byte and leave no
// ".new" file behind. It must show one Settings dialog naming the file and the system error, and
// report the failed backup as well.
TEST(ShutDown, SettingsThatCannotBeWrittenAreKeptAndTheOperatorIsTold) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start("Unknown=keep me");
  const QString ini = w.path("vqlighting.ini");
  QFile before(ini);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray good = before.readAll();
  before.close();
  // The disk is full: nothing more can be written.
  setAtomicFileFaults({[](int, const char*, unsigned long) -> long { return errno = ENOSPC, -1; }, {}});
  w.S.Increment = 7;                // a change to save
  // Default answers let each error dialog close by itself so the close can run to its end.
  w.dialogs.answerDefaults = true;  // the dialogs are checked below
  w.form->close();
  // The faults are cleared right after the close, so the file reads below and later writes work
  // normally.
  setAtomicFileFaults({});
  QFile after(ini);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), good);
  EXPECT_FALSE(QFile::exists(ini + ".new"));
  ASSERT_EQ(w.dialogs.count("Settings"), 1);
  for (const MessageSpec& m : w.dialogs.shown)
    if (m.title == "Settings") {
      EXPECT_EQ(m.text, "The settings file " + ini + " could not be written.\nCannot write \"" + ini +
                            ".new\": No space left on device");
    }
  EXPECT_EQ(w.dialogs.count("Backup Error"), 1) << "the closing backup could not be made either";
}

// A file holding no whole cue record is reported once, whether at start or at close. It must still
// be on disk unchanged afterwards, not deleted as an empty show.
TEST(ShutDown, ADamagedCueFileIsToldOnceAndNeverDeleted) {
  ConsoleWindow w;
  w.writeShow({});
  const QByteArray torn(1000, '\x07');  // part of one cue, no whole record
  {
    QFile f(w.path("show.lcue"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(torn);
  }
  w.dialogs.answerDefaults = true;
  w.start();
  w.form->close();
  EXPECT_EQ(w.dialogs.count("Loading Cue File error"), 1);
  QFile f(w.path("show.lcue"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), torn);
}

// Answering Yes to the unrecorded-changes question records the edit of channel 1 into the loaded
// first cue before the show file is written.
TEST(ShutDown, UnrecordedChangesAreOfferedAndRecordedOnYes) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(200, {})});
  w.start();
  w.form->LoadCue(1);
  probe(w.form).ChannelEdits()[0]->setText("100");
  ASSERT_TRUE(w.S.Unrecorded);
  // With defaults off, the recorder uses the queued Yes rather than the dialog's default answer.
  w.dialogs.answerDefaults = false;
  w.dialogs.answer(DialogResult::Yes);
  w.form->close();
  EXPECT_EQ(w.dialogs.count("Unrecorded Changes"), 1);
  const QByteArray show = cue_test::readBytes(w.path("show.lcue"));
  EXPECT_EQ(uint8_t(show.at(53)), 255) << "channel 1 recorded into the first cue";
}

// A signal answers the offer by default: the cue editor the operator has open is left as it is and
// the close runs to its end.
TEST(ShutDown, AnOpenCueEditorDoesNotHoldUpTheClose) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {}), ConsoleWindow::cue(200, {})});
  w.start("Logging=-1");
  w.form->LoadCue(2);
  w.form->cueEditor().openAs(CueEditorMode::EditSelected, "2");
  ASSERT_TRUE(w.form->cueEditor().isVisible());
  probe(w.form).ChannelEdits()[0]->setText("100");
  ASSERT_TRUE(w.S.Unrecorded);
  w.dialogs.answerDefaults = true;
  w.form->close();
  EXPECT_EQ(w.dialogs.count("Unrecorded Changes"), 1);
  // "ini updated" is logged near the end of the close, so finding it shows the open editor did not
  // stop the sequence.
  EXPECT_TRUE(logSteps(w.dir.path()).contains("ini updated"));
}

// Nothing closes the soft patch window left open when the console closes: the closing writes where
// it stands, and it reopens there.
TEST(ShutDown, TheSoftPatchWindowLeftOpenKeepsItsPlace) {
  // The patch window is moved to a known offset and size from the main window. The client
  // rectangle it has just before the close must come back from the four patch keys. A -1 default
  // makes a missing key fail the check.
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.start();
  w.form->show();
  w.form->btnpatchClick();
  TPatch& patch = w.form->softPatch();
  ASSERT_TRUE(patch.isVisible());
  patch.setGeometry(QRect(w.form->geometry().topLeft() + QPoint(120, 80), QSize(400, 300)));
  const QRect place = clientRect(patch);
  w.form->close();
  const IniFile settings(w.S.MainIniFile);
  EXPECT_EQ(settings.readInteger("Settings", "patchTop", -1), place.y());
  EXPECT_EQ(settings.readInteger("Settings", "patchLeft", -1), place.x());
  EXPECT_EQ(settings.readInteger("Settings", "patchWidth", -1), place.width());
  EXPECT_EQ(settings.readInteger("Settings", "patchHeight", -1), place.height());
}

// A fade is running when the widget is unplugged. Twenty rounds of events, timer ticks and channel
// edits must raise the lost-interface warning only once, stop the fade and mark the interface
// closed.
TEST(LostInterface, UnpluggedWidgetIsReportedOnceAndTheFadeStops) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {{1, 255}}, 100), ConsoleWindow::cue(200, {})});
  w.start();
  w.form->LoadCue(1);
  w.form->btnPlayClick();
  w.tick(3);
  // The Ok is queued before the unplug so it is there for the single warning whenever that warning
  // appears.
  w.dialogs.answer(DialogResult::Ok);  // the one warning of the lost interface
  w.widget.unplug();
  for (int i = 0; i < 20; ++i) {
    w.settle();
    w.tick();
    probe(w.form).ChannelEdits()[5]->setText(QString::number(i));
  }
  int warnings = 0;
  for (const MessageSpec& m : w.dialogs.shown) warnings += m.text.startsWith("What happened?");
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(probe(w.form).fadeRunning());
  EXPECT_FALSE(w.S.InterfaceOpen);
}
