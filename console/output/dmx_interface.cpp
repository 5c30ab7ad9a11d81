/*
 * Builds the output chain in dependency order. The serial port and the D2XX unit come first (a
 * test's replacements or the real ones), then the widget link that uses both, then output dispatch
 * and discovery, both of which use the link. Declaration order makes destruction run in reverse:
 * discovery and output go before the link, and the link before the port and unit it refers to. The
 * other methods forward to these parts.
 */
#include "console/output/dmx_interface.h"

#include "console/engine/console_state.h"
#include "console/output/d2xx_unit.h"
#include "console/output/dmx_output.h"
#include "console/output/ftdi_d2xx_driver.h"
#include "console/output/serial_widget_port.h"
#include "console/output/widget_link.h"
#include "platform/operator.h"

DmxInterface::DmxInterface(ConsoleState& state, OutputHost& host, OutputFade& fade, Operator& op, Parts parts)
    : S(state), op_(op) {
  port_ = parts.port ? std::move(parts.port) : std::make_unique<SerialWidgetPort>();
  d2xx_ = std::make_unique<D2XXUnit>(
      parts.driver ? std::move(parts.driver) : std::make_unique<FtdiD2xxDriver>(), op);
  // The link keeps references to *port_ and *d2xx_; the order in which the members are declared
  // keeps both alive longer than the link.
  link_ = std::make_unique<WidgetLink>(state, host, fade, *port_, *d2xx_, op);
  output_ = std::make_unique<DmxOutput>(state, host, fade, *link_);
  discovery_ = std::make_unique<InterfaceDiscovery>(
      state, host, *link_, op, parts.lister ? parts.lister : SerialPortLister(systemSerialPorts));
}

DmxInterface::~DmxInterface() = default;

void DmxInterface::setArtNet(ArtDmxSink* sink) { link_->setArtNet(sink); }

void DmxInterface::sendDMX() { output_->sendDMX(); }
void DmxInterface::sendDMXking(int universe) { output_->sendDMXking(universe); }
void DmxInterface::SendProDMX() { output_->SendProDMX(); }

bool DmxInterface::openAtStartup() {
  switch (S.InterfaceType) {
    case kInterfaceUsbPro:
    case kInterfaceDmxKing:
      discovery_->FindInterfaces();
      discovery_->OpenUSBPro();
      return false;
    case kInterfaceProMk2:
      discovery_->FindInterfaces();
      discovery_->OpenProMk2();
      return false;
    case kInterfaceEurolitePro:
      discovery_->FindInterfaces();
      discovery_->OpenUSBPro();
      // Only this type sends a frame at start-up, and returning true asks the caller to black out.
      output_->SendProDMX();
      return true;
    case kInterfaceArtNet:
      // No socket is opened here. InterfaceOpen is set even after the mismatch warning, so sendDMX
      // passes frames to the link whenever LiveMode is also on.
      if (S.DmxConnection != 2)
        op_.tell("Interface Mismatch", "Art-Net device selected, but not its communication.",
                 DialogIcon::Error, NoticeButton::Cancel);
      S.InterfaceOpen = true;
      return false;
    default:
      return false;
  }
}

void DmxInterface::CloseDMXInterface() { discovery_->CloseDMXInterface(); }

InterfaceDiscovery::PortItems DmxInterface::getPorts() const { return discovery_->getPorts(); }
