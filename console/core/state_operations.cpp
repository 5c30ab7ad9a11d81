// The operations the windows ask of the engine state (console_core.h): each hands the state to the
// engine function that holds the rule, so that only the core and the engine write it.

#include "console/core/console_core.h"
#include "console/core/start_up.h"
#include "console/engine/closing.h"
#include "console/engine/dmx_out_writer.h"
#include "console/engine/recorded_cue.h"
#include "console/engine/selected_level_steps.h"
#include "console/engine/show_files.h"
#include "console/engine/submaster_mix.h"

void ConsoleCore::takeSettings() { startup::takeSettings(S); }
void ConsoleCore::beginRun() { startup::beginRun(S); }
bool ConsoleCore::firstActivation() { return startup::firstActivation(S); }

ShowOpening ConsoleCore::openShow(CueFile& file, CueOpenHost& host) {
  return ::openShow(S, file, host, operator_);
}

CueReadStatus ConsoleCore::readShow(CueFile& file, const QString& decimalSeparator,
                                    const QString& programFolder, CueReadHost& host, CueRowsFollow follow) {
  return ::readShow(S, file, decimalSeparator, programFolder, host, operator_, follow);
}

void ConsoleCore::newShowRows() { ::newShowRows(S); }
void ConsoleCore::newShowCues() { ::newShowCues(S); }

showlock::Stored ConsoleCore::lockShow(CueFile& file, bool locked) { return showlock::set(S, file, locked); }

void ConsoleCore::storeRecordedCue(CueFile& file, int row, CueRecord record, bool setLock) {
  ::storeRecordedCue(S, file, row, std::move(record), setLock);
}

PatchFileResult ConsoleCore::loadPatch(PatchContext& ctx) { return Loadgrid(ctx, S.Patch, patchGrid_); }
PatchFileResult ConsoleCore::newPatch(PatchContext& ctx) { return NewPatch(ctx, S.Patch, &patchGrid_); }

PatchFileResult ConsoleCore::savePatch(PatchContext& ctx, const std::array<int, 8>& bumpScenes) {
  return SavePatchfile(ctx, S.Patch, patchGrid_, S.Fixtures.FixtureStart, bumpScenes);
}

PatchFileResult ConsoleCore::loadSideFilesAtActivation(PatchContext& ctx, FixtureMapFile& mapFile) {
  return ::loadSideFilesAtActivation(ctx, S.Patch, &patchGrid_, mapFile, S.Fixtures);
}

PatchFileResult ConsoleCore::rewriteWarmUp(FixtureMapFile& mapFile, const QString& path, int warmUp) {
  return ::rewriteWarmUp(mapFile, path, warmUp, S.Fixtures);
}

bool ConsoleCore::reloadFixtureMap() { return ::reloadFixtureMap(S); }

ChannelHints ConsoleCore::loadChannelHints(int cells, const QString& programFolder) {
  return ::loadChannelHints(S, patchGrid_, cells, programFolder);
}

LedCurveRead ConsoleCore::loadLedCurve(const QString& path) { return ::loadLedCurve(S, path); }
void ConsoleCore::markLedChannels() { ::markLedChannels(S); }

ChannelSelection ConsoleCore::channelSelection(int cells, ChannelSelection::MarkChanged marked) {
  return ChannelSelection(S, cells, std::move(marked));
}

QString ConsoleCore::loadChannelGroups(const QString& path) { return ::loadChannelGroups(S, path); }
void ConsoleCore::useChannelGroups(const ChannelGroupTexts& groups) { ::useChannelGroups(S, groups); }

void ConsoleCore::stepSelectedLevels(int delta) { ::stepSelectedLevels(S, *levels_, delta); }
void ConsoleCore::wheelSelectedLevels(bool up) { ::wheelSelectedLevels(S, *levels_, up); }

void ConsoleCore::restSubmasterFaders() { ::restSubmasterFaders(S); }
void ConsoleCore::clearBumpScenes() { S.BumpSceneTable.fill(0); }

void ConsoleCore::writeNetworkLevel(int address, uint8_t level) {
  dmxout::writeAddress(S, dmxout::Writer::Network, address, level);
}

void ConsoleCore::applyInterfaceChange(const InterfaceChange& change) { ::applyInterfaceChange(change, S); }

void ConsoleCore::stopLevelsForClosing() { closing::stopLevels(S, player_.get(), bumps_.get()); }
void ConsoleCore::submasterFadersDown() { S.SubSliders.fill(0); }
void ConsoleCore::sendLiveForClosing(const std::function<void()>& send) { closing::sendLive(S, send); }
