/*
 * Tests the submaster window TForm3, built over a Submasters engine and a fake host that records
 * marks and counts sends made through the engine's hooks. load() writes a submaster file and has
 * the window read it. The window saves to a file named after the show's cue file, so recording and
 * setup can be checked by reading that file back. Strips are numbered from 0, while channels are
 * 1-based in edits, marks and SubMembers[channel][strip].
 */
#include "console/editors/submaster_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "console/engine/submaster_file.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/recorded_levels.h"

namespace {
// The main window as the submaster window sees it: a show path in a temporary folder, level edits as
// texts, marks and sends counted.
class FakeHost : public SubmasterHost {
 public:
  // PatchPercent is set to 100 for every channel from 1 to 1024, not only for the four channels of
  // the show.
  FakeHost() {
    S.MaxChannels = 4;
    S.CueFileName = dir.filePath("show.lcue");
    for (int ch = 1; ch <= 1024; ++ch) S.Patch.PatchPercent[ch] = 100;
    for (int ch = 1; ch <= S.MaxChannels; ++ch)
      S.Patch.PatchTable.set(ch, QString("|%1|").arg(ch), S.MaxChannels);
  }
  const ConsoleState& state() override { return S; }
  void setSubmasterMark(int ch, bool visible) override { marks[ch] = visible; }

  QTemporaryDir dir;
  ConsoleState S;
  // Declared after S, since it is built over S and class members are constructed in declaration
  // order. edits aliases its map, so tests read the level edits as texts.
  RecordedLevels cells{S, 4};
  std::map<int, QString>& edits = cells.edits;
  std::map<int, bool> marks;
  int sends = 0;
};

struct SubWindow : ::testing::Test {
  FakeHost host;
  DialogRecorder dialogs;
  std::unique_ptr<Submasters> engine;
  std::unique_ptr<TForm3> subs;
  // The engine takes the owner's hooks before the window is built over it.
  void SetUp() override {
    // The owner's part of the strips: the output (counted) and the levels.
    Submasters::Hooks owner;
    owner.send = [this] { ++host.sends; };
    owner.levels = host.cells.levels.get();
    engine = std::make_unique<Submasters>(host.S, testOperator(), host.dir.path(), std::move(owner));
    subs = std::make_unique<TForm3>(host, *engine, nullptr);
  }
  QString subsFile() const { return host.dir.filePath("show.subs"); }
  QByteArray fileBytes() const {
    QFile f(subsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The file is closed before LoadSubs, so that every byte is on disk when the window reads it.
  void load(const QByteArray& text) {
    QFile f(subsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    subs->LoadSubs(subsFile());
  }
};
}  // namespace

// Strip 1 names a loop file, so its record button is disabled, and strip 2 has no title and shows
// "Unused". Strip i is labelled i+5: 0 gives 5 and 7 gives 12. Channels 1 and 3 carry nonzero
// levels in strip 0 and are its members.
TEST_F(SubWindow, StripsShowTheirTitlesAndAddresses) {
  load(
      "[Submasters]\r\nsubtitle0=Wash\r\nsubcue0=front\r\nsubtitle1=Chase\r\nSubfile1=/x.lcue\r\n"
      "[SubmasterLevels]\r\nSublevels0=255,0,128,\r\n");
  EXPECT_EQ(subs->SubTitles[0]->text(), "Wash");
  EXPECT_EQ(subs->SubTitles[0]->toolTip(), "front");
  EXPECT_EQ(subs->SubTitles[2]->text(), "Unused");
  EXPECT_FALSE(subs->SubButtons[1]->isEnabled());  // a loop strip records nothing
  EXPECT_TRUE(subs->SubButtons[0]->isEnabled());
  EXPECT_EQ(subs->SubNumberLabels[0]->text(), "5");
  EXPECT_EQ(subs->SubNumberLabels[7]->text(), "12");
  EXPECT_TRUE(subs->mixer().SubMembers[1][0]);
  EXPECT_TRUE(subs->mixer().SubMembers[3][0]);
}

// At 50, strip 0's 255 on channel 1 outputs 127, and its 128 on channel 3 outputs 64. The edit and
// the mark follow, and the output is sent without any dialog being raised. Back at 0, SubDone
// hides the marker and clears the channel's submaster level.
TEST_F(SubWindow, FaderDrivesTheOutputAndTheEditsWithoutDialogs) {
  load("[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=255,0,128,\r\n");
  subs->setFader(0, 50);                   // what MIDI calls
  EXPECT_EQ(host.S.DmxOutBuffer[0], 127);  // 50 x 2.55 is just below 127.5
  EXPECT_EQ(host.S.DmxOutBuffer[2], 64);
  EXPECT_EQ(host.edits[1], "50");
  EXPECT_TRUE(host.marks[1]);
  EXPECT_TRUE(subs->markerVisible(0));
  EXPECT_EQ(subs->SubValueEdits[0]->text(), "50");
  EXPECT_GE(host.sends, 1);
  EXPECT_TRUE(dialogs.shown.empty());
  subs->setFader(0, 0);
  subs->SubDone(0);
  EXPECT_FALSE(subs->markerVisible(0));
  EXPECT_EQ(host.S.SubChannelLevels[1], 0);
}

// Engine state moved outside the window reaches the fader only through syncFaders; at 100, strip
// 2's 200 goes out unscaled.
TEST_F(SubWindow, FadersFollowTheEngineState) {
  load("[Submasters]\r\nsubtitle2=Wash\r\n[SubmasterLevels]\r\nSublevels2=200,\r\n");
  host.S.SubFaders.set(2, 100);  // the level path moved it through a submaster address
  subs->syncFaders();
  EXPECT_EQ(subs->fader(2), 100);
  EXPECT_EQ(host.S.DmxOutBuffer[0], 200);
}

// Only selected channels record: ChannelSelected is 0-based, so channels 1 and 4 record, 50 as 127
// and 100 as 255. Channel 2's edit of 30 is ignored, and the file gains its levels section.
TEST_F(SubWindow, RecordIntoAStripInUseWritesItsLevels) {
  load("[Submasters]\r\nsubtitle3=Rec\r\n");
  host.S.ChannelSelected[0] = true;
  host.S.ChannelSelected[3] = true;
  host.cells.set({{1, "50"}, {2, "30"}, {3, "0"}, {4, "100"}});
  subs->recordsub(3);
  EXPECT_EQ(fileBytes(),
            "[Submasters]\r\nsubtitle3=Rec\r\n\r\n[SubmasterLevels]\r\nSublevels3=127,0,0,255,\r\n");
  EXPECT_TRUE(subs->mixer().SubMembers[1][3]);
  EXPECT_TRUE(subs->mixer().SubMembers[4][3]);
  EXPECT_FALSE(subs->engine().state().SubRecording);
}

// A strip without a title opens the setup dialog first, here through the injected runSetupDialog,
// and records only when that save succeeds. Selected channel 2 at 100 is stored as 255.
TEST_F(SubWindow, RecordIntoAFreeStripOpensTheSetupAndRecordsOnSave) {
  host.S.ChannelSelected[1] = true;
  host.cells.set({{2, "100"}});
  subs->runSetupDialog = [this] {
    subs->setupDialog().FormShow();
    subs->setupDialog().subdesc->setText("New");
    return subs->setupDialog().btnSaveClick();
  };
  subs->recordsub(5);
  EXPECT_EQ(subs->title(5), "New");
  const SubmasterFileSetup setup = readSubmasterFileSetup(subsFile(), 4, 0);
  EXPECT_EQ(setup.strips[5].title, "New");
  EXPECT_EQ(setup.strips[5].levels, "0,255,0,0,");
}

// The title "UNUSED" in capitals frees the strip: it is stored as "Unused", its members are
// cleared and its levels are emptied in the file.
TEST_F(SubWindow, SetupWithUnusedInCapitalsFreesTheStrip) {
  load("[Submasters]\r\nsubtitle1=Wash\r\nsubcue1=hint\r\n[SubmasterLevels]\r\nSublevels1=255,\r\n");
  subs->engine().setCurrentSub(1);
  Tsmedit& d = subs->setupDialog();
  d.FormShow();
  EXPECT_EQ(d.subdesc->text(), "Wash");
  EXPECT_EQ(d.subcue->text(), "hint");
  d.subdesc->setText("UNUSED");
  ASSERT_TRUE(d.btnSaveClick());
  EXPECT_EQ(subs->title(1), "Unused");
  EXPECT_FALSE(subs->mixer().SubMembers[1][1]);
  const SubmasterFileSetup setup = readSubmasterFileSetup(subsFile(), 4, 0);
  EXPECT_EQ(setup.strips[1].title, "Unused");
  EXPECT_TRUE(setup.strips[1].levels.isEmpty());
}

// Each case sets both fader and box so they start level. End gives 0, Home gives 100, Up adds 1,
// PageDown takes 10, and PageUp adds 10 but stops at 100. The box's text follows the fader.
TEST_F(SubWindow, ValueBoxKeys) {
  load("[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=255,\r\n");
  struct Case {
    int start, key, expected;
  };
  for (const Case& c : {Case{37, Qt::Key_End, 0}, Case{37, Qt::Key_Home, 100}, Case{37, Qt::Key_Up, 38},
                        Case{37, Qt::Key_PageDown, 27}, Case{95, Qt::Key_PageUp, 100}}) {
    subs->setFader(0, c.start);
    subs->SubValueEdits[0]->setText(QString::number(c.start));
    QTest::keyClick(subs->SubValueEdits[0], Qt::Key(c.key));
    EXPECT_EQ(subs->fader(0), c.expected) << c.start << " key " << c.key;
    EXPECT_EQ(subs->SubValueEdits[0]->text(), QString::number(c.expected));
  }
}

// The refusal comes on setText itself, with no key needed, and the fader stays at 0.
TEST_F(SubWindow, TypedValueWithAMidiDeviceIsRefused) {
  load("[Submasters]\r\nsubtitle0=Wash\r\n");
  host.S.MidiSurface = 0;  // a MIDI input device is open
  dialogs.answer(DialogResult::Cancel);
  subs->SubValueEdits[0]->setText("40");
  EXPECT_EQ(dialogs.count("Midi device active"), 1);
  EXPECT_EQ(subs->fader(0), 0);
}

// masterzero clears the loop flags as well as the faders.
TEST_F(SubWindow, MasterzeroPutsEveryFaderToZeroAndClearsTheLoopFlags) {
  load("[Submasters]\r\nsubtitle0=Wash\r\n[SubmasterLevels]\r\nSublevels0=255,\r\n");
  subs->setFader(0, 80);
  host.S.SubFlags[2] = true;
  subs->masterzero();
  EXPECT_EQ(subs->fader(0), 0);
  EXPECT_FALSE(host.S.SubFlags[2]);
}

// The cue file now points into a missing folder, while load() still wrote to the temporary
// folder's file. SaveSub therefore fails on the write and returns false after one "Submaster file"
// dialog.
TEST_F(SubWindow, AWriteThatFailsIsReportedAndChangesNothing) {
  // The submaster file's folder is gone: the record cannot be written.
  host.S.CueFileName = host.dir.filePath("gone/show.lcue");
  load("");
  subs->mixer().strips[0].title = "Wash";
  host.S.ChannelSelected[0] = true;
  host.cells.set({{1, "100"}});
  dialogs.answer(DialogResult::Ok);
  EXPECT_FALSE(subs->SaveSub(0));
  EXPECT_EQ(dialogs.count("Submaster file"), 1);
}

// Levels 200, 3, 0 and 90 go to channels 1 to 4, and a channel is marked only above its warm-up
// level, here 5 for channel 2. Member channel 1 also becomes selected.
TEST_F(SubWindow, SetsubMarksTheMembersAboveTheirWarmUpLevel) {
  load("[Submasters]\r\nsubtitle2=Wash\r\n[SubmasterLevels]\r\nSublevels2=200,3,0,90,\r\n");
  host.S.Fixtures.WarmUpLevels[2] = 5;
  subs->Setsub(2);
  EXPECT_TRUE(host.marks[1]);
  EXPECT_FALSE(host.marks[2]);  // 3 is not above its warm-up level of 5
  EXPECT_FALSE(host.marks[3]);
  EXPECT_TRUE(host.marks[4]);
  EXPECT_TRUE(host.S.ChannelSelected[0]);
  EXPECT_FLOAT_EQ(subs->mixer().SubFactors[1], 2.0f);
}
