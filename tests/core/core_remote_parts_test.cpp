// The remote side's parts are the core's: OSC commands take their turn with the remote commands
// whichever of the two is made first, and the parts that work through a window's host or handlers
// go with that window while the rest stay.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "console/core/console_core.h"
#include "console/remote/midi_control.h"
#include "console/remote/osc_input.h"
#include "console/remote/remote_dispatcher.h"
#include "tests/remote/osc_test_support.h"
#include "tests/remote/remote_test_support.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/test_clock.h"

namespace {

class SilentMidiHost : public MidiHost {
 public:
  int cueNumber(int) const override { return 0; }
  void selectRow(int) override {}
  void chooseCue(int, bool) override {}
  void btnPlayClick() override {}
  void btnBlackClick() override {}
  void toolLog(const QString&) override {}
  void writeLog(const QString&) override {}
};

struct CoreRemoteParts : ::testing::Test {
  ConsoleState S;
  TestClock clock;
  DialogRecorder dialogs;
  FakeOscHost oscHost;
  FakeRemoteHost remoteHost;
  SilentMidiHost midiHost;
};

}  // namespace

TEST_F(CoreRemoteParts, OscCommandsWaitTheirTurnWhicheverIsMadeFirst) {
  for (const bool oscFirst : {true, false}) {
    SCOPED_TRACE(oscFirst ? "OSC made before the remote commands" : "OSC made after them");
    FakeOscHost host;
    ConsoleCore core{S, clock};
    if (oscFirst) core.createOsc(host);
    core.createRemote(remoteHost, RemoteSettings{});
    if (!oscFirst) core.createOsc(host);

    core.osc()->ParseOSCmsg("goto 3");
    EXPECT_TRUE(host.calls.isEmpty()) << "run inside the datagram's handling";
    EXPECT_EQ(core.dispatcher()->waiting(), 1);
    for (int i = 0; i < 100 && core.dispatcher()->waiting() > 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(host.calls, QStringList{"chooseCue 3 0"});
  }
}

TEST_F(CoreRemoteParts, PartsOverAWindowGoWithItAndTheRestStay) {
  ConsoleCore core{S, clock};
  core.createRemote(remoteHost, RemoteSettings{});
  core.createOsc(oscHost);
  core.createMidi(midiHost);
  core.createTimers();
  core.createKeyRepeats([](const KeyRepeatFilter::Release&) {});
  CueFile cueFile;
  CueBackupHost backupHost;
  for (int request = 0; request < 3; ++request) core.backUp(cueFile, backupHost);  // none due yet
  ASSERT_TRUE(core.osc() && core.oscListener() && core.oscOut() && core.midiInput() && core.midiMap() &&
              core.timers() && core.keyRepeats() && core.webRemote());

  core.freeWindowParts();
  EXPECT_EQ(core.osc(), nullptr);
  EXPECT_EQ(core.oscListener(), nullptr);
  EXPECT_EQ(core.midiInput(), nullptr);
  EXPECT_EQ(core.midiMap(), nullptr);
  EXPECT_EQ(core.timers(), nullptr);
  EXPECT_EQ(core.keyRepeats(), nullptr);
  // Nothing of these reaches a window: the remote's launcher, the OSC cue sender, the backup count.
  EXPECT_NE(core.webRemote(), nullptr);
  EXPECT_NE(core.oscOut(), nullptr);
  EXPECT_EQ(core.backup().BackupCounter, 3);
}
