// The live changes have one owner: they are made in a cue, held by its identity, and end recorded or
// dropped; the answer to the "Unrecorded Changes" question says what becomes of them.

#include "console/engine/live_changes.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "console/engine/console_state.h"

namespace live_changes_test {

// Nobody sets or clears the flag by assignment: the owner's operations are the only way.
static_assert(!std::is_assignable_v<decltype((std::declval<SessionState&>().Unrecorded)), bool>,
              "the unrecorded changes are changed only through their owner's operations");

CueTables tables(int rows) {
  CueTables t;
  t.resize(rows);
  t.CueCount = rows;
  return t;
}

TEST(LiveChanges, BelongToTheCueSelectedWhenFirstMadeAndEndRecordedOrDropped) {
  CueTables t = tables(4);
  LiveChanges live;
  EXPECT_FALSE(live.pending());
  EXPECT_EQ(live.row(t), 0);
  live.changed(t, CuePlaybackRows(3, 0, 3));
  EXPECT_TRUE(live.pending());
  EXPECT_EQ(live.cue(), t.idOf(3));
  // More changes while they are pending stay with the cue they were made in.
  live.changed(t, CuePlaybackRows(1, 0, 1));
  EXPECT_EQ(live.row(t), 3);
  live.recorded();
  EXPECT_FALSE(live.pending());
  EXPECT_EQ(live.cue(), 0u);
  live.changed(t, CuePlaybackRows(1, 0, 1));
  EXPECT_EQ(live.row(t), 1);
  live.dropped();
  EXPECT_FALSE(live.pending());
  // Made with no cue selected: they belong to none.
  live.changed(t, CuePlaybackRows());
  EXPECT_TRUE(live.pending());
  EXPECT_EQ(live.row(t), 0);
}

TEST(LiveChanges, WithNowhereToGoTheyAreDroppedWithoutAQuestion) {
  struct Case {
    int cues, current;
    bool asked;
  } cases[] = {{4, 2, true}, {4, 0, false}, {0, 0, false}};
  for (const Case& c : cases) {
    CueTables t = tables(c.cues);
    LiveChanges live;
    live.changed(t, CuePlaybackRows(c.current, 0, c.current));
    EXPECT_EQ(live.needsQuestion(t, CuePlaybackRows(c.current, 0, c.current)), c.asked)
        << c.cues << c.current;
    EXPECT_EQ(live.pending(), c.asked);
  }
  LiveChanges none;
  EXPECT_FALSE(none.needsQuestion(tables(4), CuePlaybackRows(2, 0, 2)));
}

TEST(LiveChanges, EachAnswerSaysWhatBecomesOfThem) {
  using Then = UnrecordedAnswer::Then;
  struct Case {
    DialogResult answer;
    bool cueKept;
    bool submastersShown;
    Then then;
    int row;
    bool fadersDown;
  } cases[] = {
      {DialogResult::Yes, true, false, Then::Record, 3, false},
      {DialogResult::Yes, true, true, Then::Record, 3, true},
      {DialogResult::Yes, false, true, Then::CueGone, 0, false},
      {DialogResult::No, true, true, Then::Replay, 0, false},
      {DialogResult::Ok, true, true, Then::SaveNew, 0, false},
      {DialogResult::Cancel, true, true, Then::Nothing, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    CueTables t = tables(4);
    LiveChanges live;
    live.changed(t, CuePlaybackRows(3, 0, 3));
    CueTables after = t;
    // Gone: the list read again as another show's, where no cue is the one the changes were made in.
    if (!c.cueKept) after.resize(4);
    const UnrecordedAnswer a = live.answered(c.answer, after, c.submastersShown);
    EXPECT_EQ(a.then, c.then);
    EXPECT_EQ(a.row, c.row);
    EXPECT_EQ(a.fadersDown, c.fadersDown);
    EXPECT_TRUE(live.pending()) << "what the answer asks for is not done yet";
    live.settled(a);
    EXPECT_FALSE(live.pending());
  }
}

}  // namespace live_changes_test
