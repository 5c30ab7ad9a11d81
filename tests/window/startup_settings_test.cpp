/*
 * Tests what constructing the console main window (Tform1) reads from the settings file and the
 * command line into ConsoleState. This covers defaults, channel caps by interface, clamped fade
 * intervals, menu check marks, how the cue file name is chosen, case-insensitive keys, the logging
 * notice, the exception handler's filtering and the caption. Started writes a settings file into a
 * fresh temporary folder and makes that folder current. It then builds the form on a ConsoleCore
 * bound to its state and test clock, so each test inspects the state as start-up left it.
 */
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/window/main_window.h"
#include "platform/program_folder.h"
#include "tests/engine/cue_test_util.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/main_window_probe.h"
#include "tests/support/test_clock.h"

namespace {
// Members are built in declaration order and destroyed in reverse. The folder exists before
// anything uses it, the core binds to state and clock declared above it, and the form is destroyed
// first, before the core and state it was given.
struct Started {
  QTemporaryDir dir;
  cue_test::CurrentDirGuard cwd;  // the log file goes to the test's own folder
  ConsoleState state;
  DialogRecorder dialogs;
  TestClock clock;
  ConsoleCore core{state, clock};
  std::unique_ptr<Tform1> form;

  // The default argument list holds only the program name, so no cue file is named on the command
  // line.
  explicit Started(const QByteArray& ini, const QStringList& args = {"vqlighting"}) {
    // Default answers let any start-up dialog close at once instead of holding up the constructor.
    dialogs.answerDefaults = true;
    QDir::setCurrent(dir.path());
    state.MainIniFile = dir.filePath("vqlighting.ini");
    QFile f(state.MainIniFile);
    f.open(QIODevice::WriteOnly);
    // The fixed OSC port belongs to the whole-program tests.
    f.write("[Settings]\nOSCListen=0\n" + ini);
    f.close();
    state.ArtNetPort = 0;  // the fixed Art-Net port belongs to the whole-program tests
    // Start-up runs entirely inside this constructor.
    form = std::make_unique<Tform1>(core, args, nullptr);
  }
};
}  // namespace

TEST(StartupSettings, EmptySettingsFileGivesTheDefaults) {
  Started s("");
  EXPECT_EQ(s.state.MaxChannels, 256);
  EXPECT_EQ(s.state.MaxChannelIndex, 255);
  EXPECT_EQ(s.state.FadeInterval, 50);
  EXPECT_EQ(s.state.StepsPerSecond, 20);
  EXPECT_EQ(s.state.CueFileName, programFolder() + "/zzyz.lcue");
  EXPECT_EQ(s.state.Style, "Charcoal Dark Slate");
  EXPECT_EQ(s.state.InterfacePort, "COM1");
  EXPECT_EQ(s.state.ArtNode1, "255.255.255.255");
  EXPECT_EQ(s.state.NetPort, 5085);
  EXPECT_EQ(s.state.FSPort, 5205);
  EXPECT_EQ(s.state.PeerAddress, "127.0.0.1");
  EXPECT_EQ(s.state.DisplayInterval, 250);
  EXPECT_TRUE(s.state.FileSource);
  EXPECT_TRUE(s.state.RestoreSounds);
  EXPECT_TRUE(probe(s.form).Restore1()->isChecked());
  EXPECT_FLOAT_EQ(s.state.Bumps.fadeSeconds(), 1.0f);
  EXPECT_EQ(s.state.MaxfixtureRange, 2);
  EXPECT_EQ(s.state.LogLevel, 0);
  EXPECT_TRUE(s.dialogs.shown.empty());
  // Start-up writes nothing: its folder (also the current one) holds the settings file as written.
  EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vqlighting.ini"});
  QFile ini(s.state.MainIniFile);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll(), QByteArray("[Settings]\nOSCListen=0\n"));
}

// The channel count is capped by the DMX device, for example 1024 becomes 512 with device 0 and
// stays 1024 with device 4. Out-of-range counts end at 1 or 1024. Steps per second is 1000 divided
// by the interval, truncated: 40 ms gives 25, 30 ms gives 33, and 100000 ms, held at 1000, gives
// 1.
TEST(StartupSettings, ChannelCapAndStepsPerSecondByInterfaceAndInterval) {
  struct Case {
    const char* ini;
    int channels;
    int interval;
    int steps;
  } cases[] = {
      {"[Settings]\nMaxChannels=1024\nDMXdevice=0\n", 512, 50, 20},   // USB Pro: one universe
      {"[Settings]\nMaxChannels=1024\nDMXdevice=4\n", 1024, 50, 20},  // DMXking Pro: two universes
      {"[Settings]\nMaxChannels=1024\nDMXdevice=1\n", 1024, 50, 20},  // Mk2: two ports
      {"[Settings]\nMaxChannels=1024\nDMXdevice=6\n", 512, 50, 20},   // Eurolite Pro
      {"[Settings]\nInterval=40\nDMXdevice=4\n", 256, 40, 25},
      {"[Settings]\nInterval=30\nDMXdevice=4\n", 256, 30, 33},
      {"[Settings]\nInterval=30\nDMXdevice=2\n", 256, 50, 20},  // type 1 always runs at 50 ms
      // An interval of 0 would run the fade timer flat out: it takes the default.
      {"[Settings]\nMaxChannels=0\nInterval=0\nDMXdevice=4\n", 1, 50, 20},
      {"[Settings]\nMaxChannels=-5\nInterval=100000\nDMXdevice=4\n", 1, 1000, 1},
      {"[Settings]\nMaxChannels=5000\nDMXdevice=7\n", 1024, 50, 20},
  };
  // Every case builds its own Started, so each reads a fresh settings file in its own folder.
  for (const Case& c : cases) {
    Started s(c.ini);
    EXPECT_EQ(s.state.MaxChannels, c.channels) << c.ini;
    EXPECT_EQ(s.state.MaxChannelIndex, c.channels - 1) << c.ini;
    EXPECT_EQ(s.state.FadeInterval, c.interval) << c.ini;
    EXPECT_EQ(s.state.StepsPerSecond, c.steps) << c.ini;
  }
}

// The device setting decides the interface type and which interface and connection actions are
// checked. Device 5 gives type 4 and disables the first connection action.
TEST(StartupSettings, InterfaceAndConnectionMenusFollowTheSettings) {
  Started s("[Settings]\nDMXdevice=1\nConnection=2\n");
  EXPECT_EQ(s.state.InterfaceType, 3);
  EXPECT_TRUE(probe(s.form).InterfaceItems()->actions()[1]->isChecked());
  EXPECT_TRUE(probe(s.form).ConnectionItems()->actions()[2]->isChecked());
  Started eurolite("[Settings]\nDMXdevice=5\n");
  EXPECT_EQ(eurolite.state.InterfaceType, 4);
  EXPECT_FALSE(probe(eurolite.form).ConnectionItems()->actions()[0]->isEnabled());
}

// A bare file name on the command line is placed in the program folder and an absolute path is
// kept, while "a.c" stays as given. A command-line name wins over the Last entry of [CueFile].
TEST(StartupSettings, CueFileNameFromSettingsOrCommandLine) {
  struct Case {
    QStringList args;
    const char* ini;
    QString expected;
  } cases[] = {
      {{"vqlighting", "show.lcue"}, "", programFolder() + "/show.lcue"},
      {{"vqlighting", "/shows/gala.lcue"}, "", "/shows/gala.lcue"},
      {{"vqlighting", "a.c"}, "", "a.c"},
      {{"vqlighting"}, "[CueFile]\nLast=/x/y.lcue\n", "/x/y.lcue"},
      {{"vqlighting", "z.lcue"}, "[CueFile]\nLast=/x/y.lcue\n", programFolder() + "/z.lcue"},
  };
  for (const Case& c : cases) {
    Started s(c.ini, c.args);
    EXPECT_EQ(s.state.CueFileName, c.expected) << c.args.join(' ').toStdString();
  }
}

// Section and key names match whatever their case. A value that is not a number, such as
// Wheel=abc, falls back to the default 1, and BumpFade is read in tenths of a second, so 25 gives
// 2.5.
TEST(StartupSettings, KeysAreReadWithoutRegardToCaseAndWrongFormsGiveDefaults) {
  Started s("[SETTINGS]\nnetport=6000\nvqpaddr=10.1.2.3\nWheel=abc\nCLwidth=400\nRestore=0\nBumpFade=25\n");
  EXPECT_EQ(s.state.NetPort, 6000);
  EXPECT_EQ(s.state.PeerAddress, "10.1.2.3");
  EXPECT_EQ(s.state.Wheel, 1);
  EXPECT_EQ(s.state.CLwidth, 400);
  EXPECT_FALSE(s.state.RestoreSounds);
  EXPECT_FLOAT_EQ(s.state.Bumps.fadeSeconds(), 2.5f);
}

// Any level above zero shows one notice at a fixed screen position.
TEST(StartupSettings, LoggingNoticeAtLevelAboveZero) {
  Started s("[Settings]\nLogging=1\n");
  ASSERT_EQ(s.dialogs.shown.size(), 1u);
  EXPECT_EQ(s.dialogs.shown[0].title, "Logging is Enabled");
  EXPECT_EQ(s.dialogs.shown[0].text, "Activity logging is enabled and will appear in the Tool window.");
  EXPECT_EQ(s.dialogs.shown[0].position, QPoint(200, 200));
}

// The three serial and system messages are dropped without a dialog. A message beginning "File not
// found" is answered with the patch-file message, and any other message is shown with its own
// text.
TEST(StartupSettings, ErrorHandlerDropsCommErrorsAndAnswersFileNotWithThePatchMessage) {
  Started s("[Settings]\nLogging=0\n");
  s.form->MyExceptionHandler("PurgeComm failed");
  s.form->MyExceptionHandler("FT_Write error");
  s.form->MyExceptionHandler("System Error: 2");
  EXPECT_TRUE(s.dialogs.shown.empty());
  s.form->MyExceptionHandler("File not found FT_Write");
  ASSERT_EQ(s.dialogs.shown.size(), 1u);
  EXPECT_EQ(s.dialogs.shown[0].title, "Loading Patch File error");
  EXPECT_EQ(s.dialogs.shown[0].text,
            "Could not find a Soft Patch file. A default 1 to 1 file will be created.");
  s.form->MyExceptionHandler("Access violation");
  ASSERT_EQ(s.dialogs.shown.size(), 2u);
  EXPECT_EQ(s.dialogs.shown[1].text, "Access violation");
}

// The caption names only the file part of the Last path. The memory query is checked only for
// being positive.
TEST(StartupSettings, CaptionNamesTheShowFile) {
  Started s("[CueFile]\nLast=/shows/gala.lcue\n");
  s.form->SetCaption();
  EXPECT_EQ(s.form->windowTitle(), "Stagora Lighting - using gala.lcue");
  EXPECT_GT(Tform1::CurrentProcessMemory(), 0u);
}
