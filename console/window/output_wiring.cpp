// The main window's side of DMX output: the output host the interface code reports to, sending,
// opening the interface at start-up and the interface and connection menus.

#include <QActionGroup>
#include <QMenu>
#include <QTimer>

#include "console/engine/tavro_utils.h"
#include "console/output/art_net_link.h"
#include "console/output/dmx_interface.h"
#include "console/output/interface_selection.h"
#include "console/output/output_host.h"
#include "console/output/widget_port.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/operator.h"

// Connects the main window to the engine core's DMX output. Through the adapter, the interface
// code can press Live, write to both logs and add devices to the window's device list.
// createOutput builds the adapter and keeps the core's output, and the start-up and menu methods
// reach the interface through it. Each choice from the interface, connection or port menus goes
// through applyMenuChange, which applies and saves it, announces a restart and closes the window.
class Tform1::OutputHostAdapter : public OutputHost {
 public:
  explicit OutputHostAdapter(Tform1& form) : f(form) {}
  void btnLiveclicked() override { f.btnLiveclicked(); }
  void toolLog(const QString& line) override { f.toolLog(line); }
  void writeLog(const QString& line) override { WriteLog(line); }
  void addDevice(const QString& entry, bool select) override {
    f.DeviceList.append(entry);
    // Size minus one is the index of the entry just appended: a third device added with select
    // makes SelectedDevice 2.
    if (select) f.SelectedDevice = int(f.DeviceList.size()) - 1;
  }

 private:
  Tform1& f;
};

void Tform1::createOutput() {
  outputHost_ = std::make_unique<OutputHostAdapter>(*this);
  dmx_ = &core_.createOutput(*outputHost_);
}

TMArtnetDecoder& Tform1::createArtNetDecoder() {
  return core_.createArtNet([this](const QString& line) { toolLog(line); });
}

void Tform1::createArtNetAtStartup() {
  try {
    createArtNetDecoder();
  } catch (const std::exception&) {
    // Start-up goes on without Art-Net; the inspection tool's poll tries again.
    showNotice("ArtNet connection problem", "An ArtNet connection is already in use.", DialogIcon::Error);
  }
}

void Tform1::freeArtNetDecoder() { core_.freeArtNet(); }

void Tform1::sendDMX() { core_.send(); }

void Tform1::openInterfaceAtStartup() {
  // Nothing can be opened before createOutput has run.
  if (!dmx_) return;
  if (S.InterfaceType == kInterfaceEurolitePro) {
    // One radio item per serial port under "Virtual USB Serial Port".
    const InterfaceDiscovery::PortItems items = dmx_->getPorts();
    QMenu* ports = SelectConnectiontype1;
    auto* group = new QActionGroup(ports);
    for (int i = 0; i < items.ports.size(); ++i) {
      QAction* a = ports->addAction(items.ports[i]);
      a->setCheckable(true);
      // Only the port that getPorts reports as checked starts ticked, and the group keeps the
      // ticks exclusive.
      a->setChecked(i == items.checked);
      group->addAction(a);
      const QString port = items.ports[i];
      // The port text is captured by value, so each item passes its own port to PortClick.
      connect(a, &QAction::triggered, this, [this, port] { PortClick(port); });
    }
  }
  if (dmx_->openAtStartup()) btnBlackClick();
}

void Tform1::applyMenuChange(const InterfaceChange& change) {
  if (change.showInspectionTool && showInspectionTool_) showInspectionTool_();
  core_.applyInterfaceChange(change);
  // The change is written to the main ini file, which is saved only when its values differ.
  SettingsFile ini(S.MainIniFile);
  writeInterfaceSettings(change, ini.values());
  ini.saveIfModified();
  announceRestart(operator_);
  // The window closes after every menu change, so the new interface settings take effect only
  // after the announced restart.
  close();
}

void Tform1::interfaceItemClicked(int index) { applyMenuChange(chooseInterfaceItem(index, S)); }

void Tform1::connectionItemClicked(int index) { applyMenuChange(chooseConnectionItem(index, S)); }

void Tform1::PortClick(const QString& port) { applyMenuChange(choosePortItem(port, S)); }
