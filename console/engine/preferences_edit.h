#pragma once

// What the preferences window's Exit hands back, and taking it into the console's settings.

#include <QString>

struct ConsoleSettings;

struct PreferencesEdit {
  QString peerAddress;             // the companion program's address
  int netPort = 0;                 // its port
  bool showDimmerPatches = false;  // the patch's dimmer column click shows the channel
  int channels = 0;                // the channel count typed: it holds from the next start
  QString oscPort;                 // the OSC receive port as typed (kept in the settings as typed)
};

// Takes the edit into `settings` (the companion's peer, the dimmer column, the channel count the
// settings keep). True when the channel count typed is not `channelsInUse`, which takes a restart.
bool takePreferencesEdit(const PreferencesEdit& edit, ConsoleSettings& settings, int channelsInUse);
