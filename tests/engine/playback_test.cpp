// The playback decisions without any window: GO, the end of a cue, the played mark and the level
// the output carries for a channel.

#include "console/engine/playback.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_operator.h"

namespace {

// The fixture's Playback works on `S` and `op`, and any unscripted question is answered Ok. Each
// test starts with four cues, the interface open, live mode on and row 2 selected; rows count from
// 1.
struct PlaybackTest : ::testing::Test {
  ConsoleState S;
  ScriptedOperator op;
  Playback playback{S, op};
  PlaybackTest() { op.otherwise = DialogResult::Ok; }

  void SetUp() override {
    S.MaxChannels = 16;
    S.LiveMode = true;
    S.InterfaceOpen = true;
    S.Cues.resize(4);
    S.Cues.CueFileRecords = S.Cues.CueCount = 4;
    S.Rows.setCurrent(2);
  }
};

}  // namespace

TEST_F(PlaybackTest, GoIsRefusedWithoutInterfaceOrCueAndAsksAboutUnrecordedChanges) {
  S.InterfaceOpen = false;
  EXPECT_EQ(playback.go(), Playback::Go::Refused);
  ASSERT_EQ(op.asked.size(), 1u);
  EXPECT_EQ(op.asked[0].title, "Communications Error");
  EXPECT_EQ(op.asked[0].text, "The DMX interface is not connected. Please restart the program.");
  EXPECT_EQ(op.asked[0].icon, DialogIcon::Warning);

  S.InterfaceOpen = true;
  // Row 0 is no cue, so GO is refused, but without a second question, as the final count of 1
  // shows.
  S.Rows.setCurrent(0);
  EXPECT_EQ(playback.go(), Playback::Go::Refused);
  S.Rows.setCurrent(2);
  // Unrecorded changes make GO return AskFirst and leave the question to the caller. Once they are
  // dropped, a plain GO without auto advance just starts.
  S.Unrecorded.changed(S.Cues, S.Rows);
  EXPECT_EQ(playback.go(), Playback::Go::AskFirst);
  S.Unrecorded.dropped();
  S.AutoAdvance = false;
  EXPECT_EQ(playback.go(), Playback::Go::Start);
  EXPECT_EQ(op.asked.size(), 1u);
}

TEST_F(PlaybackTest, AdvanceThenPlayStepsOnFromTheCueThatJustRan) {
  struct Case {
    bool etc, ctrl;
    int running, expectedRow;
  } cases[] = {
      {false, false, 2, 2},  // auto advance alone reloads the selected cue
      {true, false, 2, 3},   // the cue that just ran: on to the next
      {true, true, 2, 2},    // Ctrl replays it
      {true, false, 1, 2},   // another cue ran: the selected one plays
  };
  for (const Case& c : cases) {
    S.AutoAdvance = true;
    S.ETCmode = c.etc;
    S.GoWithCtrl = c.ctrl;
    // Rebuilds the rows with `c.running` as the cue that ran, keeping the current and last
    // selected rows.
    S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), c.running, S.Rows.LastSelectedRow());
    S.Rows.setCurrent(2);
    // Every case selects before starting; only the row differs. In ETC mode the cue that just ran
    // moves the selection on to row 3, unless Ctrl is held.
    EXPECT_EQ(playback.go(), Playback::Go::SelectThenStart);
    EXPECT_EQ(S.Rows.CurrentCue(), c.expectedRow) << c.etc << c.ctrl << c.running;
  }
  // On the last cue there is nothing to advance to.
  S.Rows.setCurrent(4);
  // Row 4 is the last of four cues, so with it running GO just starts and the selection stays.
  S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), 4, S.Rows.LastSelectedRow());
  EXPECT_EQ(playback.go(), Playback::Go::Start);
  EXPECT_EQ(S.Rows.CurrentCue(), 4);
}

TEST_F(PlaybackTest, TheEndOfACueMarksItPlayedAndSaysWhatTheNextRowDoes) {
  using Next = Playback::Done::Next;
  struct Case {
    int current, follow;
    bool autoAdvance, etc;
    Next next;
    bool byMouse = false;
  } cases[] = {
      {2, 0, false, false, Next::Select},         // selected, not played
      {2, 1, false, false, Next::Select},         // a follow cue waits for auto advance
      {2, 1, true, false, Next::SelectAndStart},  // and starts with it
      {2, 1, true, true, Next::SelectAndStart},
      {2, 1, true, false, Next::SelectAndStart, true},  // picked by a right-click: started after
      {2, 0, true, true, Next::Nothing},                // "Advance then Play" selects nothing
      {4, 0, true, false, Next::Nothing},               // the last cue
  };
  for (const Case& c : cases) {
    S.CueListByMouse = c.byMouse;
    // Each case begins with cue 1 running and marked played, so `unmarked` shows that the old
    // played mark is lifted.
    S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), 1, S.Rows.LastSelectedRow());
    playback.setMark(1, CueMark::Played);
    S.Rows.setCurrent(c.current);
    // Clears every start mode, then gives the row after the current one the case's value, so only
    // that row can be a follow cue.
    for (int r = 1; r <= 4; ++r) S.Cues.CueTable[CueColumn::StartMode][size_t(r)] = 0;
    if (c.current < 4) S.Cues.CueTable[CueColumn::StartMode][size_t(c.current + 1)] = c.follow;
    S.AutoAdvanceChosen = c.autoAdvance;
    S.ETCmode = c.etc;
    const Playback::Done done = playback.cueDone();
    EXPECT_EQ(done.next, c.next) << c.current << c.follow << c.autoAdvance << c.etc;
    // The next row is the one after the current cue, or 0 when nothing follows. For example,
    // current 2 gives 3.
    EXPECT_EQ(done.nextRow, c.next == Next::Nothing ? 0 : c.current + 1);
    EXPECT_EQ(done.unmarked, 1);
    EXPECT_EQ(done.played, c.current);
    EXPECT_EQ(done.startAfterSelection, c.byMouse) << "the selection starts the follow cue itself";
    EXPECT_TRUE(done.replyDone);
    // Afterwards the finished cue is the running one and is marked played, while cue 1 is not.
    EXPECT_EQ(S.Rows.RunningCue(), c.current);
    EXPECT_FALSE(playback.played(1));
    EXPECT_TRUE(playback.played(c.current));
  }
}

TEST_F(PlaybackTest, AFollowCueStartsWhenSelectedUnderAutoAdvanceUnlessPickedForEditing) {
  // Marks row 3 as a follow cue.
  S.Cues.CueTable[CueColumn::StartMode][3] = 1;
  struct Case {
    int row;
    bool autoAdvance, byMouse, starts;
  } cases[] = {
      {3, true, false, true}, {3, false, false, false}, {3, true, true, false}, {2, true, false, false}};
  for (const Case& c : cases) {
    S.AutoAdvanceChosen = c.autoAdvance;
    S.CueListByMouse = c.byMouse;
    // Row 3 starts only with auto advance chosen and not picked by mouse. Each call also sets the
    // auto advance in force to the operator's choice.
    EXPECT_EQ(playback.startsWhenSelected(c.row), c.starts) << c.row << c.autoAdvance << c.byMouse;
    EXPECT_EQ(S.AutoAdvance, c.autoAdvance);
  }
}

// Asked before a selection (the loops do), the rule answers from the operator's choice and leaves
// the auto advance in force alone.
TEST_F(PlaybackTest, TheFollowRuleAskedBeforeASelectionChangesNothing) {
  S.Cues.CueTable[CueColumn::StartMode][3] = 1;
  struct Case {
    int row;
    bool autoAdvance, byMouse, follows;
  } cases[] = {{3, true, false, true},  {3, false, false, false}, {3, true, true, false},
               {2, true, false, false}, {0, true, false, false},  {9, true, false, false}};
  for (const Case& c : cases) {
    S.AutoAdvanceChosen = c.autoAdvance;
    // The auto advance in force is set opposite to the choice, so any write by followsWhenSelected
    // would show.
    S.AutoAdvance = !c.autoAdvance;
    S.CueListByMouse = c.byMouse;
    // Rows 0 and 9 lie outside the four cues and never follow.
    EXPECT_EQ(playback.followsWhenSelected(c.row), c.follows) << c.row << c.autoAdvance << c.byMouse;
    EXPECT_EQ(S.AutoAdvance, !c.autoAdvance) << "the auto advance in force is not touched";
    EXPECT_EQ(playback.startsWhenSelected(c.row), c.follows) << "the selection applies the same rule";
  }
}

TEST_F(PlaybackTest, MarksFollowTheCueAndReplayingThePlayedCueDoesNotAdvance) {
  // A started cue shows as fading until cueDone marks the current row played.
  playback.cueStarted(3);
  EXPECT_EQ(playback.mark(3), CueMark::Fading);
  S.Rows.setCurrent(3);
  playback.cueDone();
  EXPECT_EQ(playback.mark(3), CueMark::Played);
  S.AutoAdvance = true;
  // Replaying another cue leaves auto advance on. Replaying the played cue turns it off, so the
  // replay does not step on.
  playback.replayStarting(2);
  EXPECT_TRUE(S.AutoAdvance);
  playback.replayStarting(3);
  EXPECT_FALSE(S.AutoAdvance);
  playback.clearMarks();
  EXPECT_EQ(playback.mark(3), CueMark::Plain);
  // A row past the table reads as Plain.
  EXPECT_EQ(playback.mark(99), CueMark::Plain);
}

TEST_F(PlaybackTest, TheOutputLevelIsReadFromTheChannelsFirstAddress) {
  // Patches channel n to address n in a 16-channel patch, then overrides channels 3 to 5.
  for (int ch = 1; ch <= 16; ++ch) S.Patch.PatchTable.set(ch, "|" + QString::number(ch) + "|", 16);
  S.Patch.PatchTable.set(3, "|9|10|", 16);
  S.Patch.PatchTable.set(4, "||", 16);
  S.Patch.PatchTable.set(5, "|17|", 16);  // a submaster's pseudo-address only
  S.Patch.ChannelFixture[6] = 12;
  S.Patch.IntensityChannel[6] = 13;  // channel 14's edit
  S.RawChannels[7] = true;
  S.DmxOutBuffer[0] = 51;
  S.DmxOutBuffer[8] = 255;
  S.DmxOutBuffer[13] = 128;
  S.DmxOutBuffer[6] = 200;
  // Levels are percentages of 255, read from the first address, with DmxOutBuffer indexed from 0.
  // So 51 at address 1 gives 20, and 255 at address 9 gives 100.
  EXPECT_EQ(playback.outputLevel(1), 20);
  EXPECT_EQ(playback.outputLevel(2), 0);
  EXPECT_EQ(playback.outputLevel(3), 100);
  // No usable address, or a channel outside 1 to 16, gives -1.
  EXPECT_EQ(playback.outputLevel(4), -1);
  EXPECT_EQ(playback.outputLevel(5), -1);
  // Channel 6 reads index 13 from IntensityChannel instead of its own address: 128 of 255 comes to
  // 50.
  EXPECT_EQ(playback.outputLevel(6), 50) << "the fixture's intensity";
  // A raw channel gives the byte itself, 200, not a percentage.
  EXPECT_EQ(playback.outputLevel(7), 200) << "raw";
  EXPECT_EQ(playback.outputLevel(0), -1);
  EXPECT_EQ(playback.outputLevel(17), -1);
  // With the one-to-one patch, channel 3 reads address 3, whose byte is 0, instead of the table's
  // address 9.
  S.OneToOnePatch = true;
  EXPECT_EQ(playback.outputLevel(3), 0);
}

TEST(PlaybackQuestions, TheUnrecordedChangesQuestionKeepsItsTextsAndButtons) {
  const MessageSpec md = Playback::unrecordedChangesQuestion().spec();
  EXPECT_EQ(md.title, "Unrecorded Changes");
  EXPECT_EQ(md.text,
            "You did not Record some changes to the\n\rprevious cue. Save to that cue [<b>Yes</b> or "
            "<b>No</b>]\n\ror <b>Save</b> as a New cue?");
  EXPECT_TRUE(md.richText);
  EXPECT_EQ(md.buttons, DialogButtons::Custom);
  ASSERT_EQ(md.customButtons.size(), 3u);
  // The third button answers Ok, so Ok from this question stands for saving as a new cue.
  EXPECT_EQ(md.customButtons[0], (std::pair<QString, DialogResult>{"&Yes", DialogResult::Yes}));
  EXPECT_EQ(md.customButtons[1], (std::pair<QString, DialogResult>{"&No", DialogResult::No}));
  EXPECT_EQ(md.customButtons[2], (std::pair<QString, DialogResult>{"&Save New", DialogResult::Ok}));
}

TEST_F(PlaybackTest, EditingIsBlindAndClosingTheEditorPutsTheOperatorsChoicesBack) {
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen);
    S.LiveChosen = chosen;
    S.AutoAdvanceChosen = chosen;
    S.LiveMode = true;
    // Auto advance starts opposite to the choice, so the check after editingEnded shows that it is
    // taken from the choice, not kept.
    S.AutoAdvance = !chosen;
    playback.editingStarted();
    EXPECT_FALSE(S.LiveMode);
    playback.editingEnded();
    EXPECT_EQ(S.LiveMode, chosen);
    EXPECT_EQ(S.AutoAdvance, chosen);
  }
}

TEST_F(PlaybackTest, NothingAdvancesWhileCuesArePastedAndTheAdvanceComesBackAsItWas) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before);
    S.AutoAdvance = before;
    {
      // The hold is scoped. While it lives, auto advance is off and GO only starts; when it ends,
      // the earlier value comes back, false as well as true.
      const Playback::AdvanceHold hold = playback.holdAdvance();
      EXPECT_FALSE(S.AutoAdvance);
      EXPECT_EQ(playback.go(), Playback::Go::Start) << "GO does not step on while held";
    }
    EXPECT_EQ(S.AutoAdvance, before);
  }
}

TEST_F(PlaybackTest, TheAdvanceDelaySelectsTheNextCueButNeverPastTheLast) {
  S.Rows.setCurrent(2);
  EXPECT_EQ(playback.advanceByDelay(), 3);
  EXPECT_EQ(S.Rows.CurrentCue(), 3);
  S.Rows.setCurrent(4);
  // From the last row there is no next cue: 0 comes back and the selection stays on row 4.
  EXPECT_EQ(playback.advanceByDelay(), 0);
  EXPECT_EQ(S.Rows.CurrentCue(), 4);
}

TEST_F(PlaybackTest, CtrlOrShiftAtTheLastClickReplaysTheCueThatJustRan) {
  S.ETCmode = true;
  S.AutoAdvance = true;
  S.Rows = CuePlaybackRows(2, 2, S.Rows.LastSelectedRow());
  // Either modifier alone replays the cue that just ran, row 2. With neither, ETC mode's auto
  // advance steps on to row 3.
  playback.setGoModifiers(true, false);
  EXPECT_EQ(playback.go(), Playback::Go::SelectThenStart);
  EXPECT_EQ(S.Rows.CurrentCue(), 2);
  playback.setGoModifiers(false, true);
  EXPECT_EQ(playback.go(), Playback::Go::SelectThenStart);
  EXPECT_EQ(S.Rows.CurrentCue(), 2);
  playback.setGoModifiers(false, false);
  EXPECT_EQ(playback.go(), Playback::Go::SelectThenStart);
  EXPECT_EQ(S.Rows.CurrentCue(), 3);
}
