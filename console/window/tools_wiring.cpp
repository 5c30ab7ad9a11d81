// The inspection tool on the main window: made at start-up, fed every trace line, shown from the
// Options menu and by the Art-Net interface items, and wired to the output link, the Art-Net link,
// the follow-spot server, the fixture map and the soft patch.

#include <QAction>
#include <QMenuBar>
#include <QTableWidget>
#include <stdexcept>

#include "console/editors/soft_patch_window.h"
#include "console/editors/tools_window.h"
#include "console/engine/channel_hints.h"
#include "console/output/art_net_link.h"
#include "console/output/d2xx_unit.h"
#include "console/output/widget_link.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"
#include "platform/pumped_wait.h"

void Tform1::reloadFixtureMap() { ::reloadFixtureMap(S); }

void Tform1::createInspectionTool() {
  InspectionHost host;
  host.deviceList = [this] { return DeviceList; };
  host.selectedDevice = [this] { return SelectedDevice; };
  host.clearLog = [this] {
    ToolLogLines.clear();
    ToolLogChars = 0;
  };
  host.processMemory = [] { return CurrentProcessMemory(); };
  host.focusCueList = [this] {
    if (cuelist) cuelist->setFocus();
  };
  host.sendFollowSpot = [this](const QByteArray& bytes) {
    return remote_ && remote_->sendToFollowSpot(bytes);
  };
  host.setReadingDmxIn = [this](bool on) {
    if (dmx_) dmx_->link().ReadingDmxIn = on;
  };
  host.sendWidgetCommand = [this](const QByteArray& packet) {
    if (dmx_) dmx_->link().SendWidgetCommand(packet);
  };
  host.hasD2xxDevice = [this] { return dmx_ && S.DmxConnection == 1 && S.InterfaceOpen; };
  host.resetD2xx = [this] {
    if (dmx_) dmx_->d2xx().ResetFTDevice();
  };
  host.ensureArtNet = [this] {
    try {
      TMArtnetDecoder& link = createArtNetDecoder();
      connect(&link, &TMArtnetDecoder::nodeAdded, tools, &Ttools::nodeAdded, Qt::UniqueConnection);
      return true;
    } catch (const std::exception& e) {
      MyExceptionHandler(QString::fromLocal8Bit(e.what()));
      return false;
    }
  };
  host.artPoll = [this] { return artNet() && artNet()->DoArtPoll(); };
  host.artPollReplied = [this] { return artNet() && artNet()->ArtPollReplied; };
  host.setArtPollReplied = [this](bool replied) {
    if (artNet()) artNet()->ArtPollReplied = replied;
  };
  host.artNodes = [this] { return artNet() ? artNet()->NetList : QStringList(); };
  host.clearArtNodes = [this] {
    if (artNet()) artNet()->NetList.clear();
  };
  host.closeMapFile = [this] { mapFile_.close(); };
  host.reloadFixtureMap = [this] { reloadFixtureMap(); };
  host.refreshChannelHints = [this] { Loadhints(); };
  host.patchContext = [this] { return patchContext(); };
  host.grid = [this]() -> PatchGrid& { return PatchGrid_; };
  host.savePatch = [this] {
    reloadFixtureMap();
    PatchContext ctx = patchContext();
    const PatchFileResult r =
        SavePatchfile(ctx, S.Patch, PatchGrid_, S.Fixtures.FixtureStart, bumpSceneKeys());
    if (Patch && Patch->model()) Patch->model()->reset();
    return r;
  };
  host.programFolder = [] { return programFolder(); };
  host.exceptionHandler = [this](const QString& error) { MyExceptionHandler(error); };
  host.waitPumped = [this](int ms) { waitPumped(ms); };
  tools = new Ttools(S, std::move(host), clock_, this);
  if (artNet())
    connect(artNet(), &TMArtnetDecoder::nodeAdded, tools, &Ttools::nodeAdded, Qt::UniqueConnection);

  showInspectionTool_ = [this] {
    // The Art-Net items let the operator pick the nodes before the console restarts.
    if (dialogsAnsweredWithoutWindows())
      tools->show();
    else
      tools->exec();
  };
  connect(addMenuItem("&Options", "Show Inspection tool"), &QAction::triggered, this,
          &Tform1::showInspectionTool);
}

void Tform1::showInspectionTool() {
  tools->show();
  tools->raise();
}
