// The engine's values a run starts from: taken from the settings just read, capped for the
// interface, and the flags of a new run.

#include "console/core/start_up.h"

#include <gtest/gtest.h>

#include "console/engine/console_state.h"
#include "console/output/interface_selection.h"

namespace {

// The menu index of the interface item with this type.
int menuIndexOf(int type) {
  // A linear search of the menu table; -1 when no entry has that type, which some tests assert
  // against before using the index.
  for (size_t i = 0; i < DmxInterfaceTable.size(); ++i)
    if (DmxInterfaceTable[i].type == type) return int(i);
  return -1;
}

TEST(StartUp, ChannelCountIsKeptWithinTheTables) {
  ConsoleState S;
  S.DmxDeviceIndex = menuIndexOf(kInterfaceDmxKing);  // two universes: no 512 cap
  ASSERT_GE(S.DmxDeviceIndex, 0);
  // 100000 is cut to kMaxChannelLimit, and the highest index is always one below the count.
  S.SettingsMaxChannels = 100000;
  startup::takeSettings(S);
  EXPECT_EQ(S.MaxChannels, kMaxChannelLimit);
  EXPECT_EQ(S.MaxChannelIndex, kMaxChannelLimit - 1);
  // Zero is raised to one channel, index 0.
  S.SettingsMaxChannels = 0;
  startup::takeSettings(S);
  EXPECT_EQ(S.MaxChannels, 1);
  EXPECT_EQ(S.MaxChannelIndex, 0);
}

TEST(StartUp, SingleUniverseInterfacesCarryAtMost512Channels) {
  ConsoleState S;
  // 1024 channels asked for, but a single-universe interface gives 512, indices 0 to 511.
  S.SettingsMaxChannels = 1024;
  S.DmxDeviceIndex = menuIndexOf(kInterfaceUsbPro);
  startup::takeSettings(S);
  EXPECT_EQ(S.InterfaceType, kInterfaceUsbPro);
  EXPECT_EQ(S.MaxChannels, 512);
  EXPECT_EQ(S.MaxChannelIndex, 511);
}

TEST(StartUp, InterfaceComesFromTheMenuIndexOnTheSettingsPort) {
  ConsoleState S;
  // The port read from the settings replaces the "COM1" set before.
  S.ComPort = "/dev/ttyUSB3";
  S.InterfacePort = "COM1";
  S.DmxDeviceIndex = menuIndexOf(kInterfaceDmxKing);
  startup::takeSettings(S);
  EXPECT_EQ(S.InterfaceType, kInterfaceDmxKing);
  EXPECT_EQ(S.InterfacePort, "/dev/ttyUSB3");
}

TEST(StartUp, AnIndexBeyondTheMenuChoosesNoOutput) {
  // -1 and the table's size lie just outside the valid indices 0 to size - 1; either one replaces
  // the earlier USB Pro type with none.
  for (int index : {-1, int(DmxInterfaceTable.size())}) {
    ConsoleState S;
    S.InterfaceType = kInterfaceUsbPro;
    S.DmxDeviceIndex = index;
    startup::takeSettings(S);
    EXPECT_EQ(S.InterfaceType, kInterfaceNone) << index;
  }
}

TEST(StartUp, FadeTimingFollowsTheInterval) {
  ConsoleState S;
  S.DmxDeviceIndex = menuIndexOf(kInterfaceUsbPro);
  S.SettingsInterval = 40;
  S.BumpFade = 25;
  // The master fade factor and the rep plot flag are reset whatever the settings held.
  S.MasterFadeFactor = 0.25f;
  S.UseRepPlot = true;
  startup::takeSettings(S);
  // 1000 / 40 ms gives 25 steps a second.
  EXPECT_EQ(S.FadeInterval, 40);
  EXPECT_EQ(S.StepsPerSecond, 25);
  EXPECT_FLOAT_EQ(S.Bumps.fadeSeconds(), 2.5f);
  EXPECT_FLOAT_EQ(S.MasterFadeFactor, 1.0f);
  EXPECT_FALSE(S.UseRepPlot);

  // 0 ms is raised to 1 ms, giving 1000 steps; 5000 ms is cut to 1000 ms, giving 1.
  S.SettingsInterval = 0;  // kept within 1..1000 ms
  startup::takeSettings(S);
  EXPECT_EQ(S.FadeInterval, 1);
  EXPECT_EQ(S.StepsPerSecond, 1000);
  S.SettingsInterval = 5000;
  startup::takeSettings(S);
  EXPECT_EQ(S.FadeInterval, 1000);
  EXPECT_EQ(S.StepsPerSecond, 1);
  S.SettingsInterval = 3;  // 333.3 steps a second, rounded
  startup::takeSettings(S);
  EXPECT_EQ(S.StepsPerSecond, 333);
}

TEST(StartUp, TheVellemanInterfaceFadesIn50msSteps) {
  ConsoleState S;
  S.DmxDeviceIndex = menuIndexOf(kInterfaceVelleman);
  ASSERT_GE(S.DmxDeviceIndex, 0);
  // 10 ms is asked for, but this interface fades at 50 ms, giving 20 steps a second.
  S.SettingsInterval = 10;
  startup::takeSettings(S);
  EXPECT_EQ(S.InterfaceType, kInterfaceVelleman);
  EXPECT_EQ(S.FadeInterval, 50);
  EXPECT_EQ(S.StepsPerSecond, 20);
}

TEST(StartUp, ARunStartsClosedUnlockedAndLive) {
  ConsoleState S;
  S.InterfaceOpen = true;
  S.CueChangesAllowed = false;
  S.LiveMode = false;
  S.FirstActivation = false;
  S.CueChanging = true;
  // Each flag ends the same whatever it held before.
  startup::beginRun(S);
  EXPECT_FALSE(S.InterfaceOpen);
  EXPECT_TRUE(S.CueChangesAllowed);
  EXPECT_TRUE(S.LiveMode);
  EXPECT_TRUE(S.FirstActivation);
  EXPECT_FALSE(S.CueChanging);
}

TEST(StartUp, TheFirstActivationWithAShowTurnsAutoAdvanceOnOnce) {
  ConsoleState S;
  S.FirstActivation = true;
  S.AutoAdvance = false;
  S.CueFileName = "/shows/a.lcue";
  S.Cues.CuesLoaded = false;
  // With no cues loaded nothing changes and the flag stays set, so a later activation can still
  // turn auto advance on.
  EXPECT_FALSE(startup::firstActivation(S));  // no show loaded yet
  EXPECT_FALSE(S.AutoAdvance);
  EXPECT_TRUE(S.FirstActivation);

  S.Cues.CuesLoaded = true;
  EXPECT_TRUE(startup::firstActivation(S));
  EXPECT_TRUE(S.AutoAdvance);
  EXPECT_FALSE(S.FirstActivation);

  S.AutoAdvance = false;
  // The flag was cleared by the activation that fired, so auto advance stays off.
  EXPECT_FALSE(startup::firstActivation(S));  // only the first one
  EXPECT_FALSE(S.AutoAdvance);
}

}  // namespace
