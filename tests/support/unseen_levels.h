#pragma once

// Channel levels nobody sees, for the fakes of the editors' hosts: they keep no text a test looks
// at and send nothing; a fake hands out their spans of the program's own writes and asks whether
// one is open, as the main window does with the console's levels.

#include "console/engine/channel_levels.h"
#include "console/engine/fade_display.h"
#include "tests/support/test_clock.h"

struct UnseenLevels : ChannelLevels::View {
  void showText(int, const QString&) override {}
  void showColour(int, int) override {}

  ConsoleState state;  // their own, not the host's
  TestClock clock;
  FadeDisplay fadeDisplay{clock};
  ChannelLevels levels{state, clock, fadeDisplay, *this, {}};
};
