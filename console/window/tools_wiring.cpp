// The inspection tool on the main window: built when first shown (from the Options menu or by the
// Art-Net interface items), fed every trace line, and wired to the output link, the Art-Net link,
// the follow-spot server, the fixture map and the soft patch.

#include <QAction>
#include <QMenuBar>
#include <QTableView>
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

// Builds the inspection tool once, on first request, and hands it an InspectionHost of callbacks
// that capture the main window. Each callback reads the window's state at the moment it is called,
// so the tool always sees the current device list, links and patch grid. inspectionTool() fills
// the host, constructs Ttools into tools, then replays what came before the tool existed: the
// stored trace lines, the last key and the known Art-Net nodes. It also connects node
// announcements. createInspectionTool only prepares the ways of opening it, and every later
// opening reuses the same window.
void Tform1::reloadFixtureMap() { core_.reloadFixtureMap(); }

void Tform1::createInspectionTool() {
  // exec() runs the tool modally, so the caller goes on only after it closes; show() returns at
  // once.
  showInspectionTool_ = [this] {
    // The Art-Net items let the operator pick the nodes before the console restarts.
    if (dialogsAnsweredWithoutWindows())
      inspectionTool().show();
    else
      inspectionTool().exec();
  };
  // The menu item goes through showInspectionTool(), which shows and raises the tool without
  // blocking, unlike showInspectionTool_.
  connect(addMenuItem("&Options", "Show Inspection tool"), &QAction::triggered, this,
          &Tform1::showInspectionTool);
}

Ttools& Tform1::inspectionTool() {
  // Later calls return the same tool, so the host setup and the replays below happen only once.
  if (tools) return *tools;
  InspectionHost host;
  host.deviceList = [this] { return DeviceList; };
  host.selectedDevice = [this] { return SelectedDevice; };
  // The character count kept alongside the lines is zeroed with them.
  host.clearLog = [this] {
    ToolLogLines.clear();
    ToolLogChars = 0;
  };
  host.processMemory = [] { return CurrentProcessMemory(); };
  host.focusCueList = [this] {
    if (cuelist) cuelist->setFocus();
  };
  // With no remote link nothing is sent and the result is false.
  host.sendFollowSpot = [this](const QByteArray& bytes) {
    return remote_ && remote_->sendToFollowSpot(bytes);
  };
  host.setReadingDmxIn = [this](bool on) {
    if (dmx_) dmx_->link().ReadingDmxIn = on;
  };
  host.sendWidgetCommand = [this](const QByteArray& packet) {
    if (dmx_) dmx_->link().SendWidgetCommand(packet);
  };
  // A D2XX unit counts only with an output link, the connection setting 1 and an open interface.
  host.hasD2xxDevice = [this] { return dmx_ && S.DmxConnection == 1 && S.InterfaceOpen; };
  host.resetD2xx = [this] {
    if (dmx_) dmx_->d2xx().ResetFTDevice();
  };
  // Creating the decoder may throw; the error goes to the exception handler and the tool is told
  // false. UniqueConnection keeps repeated calls, and the connection made after construction, from
  // adding each node twice.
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
  // The Art-Net link may not exist until ensureArtNet runs, so each call checks it: with none,
  // polling fails and the node list is empty.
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
  // The fixture map is reloaded first. The save uses the current bump scene keys, and an open soft
  // patch then has its model reset so its grid is redrawn.
  host.savePatch = [this] {
    reloadFixtureMap();
    PatchContext ctx = patchContext();
    const PatchFileResult r = core_.savePatch(ctx, bumpSceneKeys());
    if (Patch && Patch->model()) Patch->model()->reset();
    return r;
  };
  host.programFolder = [] { return programFolder(); };
  host.exceptionHandler = [this](const QString& error) { MyExceptionHandler(error); };
  host.waitPumped = [this](int ms) { waitPumped(ms); };
  tools = new Ttools(core_.state(), core_.settings(), std::move(host), clock_, this);
  // Stored lines are replayed in order, so the new tool starts with the whole kept log.
  for (const QString& line : ToolLogLines) tools->Display(line);
  // A LastKey of 0 means no key has been seen yet.
  if (LastKey != 0) tools->showKey(LastKey);
  // Nodes found before the tool existed are added first; later ones arrive through the signal.
  if (artNet()) {
    for (const QString& node : artNet()->NetList) tools->nodeAdded(node);
    connect(artNet(), &TMArtnetDecoder::nodeAdded, tools, &Ttools::nodeAdded, Qt::UniqueConnection);
  }
  return *tools;
}

void Tform1::showInspectionTool() {
  Ttools& tool = inspectionTool();
  tool.show();
  tool.raise();
}
