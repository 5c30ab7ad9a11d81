// OSC text commands and the dispatch of received datagrams to them.

#include "console/remote/osc_input.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "tests/remote/osc_test_support.h"
#include "tests/support/dialog_recorder.h"

namespace {

// The calls that playing cue 3 produces on the fake: select row 3 without presets, then GO. Cue 3
// sits on row 3 because the fake's cue numbers are 100, 200, 300 and so on.
const QStringList kPlayCue3 = {"chooseCue 3 0", "btnPlayClick"};

// One row of the command table: the text given to ParseOSCmsg, the engine calls the fake must
// record in that order, and whether the error dialog must appear.
struct CommandCase {
  const char* command;
  QStringList calls;
  bool error;  // "OSC message error" shown
};

class OscCommandTable : public ::testing::TestWithParam<CommandCase> {};

// A command either turns into engine calls or opens exactly one information dialog quoting it. A
// case never expects both.
TEST_P(OscCommandTable, CarriesOutOrRejects) {
  const CommandCase& c = GetParam();
  FakeOscHost host;
  OscInput input(host, testOperator());
  DialogRecorder dialogs;
  // An answer is queued only for the cases that expect the error dialog.
  if (c.error) dialogs.answer(DialogResult::Ok);

  input.ParseOSCmsg(QString::fromUtf8(c.command));

  EXPECT_EQ(host.calls, c.calls);
  // ASSERT rather than EXPECT, so that shown[0] below is read only when a dialog was really
  // recorded.
  ASSERT_EQ(dialogs.shown.size(), c.error ? 1u : 0u);
  if (c.error) {
    EXPECT_EQ(dialogs.shown[0].title, "OSC message error");
    EXPECT_EQ(dialogs.shown[0].text,
              "OSC message \"" + QString::fromUtf8(c.command) + "\"\n\rcould not be recognized.");
    EXPECT_EQ(dialogs.shown[0].buttons, DialogButtons::Ok);
    EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Information);
  }
}

// Cues of the fake: 1, 2, 3, 3.5, 5, 12.5 on rows 1 to 6.
INSTANTIATE_TEST_SUITE_P(
    Commands, OscCommandTable,
    ::testing::Values(
        CommandCase{"play 3", kPlayCue3, false}, CommandCase{"PLAY 3", kPlayCue3, false},
        CommandCase{"Play 3.00", kPlayCue3, false},
        CommandCase{"play 2.999", kPlayCue3, false},  // 299.9 rounds to 300
        CommandCase{"play 12.5", {"chooseCue 6 0", "btnPlayClick"}, false},
        CommandCase{"play 99", {"btnPlayClick"}, false},  // no such cue: GO on the current one
        CommandCase{"goto 3.5", {"chooseCue 4 0"}, false}, CommandCase{"goto   5 ", {"chooseCue 5 0"}, false},
        CommandCase{"goto 99", {}, false}, CommandCase{"goto 1e2", {}, false},
        CommandCase{"black", {"btnBlackClick"}, false}, CommandCase{"blackout now", {"btnBlackClick"}, false},
        CommandCase{"enable", {"Readosc", "setEosenabled 1"}, false}, CommandCase{"end", {"keyend"}, false},
        CommandCase{"END", {"keyend"}, false}, CommandCase{"", {}, false},
        // Errors: no number, not a number, nothing that matches.
        CommandCase{"play", {}, true}, CommandCase{"play3", {}, true}, CommandCase{"play ", {}, true},
        CommandCase{"play x", {}, true}, CommandCase{"goto three", {}, true},
        CommandCase{"play inf", {}, true}, CommandCase{"play nan", {}, true},
        CommandCase{"goto 3.5.1", {}, true}, CommandCase{"hello", {}, true}, CommandCase{"5", {}, true},
        CommandCase{"stop", {}, true}, CommandCase{"pläy 3", {}, true}));

// Cue numbers are read with the point even under a German default locale. "goto 3.5" gives 350,
// which is row 4, and "goto 12,5" gives 1250, which is row 6.
TEST(OscCommands, CueNumbersTakeThePointWhateverTheLocale) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  FakeOscHost host;
  OscInput input(host, testOperator());
  input.ParseOSCmsg("goto 3.5");
  input.ParseOSCmsg("goto 12,5");  // the locale's own separator is understood as well
  // The saved locale is restored before the checks, so that a failing EXPECT cannot leave later
  // tests running under the German locale.
  QLocale::setDefault(saved);
  EXPECT_EQ(host.calls, (QStringList{"chooseCue 4 0", "chooseCue 6 0"}));
}

TEST(OscCommands, EngineFailureIsReportedAsUnrecognised) {
  FakeOscHost host;
  // The fake records the call first and then throws. "chooseCue 3 0" therefore appears in calls,
  // and the exception stops the command before its GO.
  host.throwOn = "chooseCue";
  OscInput input(host, testOperator());
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  input.ParseOSCmsg("play 3");
  EXPECT_EQ(host.calls, (QStringList{"chooseCue 3 0"}));  // no GO after the failure
  EXPECT_EQ(dialogs.count("OSC message error"), 1);
}

// The fake starts at log level 1, so "end" is logged as "OSC In: end". At level 0 the "black"
// command still runs but writes no line.
TEST(OscCommands, CommandsAreLoggedAboveLevelZero) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  input.ParseOSCmsg("end");
  host.logLevel = 0;
  input.ParseOSCmsg("black");
  EXPECT_EQ(host.logLines, QStringList{"OSC In: end"});
}

TEST(OscCommands, EnableAndDisableDriveTheBandsAndTheFlag) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  // Giving the fake the input's bands lets Readosc write readoscMinimums[1..4] into them, as a
  // band file would. Entry 0 is skipped.
  host.bands = &input.bands();
  input.bands().setBand(1, "|1|2|");
  input.bands().setBand(3, "|7|");
  host.readoscMinimums = {0, 40, 0, 60, 0};

  input.ParseOSCmsg("enable");
  EXPECT_TRUE(host.eosenabled);
  EXPECT_EQ(input.bands().S2LMinimum(1), 40);
  EXPECT_EQ(input.bands().S2LMinimum(3), 60);
  // Enable only loads the minimums: band 1 gets 40 and band 3 gets 60. The patched addresses keep
  // the fake's untouched value of -1.
  for (int a : {1, 2, 7}) EXPECT_EQ(host.output[a], -1) << "enable sets no level";

  input.ParseOSCmsg("disable");
  EXPECT_FALSE(host.eosenabled);
  for (int b = 1; b <= 4; ++b) EXPECT_EQ(input.bands().S2LMinimum(b), 0);
  for (int a : {1, 2, 7}) EXPECT_EQ(host.output[a], 0) << a;
  // Disable clears all four minimums and writes level 0 to every address of the filled bands.
  // sendDMX runs once for each filled band, which is 2 here.
  EXPECT_EQ(host.sendDmxCount, 2);  // bands 2 and 4 are empty and send nothing
}

// A command that arrives while another still runs (here: inside GO, which lets events run) waits
// until the running one is done.
TEST(OscCommands, ACommandArrivingDuringAnotherRunsAfterIt) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  const OscBytes black = oscString("/vqlight", "black");
  // onCall runs inside the recorded btnPlayClick, before it returns. The "black" datagram
  // therefore arrives while "play 99" is still running. The expected order shows it is queued, not
  // nested.
  host.onCall = [&](const QString& what) {
    if (what == "btnPlayClick") {
      input.handleDatagram(bytesOf(black));
      host.calls << "btnPlayClick returns";
    }
  };
  // Cue 99 does not exist, so "play 99" only presses GO on the current cue.
  input.handleDatagram(bytesOf(oscString("/vqlight", "play 99")));
  EXPECT_EQ(host.calls, (QStringList{"btnPlayClick", "btnPlayClick returns", "btnBlackClick"}));
}

// While the error dialog is open, input goes on; a second error is logged, not stacked.
TEST(OscCommands, OneErrorDialogAtATime) {
  FakeOscHost host;
  // Level 0 keeps the "OSC In:" echo lines out of logLines. The error line for "world" is still
  // written, so the check below sees it alone.
  host.logLevel = 0;
  OscInput input(host, testOperator());
  DialogRecorder dialogs;
  bool nested = false;
  // The handler feeds two more datagrams from inside the first dialog, once only, because the
  // nested flag guards it. "world" is an error and is only logged while the dialog is open. "end"
  // still runs.
  setDialogHandler([&](const MessageSpec& spec) {
    dialogs.shown.push_back(spec);
    if (!nested) {
      nested = true;
      input.handleDatagram(bytesOf(oscString("/vqlight", "world")));
      input.handleDatagram(bytesOf(oscString("/vqlight", "end")));
    }
    return DialogResult::Ok;
  });
  input.handleDatagram(bytesOf(oscString("/vqlight", "hello")));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "OSC message \"hello\"\n\rcould not be recognized.");
  EXPECT_EQ(host.calls, QStringList{"keyend"});
  EXPECT_EQ(host.logLines, QStringList{"OSC message error: OSC message \"world\" could not be recognized."});

  // Once it is closed, the next error shows again.
  input.handleDatagram(bytesOf(oscString("/vqlight", "again")));
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

// ---- Datagrams ----------------------------------------------------------------------------------

struct DatagramCase {
  // Used only by PrintTo below, so a failing case is reported by this name instead of by its
  // bytes.
  const char* name;
  OscBytes datagram;
  QStringList calls;
  // For an integer or float argument this is its printed value, such as "5" or "2.5". It is
  // "UNKNOWN_TYPETAG" when the type tag cannot be read.
  QString error;  // the command text in "OSC message error", empty when none
};

// gtest calls this overload to print a parameter, so each datagram shows up by its name in failure
// output.
void PrintTo(const DatagramCase& c, std::ostream* os) { *os << c.name; }

class OscDatagramTable : public ::testing::TestWithParam<DatagramCase> {};

TEST_P(OscDatagramTable, ReachesTheCommands) {
  const DatagramCase& c = GetParam();
  FakeOscHost host;
  OscInput input(host, testOperator());
  DialogRecorder dialogs;
  if (!c.error.isEmpty()) dialogs.answer(DialogResult::Ok);

  input.handleDatagram(bytesOf(c.datagram));

  EXPECT_EQ(host.calls, c.calls);
  ASSERT_EQ(dialogs.shown.size(), c.error.isEmpty() ? 0u : 1u);
  if (!c.error.isEmpty()) {
    EXPECT_EQ(dialogs.shown[0].text, "OSC message \"" + c.error + "\"\n\rcould not be recognized.");
  }
}

// Cuts two bytes from the padded string argument. The cases below expect such a datagram to
// produce no call and no dialog.
OscBytes truncated(OscBytes b) {
  b.resize(b.size() - 2);
  return b;
}

// Builds an address and a type-tag string with no argument data after them, to test tags that
// promise data that never comes.
OscBytes withTypeTag(const std::string& address, const std::string& tags) {
  OscBytes b = PackOscString(address);
  const OscBytes t = PackOscString(tags);
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

// A bundle is searched in order and only its first message whose address matches runs. In
// "bundle_first_match" that is "black", so the later "end" is ignored. Address patterns such as *
// and [a-z] match case-sensitively, and a message addressed to "/vqlights" does not match
// "/vqlight".
INSTANTIATE_TEST_SUITE_P(
    Datagrams, OscDatagramTable,
    ::testing::Values(
        DatagramCase{"string", oscString("/vqlight", "play 3"), kPlayCue3, ""},
        DatagramCase{"play_address", oscString("/vqlight/play", "goto 2"), {"chooseCue 2 0"}, ""},
        DatagramCase{"play_address_integer", oscInt("/vqlight/play", 3), {}, ""},  // empty text: nothing
        DatagramCase{"integer", oscInt("/vqlight", 5), {}, "5"},
        DatagramCase{"float", oscFloat("/vqlight", 2.5f), {}, "2.5"},
        DatagramCase{"no_argument", oscMessage("/vqlight"), {}, "UNKNOWN_TYPETAG"},
        DatagramCase{"wildcard", oscString("/vq*", "black"), {"btnBlackClick"}, ""},
        DatagramCase{"set_wildcard", oscString("/vqligh[a-z]", "end"), {"keyend"}, ""},
        DatagramCase{
            "bundle_first_match",
            oscBundle({oscString("/x", "end"), oscString("/vqlight", "black"), oscString("/vqlight", "end")}),
            {"btnBlackClick"},
            ""},
        DatagramCase{"nested_bundle", oscBundle({oscBundle({oscString("/vqlight", "end")})}), {"keyend"}, ""},
        DatagramCase{"other_address", oscString("/vqlights", "black"), {}, ""},
        DatagramCase{"case_matters", oscString("/VQLIGHT", "black"), {}, ""},
        DatagramCase{"truncated", truncated(oscString("/vqlight", "black")), {}, ""},
        DatagramCase{"tag_without_data", withTypeTag("/vqlight", ",T"), {}, "UNKNOWN_TYPETAG"},
        DatagramCase{"unknown_type_tag", withTypeTag("/vqlight", ",x"), {}, "UNKNOWN_TYPETAG"},
        DatagramCase{"blob_type_tag", withTypeTag("/vqlight", ",b"), {}, ""},
        DatagramCase{"empty", OscBytes{}, {}, ""}, DatagramCase{"garbage", OscBytes{'#', 1, 2, 3}, {}, ""}));

TEST(OscDatagrams, ArgumentTextIsKept) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  input.handleDatagram(bytesOf(oscString("/vqlight", "goto 2")));
  EXPECT_EQ(input.OSCArgument(), "goto 2");
  input.handleDatagram(bytesOf(oscString("/elsewhere", "x")));
  // A datagram for another address clears the kept text instead of leaving the previous command's
  // text.
  EXPECT_EQ(input.OSCArgument(), "");
}

TEST(OscDatagrams, TheCommandAddressIsASetting) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  // Once the address is set, "/vqlight" is no longer heard. The "/play" sub-address moves with the
  // setting, so "/stage/console/play" carries "black" through.
  input.setOSCAddress("/stage/console");
  input.handleDatagram(bytesOf(oscString("/vqlight", "black")));
  input.handleDatagram(bytesOf(oscString("/stage/console", "end")));
  input.handleDatagram(bytesOf(oscString("/stage/console/play", "black")));
  EXPECT_EQ(host.calls, (QStringList{"keyend", "btnBlackClick"}));
}

TEST(OscDatagrams, UnicodeCommandTextIsReportedAsReceived) {
  FakeOscHost host;
  OscInput input(host, testOperator());
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  // The argument is read as UTF-8, so the dialog quotes "Grüße" exactly as it was sent.
  input.handleDatagram(bytesOf(oscString("/vqlight", "Grüße")));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromUtf8("\"Grüße\"")));
}

}  // namespace
