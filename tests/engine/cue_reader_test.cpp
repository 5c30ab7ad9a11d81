/*
 * Checks that reading a cue file fills the cue tables, the text columns and the playback rows, and
 * that it calls the main-window host in a fixed order, using record files written by the test
 * helpers into a temporary folder. The fixture holds one file, one set of tables, rows and
 * settings, and one host, and every read in a test shares them, so a second read sees what the
 * first left. Several tests rely on this to check how playback rows carry over when the same file
 * is read again. A recording host logs each callback and samples the table flags at that moment.
 * The submaster-file reader and its file-name rule are checked on their own, without the fixture.
 */
#include "console/engine/cue_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/engine/cue_test_util.h"
#include "tests/support/dialog_recorder.h"

namespace {

using namespace cue_test;

// Records what the reader asks of the main window, and the state it sees at that moment.
class RecordingHost : public CueReadHost {
 public:
  // Holds a reference to the tables the reader fills, so each callback sees their state at the
  // moment the reader calls it; the tables must outlive the host.
  explicit RecordingHost(const CueTables& t) : t_(t) {}
  void processMessages() override { calls << "messages"; }
  void cueListLoaded() override {
    calls << "list";
    // Starts true and is and-ed on each list callback, so one call made while LoadingCues is false
    // leaves it false for the rest of the test; no other callback samples it.
    loadingDuringCalls = loadingDuringCalls && t_.LoadingCues;
  }
  void followSpotCueRead(int row) override { calls << "prompter " + QString::number(row); }
  void cuesLoaded() override {
    calls << "loaded";
    // Sampled when the reader reports the cues loaded; the first test expects CuesLoaded to be set
    // by then, not only after the read returns.
    cuesLoadedSeen = t_.CuesLoaded;
  }
  void submastersRead(const SubmasterFileSetup& s) override {
    calls << "subs";
    // Keeps the last submaster setup, so the empty-file test can check the strips read from the
    // .subs file beside the cue file.
    setup = s;
  }
  void readingFinished() override { calls << "finished"; }

  // Callback names in call order; prompter entries carry the row, e.g. "prompter 2" for a
  // follow-spot cue in row 2.
  QStringList calls;
  SubmasterFileSetup setup;
  bool loadingDuringCalls = true;
  bool cuesLoadedSeen = false;

 private:
  const CueTables& t_;
};

class CueReaderTest : public ::testing::Test {
 protected:
  // Every read goes through the same file, tables, rows, settings and host and passes no row map,
  // so reading the same path again matches playback rows by cue number, as the re-read tests show.
  CueReadStatus read(const QString& path) {
    return readCueFile(path, file, tables, rows, settings, host, testOperator());
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  // The reader changes the working directory to the cue file's folder, as the first test checks.
  CurrentDirGuard cwd;
  QTemporaryDir dir;
  CueFile file;
  CueTables tables;
  CuePlaybackRows rows;
  CueReadSettings settings;
  // Declared after tables because members are built in declaration order and the host binds a
  // reference to them.
  RecordingHost host{tables};
  // As used here, it collects shown dialogs and replies with the result set by answer(), so tests
  // can check titles and texts without a window.
  DialogRecorder dialogs;
};

TEST_F(CueReaderTest, FillsTablesRowsAndTextsFromTheRecords) {
  CueRecord a = cue(100, "House to half", 30, 30);
  a.upDelay = 5;
  a.textColour = 0x0000FF;
  a.channelCountField = 2560;
  a.lock = 1;
  a.levels[0] = char(255);
  CueRecord b = cue(250, "Split", 30, 55);
  b.timingMode = 1;
  b.downDelay = 15;
  b.startMode = 1;
  CueRecord c = cue(300, "OSC", 25, 25);
  c.cueKind = kCueOscCommand;
  c.setMessageTextString("/cue/7/go");
  c.setHostString("127.0.0.1");
  c.port = 9000;
  c.advanceDelay = 20;
  c.timeCode = 93829;
  c.loopTarget = 100;
  c.loopCount = 3;
  c.loopFileKey = 2;
  c.advanceAfter = 1;
  writeCueFile(path("show.lcue"), {a, b, c});

  ASSERT_EQ(read(path("show.lcue")), CueReadStatus::Loaded);
  EXPECT_TRUE(dialogs.shown.empty());
  // Three records give a count of 3; the tables are 1-based, so each column holds a row 0 slot
  // plus three rows, hence a size of 4 below.
  EXPECT_EQ(tables.CueCount, 3);
  EXPECT_EQ(tables.CueFileRecords, 3);
  EXPECT_TRUE(tables.CuesLoaded);
  EXPECT_FALSE(tables.LoadingCues);
  EXPECT_FALSE(tables.CueOrderProblem);
  EXPECT_EQ(tables.ChannelCountField, 2560);
  EXPECT_EQ(tables.ShowLock, 1);
  for (const auto& column : tables.CueTable) ASSERT_EQ(column.size(), 4u);

  const auto& T = tables.CueTable;
  EXPECT_EQ(T[CueColumn::Number][1], 100);
  EXPECT_EQ(T[CueColumn::RowColour][1], 0x0000FF);
  // Times are in tenths of a second. With the default settings, fade up 30 becomes 60 ticks and up
  // delay 5 becomes 10; cue 250's fade down 55 becomes 110 and its down delay 15 becomes 30.
  EXPECT_EQ(T[CueColumn::FadeUpTicks][1], 60);
  EXPECT_EQ(T[CueColumn::UpDelayTicks][1], 10);
  EXPECT_EQ(T[CueColumn::FadeDownTicks][2], 110);
  EXPECT_EQ(T[CueColumn::DownDelayTicks][2], 30);
  EXPECT_EQ(T[CueColumn::StartMode][2], 1);
  EXPECT_EQ(T[CueColumn::TimingMode][2], 1);
  EXPECT_EQ(T[CueColumn::AdvanceAfter][3], 1);
  EXPECT_EQ(T[CueColumn::LoopTarget][3], 100);
  EXPECT_EQ(T[CueColumn::LoopCount][3], 3);
  EXPECT_EQ(T[CueColumn::LoopFileKey][3], 2);
  EXPECT_EQ(T[CueColumn::CueKind][3], kCueOscCommand);
  EXPECT_EQ(T[CueColumn::Unused][3], 0);
  EXPECT_EQ(T[CueColumn::Port][3], 9000);
  EXPECT_EQ(T[CueColumn::AdvanceDelay][3], 20);
  EXPECT_EQ(T[CueColumn::TimeCode][3], 93829);

  EXPECT_EQ(tables.description(1), "House to half");
  EXPECT_EQ(tables.CueTexts[CueTextColumn::Levels][1].size(), 1024);
  EXPECT_EQ(uint8_t(tables.CueTexts[CueTextColumn::Levels][1][0]), 255);
  EXPECT_EQ(tables.messageText(3), "/cue/7/go");
  EXPECT_EQ(tables.host(3), "127.0.0.1");

  // Cue numbers are held in hundredths and times in tenths: 250 shows as "2.5", the split times of
  // up 30 and down 55 show as "3:5.5", and cue 100's even fade of 30 shows as "3".
  EXPECT_EQ(tables.numberText(2), "2.5");
  EXPECT_EQ(tables.description(2), "Split");
  EXPECT_EQ(tables.timeText(2), "3:5.5");
  // Cue b has start mode 1 and gets the follow icon; cue c has advanceAfter set and gets the
  // advance-after icon.
  EXPECT_EQ(tables.icon(2), kCueIconFollow);
  EXPECT_EQ(tables.numberText(1), "1");
  EXPECT_EQ(tables.timeText(1), "3");
  EXPECT_EQ(tables.CueTable[CueColumn::RowColour][1], 0x0000FF);
  EXPECT_EQ(tables.icon(3), kCueIconAdvanceAfter);

  // The order the reader keeps: pump messages, announce the list, make one prompter call per
  // follow-spot row, then report loaded, the submasters and finished.
  EXPECT_EQ(host.calls, QStringList({"messages", "list", "loaded", "subs", "finished"}));
  EXPECT_TRUE(host.loadingDuringCalls);
  EXPECT_TRUE(host.cuesLoadedSeen);
  // After a successful read, the working directory stays at the cue file's folder and the file
  // stays open.
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
  EXPECT_TRUE(file.isOpen());
}

TEST_F(CueReaderTest, TicksFollowTheStepsPerSecond) {
  writeCueFile(path("show.lcue"), {cue(100, "a", 25, 25)});
  settings.StepsPerSecond = 20;
  // 25 tenths is 2.5 s. At 20 steps per second that is 50 ticks; at 25 steps, 2500 / 40 = 62.5,
  // kept as 62.
  read(path("show.lcue"));
  EXPECT_EQ(tables.CueTable[CueColumn::FadeUpTicks][1], 50);
  settings.StepsPerSecond = 25;  // Interval 40
  read(path("show.lcue"));
  EXPECT_EQ(tables.CueTable[CueColumn::FadeUpTicks][1], 62);
}

TEST_F(CueReaderTest, DuplicateNumberIsAnOrderProblem) {
  writeCueFile(path("show.lcue"), {cue(100, "One"), cue(250, "Two"), cue(250, "Third")});
  // The second 250 is not above the number before it, so row 3 is recorded as the order problem,
  // and the text carries the later cue's description.
  read(path("show.lcue"));
  EXPECT_EQ(tables.CueCount, 3);
  EXPECT_TRUE(tables.CueOrderProblem);
  EXPECT_EQ(tables.CueOrderNumber, 2);
  EXPECT_EQ(tables.CueOrderText, "Duplicate- 2 Third");
  EXPECT_EQ(tables.CueOrderRow, 3);
}

TEST_F(CueReaderTest, OrderCheckCases) {
  struct Case {
    std::vector<int> numbers;
    bool problem;
    int row;
    const char* text;
  };
  const Case cases[] = {
      {{0, 100}, true, 1, "Duplicate- 0 c1"},  // 0 equals the 0 before the first
      {{100, 200, 150, 300}, true, 3, "c3"},
      {{100, 200, 300}, false, 0, ""},
      {{500, 400, 300}, true, 3, "c3"},  // the last one is remembered
      {{-100}, true, 1, "c1"},
  };
  // The order check compares each number with the one before, starting from 0 ahead of row 1. A
  // first number of 0 equals that start and -100 is below it, so both flag row 1. In 500, 400, 300
  // the later row 3 replaces row 2.
  for (const auto& c : cases) {
    std::vector<CueRecord> records;
    for (size_t i = 0; i < c.numbers.size(); ++i)
      records.push_back(cue(c.numbers[i], "c" + QString::number(i + 1)));
    writeCueFile(path("show.lcue"), records);
    // Cleared before each read, so a clean list's expected row 0 and empty text do not depend on
    // the case before.
    tables.CueOrderRow = 0;
    tables.CueOrderText.clear();
    read(path("show.lcue"));
    EXPECT_EQ(tables.CueOrderProblem, c.problem) << c.numbers.size();
    EXPECT_EQ(tables.CueOrderRow, c.row);
    EXPECT_EQ(tables.CueOrderText, c.text);
  }
}

TEST_F(CueReaderTest, FollowSpotCuesAskForThePrompter) {
  CueRecord fs = cue(200, "Spot");
  fs.cueKind = kCueFollowspotAlert;
  // The same follow-spot record sits in rows 2 and 4, giving one prompter call for each, after the
  // list and before loaded.
  writeCueFile(path("show.lcue"), {cue(100, "a"), fs, cue(300, "c"), fs});
  read(path("show.lcue"));
  EXPECT_EQ(host.calls,
            QStringList({"messages", "list", "prompter 2", "prompter 4", "loaded", "subs", "finished"}));
}

TEST_F(CueReaderTest, KeepsPlaybackRowsWithinTheRowsRead) {
  writeCueFile(path("show.lcue"), {cue(100, "a"), cue(200, "b")});
  // Rows are CurrentCue, RunningCue, LastSelectedRow. With two rows read, current 5 comes out as
  // 2, running 4 as 0 and last selected 3 as 1.
  rows = {5, 4, 3};
  read(path("show.lcue"));
  EXPECT_EQ(rows.CurrentCue(), 2);
  EXPECT_EQ(rows.RunningCue(), 0);
  EXPECT_EQ(rows.LastSelectedRow(), 1);
  // Reading the same file again keeps rows that already fit: current 1 and running 2 are
  // unchanged.
  rows = {1, 2, 2};
  read(path("show.lcue"));
  EXPECT_EQ(rows.CurrentCue(), 1);
  EXPECT_EQ(rows.RunningCue(), 2);
}

// The file as the cue list's editing leaves it, read again: each playback row names the cue it
// named before (by its cue number, the nearest of several of one number), whatever moved.
TEST_F(CueReaderTest, ReadingTheSameFileAgainFindsEachRowByItsCue) {
  auto cues = [](std::initializer_list<int> numbers) {
    std::vector<CueRecord> all;
    for (int n : numbers) all.push_back(cue(n, "cue " + QString::number(n)));
    return all;
  };
  struct Case {
    const char* what;
    std::vector<CueRecord> after;
    CuePlaybackRows rows;      // CurrentCue, RunningCue, LastSelectedRow in 100..500
    CuePlaybackRows expected;  // in `after`
  } cases[] = {
      {"levels changed in place", cues({100, 200, 300, 400, 500}), {5, 3, 5}, {5, 3, 5}},
      {"two inserted before them", cues({100, 150, 160, 200, 300, 400, 500}), {5, 3, 4}, {7, 5, 6}},
      {"inserted after them", cues({100, 200, 300, 400, 450, 500}), {2, 3, 4}, {2, 3, 4}},
      {"one deleted before them", cues({200, 300, 400, 500}), {5, 3, 4}, {4, 2, 3}},
      // The cue selected before is gone: no other cue takes its place. The selection and the cue
      // that ran keep their rows, as the delete leaves them.
      {"their own cue deleted", cues({100, 200, 400, 500}), {3, 3, 3}, {3, 3, 0}},
      {"the last cues deleted", cues({100, 200}), {5, 4, 4}, {2, 0, 0}},
      {"swapped with a neighbour", cues({100, 200, 400, 300, 500}), {3, 4, 3}, {4, 3, 4}},
      {"a range pasted with its numbers", cues({100, 200, 300, 400, 200, 300, 500}), {5, 3, 2}, {7, 3, 2}},
      {"the same number again further on", cues({100, 150, 200, 300, 400, 500, 200}), {2, 0, 2}, {3, 0, 3}},
      // Of two cues of one number the nearer to the row it held, not the first.
      {"the same number again above", cues({400, 100, 200, 300, 400, 500}), {4, 4, 4}, {5, 5, 5}},
  };
  // Each case first reads the five-cue file so the reader knows the earlier numbers, then sets the
  // rows, rewrites the file and reads it again. With 100 deleted, rows {5, 3, 4} named 500, 300
  // and 400, which now sit in rows 4, 2 and 3. With 400 also placed first, row 4's cue is found at
  // row 5, the nearer copy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeCueFile(path("show.lcue"), cues({100, 200, 300, 400, 500}));
    read(path("show.lcue"));
    rows = c.rows;
    writeCueFile(path("show.lcue"), c.after);
    ASSERT_EQ(read(path("show.lcue")), CueReadStatus::Loaded);
    EXPECT_EQ(rows.CurrentCue(), c.expected.CurrentCue());
    EXPECT_EQ(rows.RunningCue(), c.expected.RunningCue());
    EXPECT_EQ(rows.LastSelectedRow(), c.expected.LastSelectedRow());
  }
}

TEST_F(CueReaderTest, RenumberedCuesKeepTheirRows) {
  writeCueFile(path("show.lcue"), {cue(100, "a"), cue(150, "b"), cue(200, "c"), cue(300, "d")});
  read(path("show.lcue"));
  rows = {3, 2, 3};
  writeCueFile(path("show.lcue"), {cue(100, "a"), cue(200, "b"), cue(300, "c"), cue(400, "d")});
  // CueRowMap::same() keeps rows by position instead of by number, so row 3 stays row 3 although
  // its cue is now numbered 300.
  ASSERT_EQ(
      readCueFile(path("show.lcue"), file, tables, rows, settings, host, testOperator(), CueRowMap::same()),
      CueReadStatus::Loaded);
  EXPECT_EQ(rows.CurrentCue(), 3) << "not row 2, which now holds the number 200";
  EXPECT_EQ(rows.RunningCue(), 2);
  EXPECT_EQ(rows.LastSelectedRow(), 3);
}

TEST_F(CueReaderTest, AnotherShowStartsFromItsFirstRow) {
  writeCueFile(path("one.lcue"), {cue(100, "a"), cue(200, "b"), cue(300, "c")});
  writeCueFile(path("two.lcue"), {cue(300, "x"), cue(400, "y")});
  read(path("one.lcue"));
  rows = {3, 3, 3};
  // A different path counts as another show: the rows are reset rather than matched, giving last
  // selected 1, current 2 and running 0.
  read(path("two.lcue"));
  EXPECT_EQ(rows.LastSelectedRow(), 1) << "nothing of the other show is looked for by number";
  EXPECT_EQ(rows.CurrentCue(), 2);
  EXPECT_EQ(rows.RunningCue(), 0);
}

TEST_F(CueReaderTest, EmptyFileClearsEverythingOfThePreviousShow) {
  writeCueFile(path("show.lcue"), {cue(100, "a"), cue(200, "b")});
  read(path("show.lcue"));
  // The .subs name follows the cue file's name, so this is the file the empty cue file's read
  // picks up.
  writeText(path("empty.subs"), "[Submasters]\r\nsubtitle0=Front\r\n");
  writeBytes(path("empty.lcue"), QByteArray());
  rows = {2, 1, 2};
  host.calls.clear();

  // An empty file resets every table to its lone row 0 slot and all three playback rows to 0; the
  // calls skip "loaded" because no cues were read.
  ASSERT_EQ(read(path("empty.lcue")), CueReadStatus::Empty);
  EXPECT_FALSE(tables.CuesLoaded);
  EXPECT_EQ(tables.CueCount, 0);
  EXPECT_EQ(tables.CueFileRecords, 0);
  for (const auto& column : tables.CueTable) EXPECT_EQ(column.size(), 1u);
  for (const auto& column : tables.CueTexts) EXPECT_EQ(column.size(), 1u);
  EXPECT_EQ(tables.FadeTenths.size(), 1u);
  EXPECT_EQ(rows.CurrentCue(), 0);
  EXPECT_EQ(rows.RunningCue(), 0);
  EXPECT_EQ(rows.LastSelectedRow(), 0);
  // The submaster file is still read; no activation for an empty show.
  EXPECT_EQ(host.calls, QStringList({"messages", "list", "subs", "finished"}));
  EXPECT_TRUE(host.setup.exists);
  EXPECT_EQ(host.setup.strips[0].title, "Front");
}

TEST_F(CueReaderTest, MissingFileShowsTheMessageAndKeepsTheTables) {
  writeCueFile(path("show.lcue"), {cue(100, "a")});
  read(path("show.lcue"));
  host.calls.clear();
  // Queues the OK answer for the warning that the missing file raises.
  dialogs.answer(DialogResult::Ok);

  // A missing file leaves the previous show's tables as they were and makes no host calls.
  EXPECT_EQ(read(path("gone.lcue")), CueReadStatus::Missing);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Loading Cue File error");
  EXPECT_EQ(dialogs.shown[0].text,
            "Could not find the Cue file. Please use the menu option to locate your file.");
  EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Warning);
  EXPECT_EQ(dialogs.shown[0].buttons, DialogButtons::Ok);
  EXPECT_EQ(tables.CueCount, 1);
  EXPECT_TRUE(tables.CuesLoaded);
  EXPECT_FALSE(tables.LoadingCues);
  EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(CueReaderTest, ATrailingPartialRecordIsNotRead) {
  // The 100 extra bytes are less than one record and are ignored, leaving two cues.
  writeBytes(path("show.lcue"), bytesOf({cue(100, "a"), cue(200, "b")}) + QByteArray(100, 'x'));
  read(path("show.lcue"));
  EXPECT_EQ(tables.CueCount, 2);
}

TEST(CueSubmasterFileTest, ReadsStripsAndMemberships) {
  QTemporaryDir dir;
  const QString subs = dir.filePath("show.subs");
  writeText(subs,
            "[Submasters]\r\nsubtitle0=Front\r\nsubcue0=front wash\r\nadditive0=1\r\n"
            "subtitle1=Back\r\nadditive1=0\r\nsubtitle2=Chase\r\nSubfile2=/shows/chase.lcue\r\n"
            "[SubMasterLevels]\r\nSublevels0=0,255,128,\r\nsublevels1=255,255,255,\r\nsublevels2=0\r\n"
            "sublevels3=9,x,12\r\n");
  // The 4 is the channel count, giving member rows 0 to 4; the 10 is the warm-up level a level
  // must exceed. Sublevels0 and Subfile2 are read despite their capitals. Strip 0 gives channels 1
  // to 3 the levels 0, 255 and 128, so channels 2 and 3 are members; strip 3 makes only channel 3
  // a member, through its 12.
  const SubmasterFileSetup s = readSubmasterFileSetup(subs, 4, 10);
  EXPECT_TRUE(s.exists);
  EXPECT_EQ(s.strips[0].title, "Front");
  EXPECT_EQ(s.strips[0].hint, "front wash");
  EXPECT_TRUE(s.strips[0].additive);
  EXPECT_FALSE(s.strips[1].additive);
  EXPECT_TRUE(s.strips[2].hasLoopFile);
  EXPECT_TRUE(s.anyLoopFile);
  EXPECT_EQ(s.strips[4].title, "Unused");
  EXPECT_EQ(s.strips[0].levels, "0,255,128,");
  ASSERT_EQ(s.members.size(), 5u);
  auto member = [&](int ch, int k) { return s.members[ch][k]; };
  EXPECT_FALSE(member(1, 0));
  EXPECT_TRUE(member(2, 0));
  EXPECT_TRUE(member(3, 0));
  EXPECT_FALSE(member(4, 0));  // missing entry
  EXPECT_FALSE(member(1, 1));  // inhibitive strips have no members
  EXPECT_FALSE(member(1, 2));  // "0"
  EXPECT_FALSE(member(1, 3));  // 9 is not above the warm-up level 10
  EXPECT_FALSE(member(2, 3));  // not a number
  EXPECT_TRUE(member(3, 3));

  // Without a file, every strip is titled "Unused" and no loop file is reported; strip 7 exists
  // even with a channel count of 4.
  const SubmasterFileSetup none = readSubmasterFileSetup(dir.filePath("none.subs"), 4, 0);
  EXPECT_FALSE(none.exists);
  EXPECT_EQ(none.strips[7].title, "Unused");
  EXPECT_FALSE(none.anyLoopFile);
}

TEST(CueSubmasterFileTest, FileNameFollowsTheCueFileOrTheRepPlot) {
  // Only the last extension is replaced, so "my.show" keeps its inner dot; with the rep-plot flag
  // set, the name is rep_plot.subs in the given program folder instead.
  EXPECT_EQ(submasterFileNameFor("/shows/my.show.lcue", false, "/prog"), "/shows/my.show.subs");
  EXPECT_EQ(submasterFileNameFor("/shows/show.lcue", true, "/prog"), "/prog/rep_plot.subs");
}

}  // namespace
