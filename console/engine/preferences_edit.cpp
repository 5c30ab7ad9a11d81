#include "console/engine/preferences_edit.h"

#include "console/engine/console_state.h"

bool takePreferencesEdit(const PreferencesEdit& edit, ConsoleState& S) {
  S.PeerAddress = edit.peerAddress;
  S.NetPort = edit.netPort;
  // The settings keep 0 for shown and -2000 for not shown, whatever the box held while open.
  S.dimmerprompt = edit.showDimmerPatches ? 0 : -2000;
  S.SettingsMaxChannels = edit.channels;
  return edit.channels != S.MaxChannels;
}
