#include "console/core/start_up.h"

#include <QtGlobal>
#include <cmath>

#include "console/engine/console_state.h"
#include "console/output/interface_selection.h"

namespace startup {

void takeSettings(ConsoleState& S) {
  // The channel count indexes every per-channel table: it is kept within what they hold.
  S.MaxChannels = qBound(1, S.SettingsMaxChannels, kMaxChannelLimit);

  S.InterfacePort = S.ComPort;
  // An index beyond the menu chooses no output rather than an arbitrary device.
  const bool listed = S.DmxDeviceIndex >= 0 && S.DmxDeviceIndex < int(DmxInterfaceTable.size());
  S.InterfaceType = listed ? DmxInterfaceTable[size_t(S.DmxDeviceIndex)].type : kInterfaceNone;

  S.UseRepPlot = false;
  S.FadeInterval = qBound(1, S.SettingsInterval, 1000);
  S.Bumps.setFadeSeconds(float(S.BumpFade / 10.0));
  S.MasterFadeFactor = 1.0f;
  if (S.InterfaceType == kInterfaceVelleman) S.FadeInterval = 50;
  // Single-universe interfaces carry at most 512 channels.
  S.MaxChannels = qMin(S.MaxChannels, startupChannelCap(S.InterfaceType));
  S.MaxChannelIndex = S.MaxChannels - 1;
  S.StepsPerSecond = int(std::nearbyint(1000.0 / S.FadeInterval));
}

void beginRun(ConsoleState& S) {
  S.InterfaceOpen = false;
  S.CueChangesAllowed = true;
  S.LiveMode = true;
  S.FirstActivation = true;
  S.CueChanging = false;
}

bool firstActivation(ConsoleState& S) {
  if (S.CueFileName.isEmpty() || !S.Cues.CuesLoaded || !S.FirstActivation) return false;
  S.FirstActivation = false;
  S.AutoAdvance = true;
  return true;
}

}  // namespace startup
