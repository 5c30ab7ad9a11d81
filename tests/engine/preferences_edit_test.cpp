/*
 * Checks how takePreferencesEdit moves the values typed in the preferences window into the console
 * state. It also checks that the function returns true when the typed channel count differs from
 * the one in use, which then waits in SettingsMaxChannels while MaxChannels is kept.
 */
#include "console/engine/preferences_edit.h"

#include <gtest/gtest.h>

#include "console/engine/console_state.h"

namespace preferences_edit_test {

PreferencesEdit typed(int channels, bool dimmers) {
  PreferencesEdit edit;
  edit.peerAddress = "10.0.0.7";
  edit.netPort = 7001;
  edit.showDimmerPatches = dimmers;
  edit.channels = channels;
  edit.oscPort = "8000";
  return edit;
}

TEST(PreferencesEdit, TakesThePeerTheDimmerColumnAndTheNextChannelCount) {
  ConsoleState S;
  S.MaxChannels = 128;
  S.SettingsMaxChannels = 128;
  S.dimmerprompt = 3;  // as the box sets it while the window is open
  EXPECT_FALSE(takePreferencesEdit(typed(128, true), S, S.MaxChannels));
  EXPECT_EQ(S.PeerAddress, "10.0.0.7");
  EXPECT_EQ(S.NetPort, 7001);
  // Showing dimmer patches resets dimmerprompt to 0, and hiding them sets it to -2000.
  EXPECT_EQ(S.dimmerprompt, 0);
  EXPECT_EQ(S.SettingsMaxChannels, 128);

  EXPECT_FALSE(takePreferencesEdit(typed(128, false), S, S.MaxChannels));
  EXPECT_EQ(S.dimmerprompt, -2000);
}

TEST(PreferencesEdit, AnotherChannelCountWaitsForTheNextStart) {
  ConsoleState S;
  S.MaxChannels = 128;
  EXPECT_TRUE(takePreferencesEdit(typed(256, false), S, S.MaxChannels));
  EXPECT_EQ(S.SettingsMaxChannels, 256);
  EXPECT_EQ(S.MaxChannels, 128);
}

}  // namespace preferences_edit_test
