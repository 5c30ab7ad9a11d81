/*
 * Turns a choice of interface, connection or port into an InterfaceChange. That change is applied
 * to ConsoleState by applyInterfaceChange and written as key/value pairs under Settings by
 * writeInterfaceSettings. The choose functions only compute; callers apply and persist the result.
 * announceRestart warns and starts the restart program, through which a choice that leaves
 * InterfaceType unset takes effect.
 */
#include "console/output/interface_selection.h"

#include "console/engine/console_state.h"
#include "platform/ini_file.h"
#include "platform/operator.h"
#include "platform/processes.h"

// An item's index is what is stored as DMXdevice, so the order matters. The last field is the
// channel cap applied on choosing; 0 leaves MaxChannels as it is.
const std::array<DmxInterfaceItem, 9> DmxInterfaceTable{{
    {"Enttec USB Pro", kInterfaceUsbPro, true, 1024},
    {"Enttec USB Pro Mk2", kInterfaceProMk2, true, 0},
    {"Velleman VM116", kInterfaceVelleman, false, 512},
    {"DMXking USBultra Micro", kInterfaceUsbPro, true, 0},
    {"DMXking USBultra Pro", kInterfaceDmxKing, true, 0},
    {"Eurolite DMX512 interface/update", kInterfaceEurolite, false, 512},
    {"Eurolite DMX512 Pro", kInterfaceEurolitePro, true, 512},
    {"Art-Net", kInterfaceArtNet, true, 1024},
    {"Enttec USB Open", kInterfaceEurolite, false, 512},
}};

// Rows are in the order of the index passed to chooseConnectionItem, where index 2 is Art-Net.
const std::array<DmxConnectionItem, 3> DmxConnectionTable{{
    {"Virtual USB Serial Port", 0, true},
    {"Direct D2XX", 1, false},
    {"Art-Net", 3, true},
}};

namespace {
// Positions in DmxInterfaceTable; they must follow its order.
constexpr int kArtNetItem = 7;
constexpr int kVellemanItem = 2;
constexpr int kEnttecOpenItem = 8;

bool isWidgetType(int type) {
  return type == kInterfaceUsbPro || type == kInterfaceDmxKing || type == kInterfaceProMk2 ||
         type == kInterfaceEurolitePro;
}
}  // namespace

// For example, kInterfaceUsbPro gives 512, while any type not listed, such as kInterfaceArtNet,
// gets 1024.
int startupChannelCap(int interfaceType) {
  switch (interfaceType) {
    case kInterfaceUsbPro:
    case kInterfaceVelleman:
    case kInterfaceEurolitePro:
    case kInterfaceNone:
      return 512;
    default:
      return 1024;
  }
}

InterfaceChange chooseInterfaceItem(int index, const ConsoleState& state) {
  InterfaceChange change;
  // An out-of-range index falls back to item 0. For example, index 7 sets the Art-Net type and
  // connection 2, writes Connection=2 and DMXdevice=7, shows the inspection tool and caps at 1024.
  if (index < 0 || index >= int(DmxInterfaceTable.size())) index = 0;
  const DmxInterfaceItem& item = DmxInterfaceTable[size_t(index)];
  change.DmxDeviceIndex = index;
  change.DmxConnection = state.DmxConnection;
  change.channelCap = item.channelCap;
  // Only these items set the type in memory; for the others it takes effect through the restart.
  if (index == kVellemanItem || item.type == kInterfaceEurolitePro || item.type == kInterfaceArtNet)
    change.InterfaceType = item.type;

  if (item.type == kInterfaceEurolite) {
    // "Eurolite DMX512 interface/update" stores the connection only; "Enttec USB Open" also sets it.
    if (index == kEnttecOpenItem) change.DmxConnection = 1;
    change.settings.emplace_back("Connection", "1");
  } else if (item.type == kInterfaceArtNet) {
    change.DmxConnection = 2;
    change.settings.emplace_back("Connection", "2");
    change.showInspectionTool = true;
  } else if (isWidgetType(item.type) && state.DmxConnection == 2) {
    // A widget is never reached over Art-Net.
    change.DmxConnection = 0;
    change.settings.emplace_back("Connection", "0");
  }
  // The item at kVellemanItem is never written as DMXdevice; it only changes the type in memory.
  if (index != kVellemanItem) change.settings.emplace_back("DMXdevice", QString::number(index));
  return change;
}

// Index 1 gives Direct, 2 gives Art-Net and any other index gives the serial port (0). Art-Net
// also switches the device to kArtNetItem.
InterfaceChange chooseConnectionItem(int index, const ConsoleState& state) {
  InterfaceChange change;
  change.DmxDeviceIndex = state.DmxDeviceIndex;
  if (index == 2) {
    change.DmxDeviceIndex = kArtNetItem;
    change.InterfaceType = DmxInterfaceTable[kArtNetItem].type;
    change.DmxConnection = 2;
    change.settings = {{"Connection", "2"}, {"DMXdevice", QString::number(kArtNetItem)}};
    change.channelCap = DmxInterfaceTable[kArtNetItem].channelCap;
    change.showInspectionTool = true;
    return change;
  }
  change.DmxConnection = index == 1 ? 1 : 0;
  change.settings = {{"Connection", QString::number(change.DmxConnection)}};
  return change;
}

// Choosing a port always selects the serial connection, written as Connection=0.
InterfaceChange choosePortItem(const QString& port, const ConsoleState& state) {
  InterfaceChange change;
  change.DmxDeviceIndex = state.DmxDeviceIndex;
  change.InterfacePort = port;
  change.DmxConnection = 0;
  change.settings = {{"Connection", "0"}};
  return change;
}

void applyInterfaceChange(const InterfaceChange& change, ConsoleState& state) {
  state.DmxDeviceIndex = change.DmxDeviceIndex;
  if (change.InterfaceType) state.InterfaceType = *change.InterfaceType;
  state.DmxConnection = change.DmxConnection;
  if (change.InterfacePort) {
    state.InterfacePort = *change.InterfacePort;
    state.ComPort = *change.InterfacePort;  // the port chosen is the one the next start opens
  }
  // This only ever lowers the count. With cap 512 and MaxChannels 1024, the result is 512 channels
  // and index 511; a cap of 0 or one at or above MaxChannels leaves both unchanged.
  if (change.channelCap > 0 && state.MaxChannels > change.channelCap) {
    state.MaxChannels = change.channelCap;
    state.MaxChannelIndex = change.channelCap - 1;
  }
}

void writeInterfaceSettings(const InterfaceChange& change, IniFile& ini) {
  for (const auto& [key, value] : change.settings) ini.writeString("Settings", key, value);
}

void announceRestart(Operator& op) {
  // The warning is shown first, then the restart program is started.
  op.tell("Interface change", "Changing the DMX interface requires a restart.", DialogIcon::Warning);
  startProgram("restartvql");
}
