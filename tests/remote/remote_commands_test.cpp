/*
 * Tests the remote command interpreter: RemoteCommands takes one text message, calls a fake host,
 * and answers through a RecordingReplies object. The command table drives ProcessMsg row by row.
 * It compares the host's call log and the sent replies, each joined by "; ". FollowSpotPiecesTest
 * gives RemoteCommands a virtual TestClock and a queue hook, so the record-separated pieces from
 * ParseMsg can be stepped one at a time. The free parsing helpers are checked against their own
 * input tables.
 */
#include "console/remote/remote_commands.h"

#include <gtest/gtest.h>

#include "tests/remote/remote_test_support.h"
#include "tests/support/test_clock.h"

namespace {

// Captures everything RemoteCommands sends: senderror lines go to sent, web replies go to web, and
// client is what remoteClientConnected reports. A test sets client to false to show that error and
// read replies are then not sent while the web reply still is.
class RecordingReplies : public RemoteReplies {
 public:
  QStringList sent;
  QStringList web;
  bool client = true;
  void senderror(const QString& reply) override { sent << reply; }
  bool remoteClientConnected() const override { return client; }
  void postWebReply(const QString& text) override { web << text; }
};

class RemoteCommandsTest : public ::testing::Test {
 protected:
  FakeRemoteHost host;
  FakeRemoteClock clock;
  RecordingReplies replies;
  // Members are built in declaration order, so host, clock and replies already exist when commands
  // takes references to them; moving this line above them would hand it unbuilt objects.
  RemoteCommands commands{host, clock, replies};
};

// An empty calls or replies string means the row expects no host call or no reply at all.
struct CommandCase {
  const char* message;
  const char* calls;    // host calls joined by "; "
  const char* replies;  // replies joined by "; "
};

// Cues in the fake: rows 1..6 hold 1, 2, 3, 3.33, 5, 12.5; channels 1..24, channel 3 raw.
const CommandCase kCommandTable[] = {
    {"GOTO 3", "chooseCue 3 0", ""},
    {"goto 3.333", "chooseCue 4 0", ""},
    {"goto 12.5\r\n", "chooseCue 6 0", ""},
    {"goto 99", "", ""},
    {"goto x", "", "errorProblem with Cue syntax."},
    {"goto", "", "errorProblem with Cue syntax."},
    {"play next", "btnPlayClick", ""},
    {"Play 5", "setCurrentCue 5; chooseCue 5 1; SendCue", ""},
    {"play 7", "SendCue", ""},
    {"play", "SendCue", ""},
    // A line end after the word is an empty argument, as a blank is; after a cue it is not part of it.
    {"play\r\n", "", "errorProblem with Cue syntax."},
    {"play\r", "", "errorProblem with Cue syntax."},
    {"play ", "", "errorProblem with Cue syntax."},
    {"play 7\r\n", "SendCue", ""},
    {"play next\r\n", "btnPlayClick", ""},
    {"play x", "", "errorProblem with Cue syntax."},
    {"playback", "", "errorProblem with Cue syntax."},
    {"stop", "btnstoploopClick", ""},
    {"stopping", "btnstoploopClick", ""},
    {"end", "keyend", ""},
    {"back", "GoBack", ""},
    {"record", "btnRecordClick", ""},
    {"reset", "mreset", ""},
    {"set 12@50", "setChannelLevel 12 50; sendDMX; setCurrentLevel 12", ""},
    {"set 12@ 050", "setChannelLevel 12 50; sendDMX; setCurrentLevel 12", ""},
    {"set 3@255", "setChannelLevel 3 255; sendDMX; setCurrentLevel 3", ""},
    {"set 12 @50", "", "errorProblem with Cue syntax."},
    {"set 12", "", "errorProblem with Cue syntax."},
    {"set 12@", "", "errorProblem with Cue syntax."},
    {"settings", "", "errorProblem with Cue syntax."},
    {"set 0@50", "", "errorProblem with Cue syntax."},
    {"set 25@50", "", "errorProblem with Cue syntax."},
    {"set 12@101", "", "errorProblem with Cue syntax."},
    {"set 12@-1", "", "errorProblem with Cue syntax."},
    {"set 3@256", "", "errorProblem with Cue syntax."},
    {"read 7", "", "read40"},
    {"read 0", "", "errorProblem with Cue syntax."},
    {"read 25", "", "errorProblem with Cue syntax."},
    {"read seven", "", "errorProblem with Cue syntax."},
    {"hello", "", "errorUnknown Lighting command: hello"},
    {"HELLO\r\n", "", "errorUnknown Lighting command: hello"},
    {"re", "", "errorUnknown Lighting command: re"},
};

// Channel 3 is marked raw once for the whole table because no row changes it.
TEST_F(RemoteCommandsTest, CommandTable) {
  host.rawChannels = {3};
  for (const auto& c : kCommandTable) {
    SCOPED_TRACE(c.message);
    host.calls.clear();
    // Reset for every row so that "read 7" answers "read40" whatever earlier rows did to the
    // entries.
    host.edits = {{7, "40"}};
    replies.sent.clear();
    commands.ProcessMsg(QString::fromLatin1(c.message));
    EXPECT_EQ(host.calls.join("; "), QString(c.calls));
    EXPECT_EQ(replies.sent.join("; "), QString(c.replies));
  }
}

// A percentage becomes a DMX level without rounding: 50 gives 50 * 2.55 = 127.5. Raw channel 3
// stores 200 as given. Each accepted set sends DMX once, so two sets give a count of 2.
TEST_F(RemoteCommandsTest, SetStoresTheFadeLevelAndMarksRemoteEdits) {
  host.rawChannels = {3};
  EXPECT_FALSE(host.remoteEdited);
  commands.ProcessMsg("set 12@50");
  commands.ProcessMsg("set 3@200");
  EXPECT_TRUE(host.remoteEdited);
  EXPECT_FLOAT_EQ(host.currentLevels[12], float(50 * 2.55));  // unrounded DMX level
  EXPECT_FLOAT_EQ(host.currentLevels[3], 200.0f);             // a raw channel keeps the DMX value
  EXPECT_EQ(host.sendDmxCount, 2);
}

// Channel 99 is out of range and 150 is over 100 percent; both are refused before any edit, level,
// DMX send or remote-edit flag is touched.
TEST_F(RemoteCommandsTest, RefusedSetTouchesNothing) {
  commands.ProcessMsg("set 99@50");
  commands.ProcessMsg("set 12@150");
  EXPECT_TRUE(host.edits.empty());
  EXPECT_TRUE(host.currentLevels.empty());
  EXPECT_EQ(host.sendDmxCount, 0);
  EXPECT_FALSE(host.remoteEdited);
}

// Channel 9 has no entry, so read first stores level 0 there, then answers "read0" both to the
// remote and to the web reply, and logs the send.
TEST_F(RemoteCommandsTest, ReadFillsAnEmptyEntryAndGoesToTheWebRemote) {
  commands.ProcessMsg("read 9");
  EXPECT_EQ(host.calls, QStringList{"setChannelLevel 9 0"});
  EXPECT_EQ(replies.web, QStringList{"read0"});
  EXPECT_EQ(replies.sent, QStringList{"read0"});
  EXPECT_TRUE(host.toolLines.contains("Send: read0"));
}

TEST_F(RemoteCommandsTest, ReadAnswersWhatTheEntryShows) {
  // The entry's text is the answer, whatever it shows: a level set by "set", or one a selected cue
  // put there.
  commands.ProcessMsg("set 12@55");
  host.edits[7] = "70";
  commands.ProcessMsg("read 12");
  commands.ProcessMsg("read 7");
  EXPECT_EQ(replies.sent, (QStringList{"read55", "read70"}));
  EXPECT_EQ(replies.web, (QStringList{"read55", "read70"}));
}

// The connected-client check gates only the reply to the remote; the web reply is posted either
// way.
TEST_F(RemoteCommandsTest, ReadWithoutRemoteClientSendsNothingButKeepsTheWebReply) {
  replies.client = false;
  host.edits[7] = "40";
  commands.ProcessMsg("read 7");
  EXPECT_TRUE(replies.sent.isEmpty());
  EXPECT_EQ(replies.web, QStringList{"read40"});
}

// The fake throws when GoBack is called; ProcessMsg turns that into the syntax-error reply rather
// than letting it escape.
TEST_F(RemoteCommandsTest, EngineFailureAnswersSyntaxError) {
  host.throwOn = "GoBack";
  commands.ProcessMsg("back");
  EXPECT_EQ(replies.sent, QStringList{"errorProblem with Cue syntax."});
}

// The message is 3005 characters long; the reply and both log lines carry only its first 80,
// "hello" followed by 75 'z'.
TEST_F(RemoteCommandsTest, RepliesAndLogLinesQuoteOnlyTheFirst80Characters) {
  const QString longer = "hello" + QString(3000, 'z');
  commands.ProcessMsg(longer);
  const QString first80 = longer.left(80);
  EXPECT_EQ(replies.sent, QStringList{"errorUnknown Lighting command: " + first80});
  EXPECT_EQ(host.toolLines, (QStringList{"In: " + first80, "Unknown command: " + first80}));
}

// At level 0 the "In:" trace is skipped; at level 1 the input is traced as it arrived, with case
// unchanged ("Stop", not "stop").
TEST_F(RemoteCommandsTest, TracesFollowTheLogLevel) {
  host.logLevel = 0;
  commands.ProcessMsg("stop");
  commands.ProcessMsg("hello");
  // Only the unknown-command line is written at every level.
  EXPECT_EQ(host.toolLines, QStringList{"Unknown command: hello"});
  host.logLevel = 1;
  host.toolLines.clear();
  commands.ProcessMsg("Stop");
  EXPECT_EQ(host.toolLines, QStringList{"In: Stop"});
}

// Follow-spot input on virtual time, with the later pieces queued as the dispatcher would take them.
class FollowSpotPiecesTest : public ::testing::Test {
 protected:
  FakeRemoteHost host;
  TestClock clock;
  RecordingReplies replies;
  RemoteCommands commands{host, clock, replies};
  std::vector<std::function<void()>> queued;
  int doneCount = 0;

  // The queue hook stores each step instead of running it, so a test decides when pieces run;
  // piecesDone counts each time the pending pieces are finished.
  void SetUp() override {
    commands.setQueue([this](std::function<void()> step) { queued.push_back(std::move(step)); });
    commands.setPiecesDone([this] { ++doneCount; });
  }
  // Runs the steps queued so far, in order.
  void runQueued() {
    // The list is moved out before running, so any step queued while these run lands in the fresh
    // list and waits for the next call.
    auto steps = std::move(queued);
    // A moved-from vector is valid but its contents are unspecified; clear makes it certainly
    // empty.
    queued.clear();
    for (auto& step : steps) step();
  }
  // Moves the clock on and runs what fell due, until nothing more is due.
  void runAll() {
    // Each round advances one piece spacing and runs what became due. The 100000 bound ends the
    // loop if piecesDue never turns false.
    for (int i = 0; i < 100000 && commands.piecesDue(); ++i) {
      clock.advance(RemoteCommands::kPieceSpacingMs);
      runQueued();
    }
  }
  // A one-character string made of the record separator.
  static QString rs() { return QString(QChar(kRecordSeparator)); }
};

// Timeline: the first piece runs inside ParseMsg. Nothing is queued at 49 ms and one step is
// queued at 50 ms. The read inserted ahead of it gives "setChannelLevel 1 0" before "SendCue".
// Another 50 ms later the empty remainder runs.
TEST_F(FollowSpotPiecesTest, EachPieceIsAQueuedCommandFiftyMillisecondsAfterTheLast) {
  commands.ParseMsg("goto 2" + rs() + "play" + rs());
  // The first piece runs at once; nothing waits inside the command.
  EXPECT_EQ(host.calls.join("; "), "chooseCue 2 0");
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_TRUE(commands.piecesDue());

  clock.advance(49);
  EXPECT_TRUE(queued.empty());
  clock.advance(1);
  ASSERT_EQ(queued.size(), 1u);
  // Another connection's command queued meanwhile runs before the piece it was queued ahead of.
  host.calls.clear();
  queued.insert(queued.begin(), [this] { commands.ProcessMsg("read 1"); });
  runQueued();
  EXPECT_EQ(host.calls.join("; "), "setChannelLevel 1 0; SendCue");

  // After the last separator: another pause, then the empty remainder, which gets the
  // unknown-command reply.
  clock.advance(50);
  ASSERT_EQ(queued.size(), 1u);
  runQueued();
  EXPECT_FALSE(commands.piecesDue());
  EXPECT_EQ(doneCount, 1);
  EXPECT_EQ(replies.sent, (QStringList{"read0", "errorUnknown Lighting command: "}));
}

// The empty piece before the separator runs nothing at once; "stop" is queued 50 ms later like any
// following piece.
TEST_F(FollowSpotPiecesTest, APieceAfterALeadingSeparatorWaitsItsPause) {
  commands.ParseMsg(rs() + "stop");
  EXPECT_TRUE(host.calls.isEmpty());
  clock.advance(50);
  runQueued();
  EXPECT_EQ(host.calls, QStringList{"btnstoploopClick"});
  EXPECT_FALSE(commands.piecesDue());
}

// The message has 4000 "stop" pieces plus "end", and only 64 run, so the clock ends at 64 * 50 ms.
// The one cut notice stays within 200 characters.
TEST_F(FollowSpotPiecesTest, OneMessageGivesAtMostItsBoundOfPieces) {
  QString message;
  for (int i = 0; i < 4000; ++i) message += "stop" + rs();
  message += "end";
  host.logLevel = 0;
  commands.ParseMsg(message);
  runAll();
  EXPECT_EQ(host.calls.count("btnstoploopClick"), RemoteCommands::kMaxPiecesPerMessage);
  EXPECT_EQ(host.calls.count("keyend"), 0) << "the rest of the message is dropped";
  ASSERT_EQ(host.toolLines.size(), 1);
  EXPECT_TRUE(host.toolLines[0].startsWith("Follow-spot message cut after 64 commands: "));
  EXPECT_LE(host.toolLines[0].size(), 200);
  EXPECT_EQ(clock.now, RemoteCommands::kMaxPiecesPerMessage * RemoteCommands::kPieceSpacingMs);
  // The sender is told how many commands were left out: 3936 "stop" and the "end".
  EXPECT_EQ(replies.sent, QStringList{"errorToo many commands: 3937 not run"});
}

// Each message starts with exactly the bound of "stop" pieces; the tail decides what counts as
// left out.
TEST_F(FollowSpotPiecesTest, AMessageCutAfterItsBoundCountsOnlyTheCommandsLeftOut) {
  const struct {
    const char* tail;  // after the bound's pieces
    QStringList replies;
  } cases[] = {
      {"", {}},          // nothing left out
      {"\x1e\x1e", {}},  // empty pieces are no commands
      {"end", {}},       // the remainder after the last separator runs
      {"end\x1e", {"errorToo many commands: 1 not run"}},
      {"end\x1e\x1e"
       "end\x1e",
       {"errorToo many commands: 2 not run"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    QString message;
    for (int i = 0; i < RemoteCommands::kMaxPiecesPerMessage; ++i) message += "stop" + rs();
    message += QString::fromLatin1(c.tail);
    replies.sent.clear();
    commands.ParseMsg(message);
    runAll();
    // Only the cut reply is checked; the other replies are not checked here.
    QStringList errors = replies.sent.filter("errorToo many");
    EXPECT_EQ(errors, c.replies);
  }
}

// The second message does not run at once; it waits behind the first message's pending piece. The
// done hook fires once, after both have run.
TEST_F(FollowSpotPiecesTest, AMessageArrivingWhilePiecesAreDueRunsAfterThem) {
  commands.ParseMsg("goto 1" + rs() + "goto 2");
  commands.ParseMsg("goto 3");
  EXPECT_EQ(host.calls.join("; "), "chooseCue 1 0");
  runAll();
  EXPECT_EQ(host.calls.join("; "), "chooseCue 1 0; chooseCue 2 0; chooseCue 3 0");
  EXPECT_EQ(doneCount, 1);
  // A message without separators runs whole at once.
  host.calls.clear();
  commands.ParseMsg("end");
  EXPECT_EQ(host.calls, QStringList{"keyend"});
  EXPECT_FALSE(commands.piecesDue());
  EXPECT_EQ(doneCount, 2);
}

TEST(RemoteCommandParsing, CueNumberKeys) {
  const struct {
    const char* text;
    std::optional<int> key;
  } cases[] = {
      {"3", 300},
      {"12.5", 1250},
      {"3.333", 333},
      {"0.125", 12},  // 12.5 ties to even
      {"0.135", 14},
      {".5", 50},
      {"-1", -100},
      {"1e1", 1000},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12,5", std::nullopt},
      {"1e", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e300", std::nullopt},
      {"3 ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cueNumberKey(c.text), c.key);
  }
}

// Leading blanks and a sign are accepted, but a trailing blank, a bare sign or a value beyond int
// range is refused.
TEST(RemoteCommandParsing, Integers) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"12", 12},          {"  12", 12},          {"+7", 7},
      {"-3", -3},          {"12 ", std::nullopt}, {"", std::nullopt},
      {" ", std::nullopt}, {"1x", std::nullopt},  {"99999999999", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseCommandInteger(c.text), c.value);
  }
}

// Only ASCII letters are lowered, so "Ä" stays while "B" becomes "b". Blanks and control
// characters are cut from both ends.
TEST(RemoteCommandParsing, CaseFoldingAndTrimming) {
  EXPECT_EQ(foldCommandCase(QString::fromUtf8("GoTo ÄB")), QString::fromUtf8("goto Äb"));
  EXPECT_EQ(trimControls(QString(" \t\x01 12.5\r\n")), "12.5");
}

}  // namespace
