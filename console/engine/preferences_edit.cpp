#include "console/engine/preferences_edit.h"

#include "console/engine/console_settings.h"

bool takePreferencesEdit(const PreferencesEdit& edit, ConsoleSettings& settings, int channelsInUse) {
  settings.PeerAddress = edit.peerAddress;
  settings.NetPort = edit.netPort;
  // The settings keep 0 for shown and -2000 for not shown, whatever the box held while open.
  settings.dimmerprompt = edit.showDimmerPatches ? 0 : -2000;
  settings.SettingsMaxChannels = edit.channels;
  return edit.channels != channelsInUse;
}
