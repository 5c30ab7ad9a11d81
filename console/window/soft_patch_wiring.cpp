// The soft patch window on the main window: its menu item and tool button, and what its edits do
// to the output.

#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "console/editors/soft_patch_window.h"
#include "console/window/main_window.h"

void Tform1::createSoftPatch() {
  connect(addMenuItem("&Options", "Show Soft Patch"), &QAction::triggered, this, &Tform1::btnpatchClick);
  connect(addToolButton("btnpatch", "Patch", "Display the Softpatch tool"), &QToolButton::clicked, this,
          &Tform1::btnpatchClick);
}

TPatch& Tform1::softPatch() {
  if (Patch) return *Patch;
  SoftPatchHost host;
  host.patchContext = [this] { return patchContext(); };
  host.grid = [this]() -> PatchGrid& { return PatchGrid_; };
  host.outputChannels = [this](const std::vector<int>& channels) {
    // A newly patched address shows its channel's level at once.
    for (int channel : channels)
      if (channel >= 1 && channel <= levels_->count()) levels_->applyDirect(channel - 1);
    sendDMX();
  };
  host.focusCueList = [this] { cuelist->setFocus(); };
  host.refreshChannelHints = [this] { Loadhints(); };
  host.exceptionHandler = [this](const QString& error) { MyExceptionHandler(error); };
  host.bumpSceneTable = [this] { return bumpSceneKeys(); };
  host.loadGrid = [this](PatchContext& ctx) { return core_.loadPatch(ctx); };
  host.editDimmers = [this](int channel, const QString& text) {
    return core_.editPatchDimmers(channel, text);
  };
  host.editFixture = [this](int channel) { return core_.editPatchFixture(channel); };
  host.savePatch = [this](PatchContext& ctx, const std::array<int, 8>& bumpScenes) {
    return core_.savePatch(ctx, bumpScenes);
  };
  Patch = new TPatch(core_.state(), core_.settings(), std::move(host), clock_, this);
  // The grid reads like the cue list: its font and row height.
  Patch->patchgrid->setFont(cuelist->font());
  Patch->patchgrid->verticalHeader()->setDefaultSectionSize(cuelist->verticalHeader()->defaultSectionSize());
  return *Patch;
}

void Tform1::btnpatchClick() {
  TPatch& window = softPatch();
  window.show();
  window.raise();
}

std::array<int, 8> Tform1::bumpSceneKeys() const {
  std::array<int, 8> table{};
  for (size_t k = 0; k < table.size(); ++k) table[k] = S.Bumps.sceneOf(int(k));
  return table;
}
