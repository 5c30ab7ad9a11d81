// The operations the windows ask of the engine state (console_core.h): each hands the state to the
// engine function that holds the rule, so that only the core and the engine write it.

#include <QCoreApplication>
#include <optional>

#include "console/core/console_core.h"
#include "console/core/start_up.h"
#include "console/engine/closing.h"
#include "console/engine/cue_edit.h"
#include "console/engine/dmx_out_writer.h"
#include "console/engine/preference_rules.h"
#include "console/engine/recorded_cue.h"
#include "console/engine/selected_level_steps.h"
#include "console/engine/show_files.h"
#include "console/engine/submaster_mix.h"

// Most methods hand the engine state S to a free engine function, together with whatever
// core-owned pieces that function needs: operator_, patchGrid_, levels_, player_, submasters_ and
// backup_. Some methods also fix an order of their own. openShow sets the new file name and side
// files before the open and puts back the old ones when the previous show was kept.
// answerUnrecorded lowers faders and runs the chosen follow-up before it settles the question.
// blackOut holds an edits-update guard from the level black-out through the fader rest and the
// dropping of the unrecorded flag.
void ConsoleCore::takeSettings() { startup::takeSettings(S); }
void ConsoleCore::beginRun() { startup::beginRun(S); }
bool ConsoleCore::firstActivation() { return startup::firstActivation(S); }

ShowOpening ConsoleCore::openShow(const QString& path, CueFile& file, CueOpenHost& host) {
  S.CueFileName = path;
  // The path is stored first so that deriveSideFiles works from the show being opened, not the one
  // still open.
  deriveSideFiles();
  // The leading :: is needed: inside the member, an unqualified openShow would find this member
  // and hide the free engine function. The same holds for the other ::-qualified calls below.
  ShowOpening opening = ::openShow(S, file, host, operator_);
  if (opening.keptPrevious) {
    // The show that was open stays the show, with its own side files.
    S.CueFileName = opening.previous;
    deriveSideFiles();
  }
  return opening;
}

CueReadStatus ConsoleCore::readShow(CueFile& file, const QString& decimalSeparator,
                                    const QString& programFolder, CueReadHost& host,
                                    const std::optional<CueRowMap>& moved) {
  return ::readShow(S, file, decimalSeparator, programFolder, host, operator_, moved);
}

CueReadStatus ConsoleCore::followShowChange(CueFile& file, const CueFileChange& change,
                                            const QString& decimalSeparator, const QString& programFolder,
                                            CueReadHost& host) {
  return ::followShowChange(S, file, change, decimalSeparator, programFolder, host, operator_);
}

void ConsoleCore::newShowRows() { ::newShowRows(S); }
void ConsoleCore::newShowCues() { ::newShowCues(S); }

showlock::Stored ConsoleCore::lockShow(CueFile& file, bool locked) { return showlock::set(S, file, locked); }

CueEditOutcome ConsoleCore::applyCueEdit(const CueEdit& edit, CueFile& file, Operator& op) {
  return ::applyCueEdit(edit, S, file, op);
}

void ConsoleCore::backUp(CueFile& file, CueBackupHost& host) {
  // The backup is flagged as pending in backup_ before dobackup is given backup_ along with the
  // forced-backup and start-memory settings.
  backup_.BackupPending = true;
  dobackup(S.CueFileName, file, backup_, S.ForcedBackup, S.StartMemory, host, operator_);
}

void ConsoleCore::closingBackup(CueFile& file, CueBackupHost& host) {
  backup_.BackupCounter = 5;
  // Any exception from the closing backup is swallowed and the pending flag cleared, so closing
  // goes on even when the backup fails.
  try {
    backUp(file, host);
  } catch (...) {
    backup_.BackupPending = false;
  }
}

void ConsoleCore::storeRecordedCue(CueFile& file, int row, CueRecord record, bool setLock) {
  ::storeRecordedCue(S, file, row, std::move(record), setLock);
}

bool ConsoleCore::unrecordedNeedsQuestion() { return S.Unrecorded.needsQuestion(S.Cues, S.Rows); }

UnrecordedAnswer ConsoleCore::answerUnrecorded(DialogResult answer, bool submasterWindowShown,
                                               const UnrecordedActions& act) {
  const UnrecordedAnswer a = S.Unrecorded.answered(answer, S.Cues, submasterWindowShown);
  // Faders are lowered only when the answer asks for it and a submaster window object exists.
  // Every one of the kSubmasterCount faders goes to 0.
  if (a.fadersDown && submasters_)
    for (int k = 0; k < kSubmasterCount; ++k) submasters_->setFader(k, 0);
  using Then = UnrecordedAnswer::Then;
  // An empty std::function throws bad_function_call when called, so every follow-up is checked
  // first. record is checked inline because it needs the answer's row.
  const auto run = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (a.then) {
    case Then::Record:
      if (act.record) act.record(a.row);
      break;
    case Then::CueGone:
      run(act.cueGone);
      break;
    case Then::Replay:
      run(act.replay);
      break;
    case Then::SaveNew:
      run(act.saveNew);
      break;
    case Then::Nothing:
      break;
  }
  // Settling comes after the follow-up, so the chosen action still sees the question in its
  // unsettled state.
  S.Unrecorded.settled(a);
  return a;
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

// levels_ is dereferenced without a check, so stepping and wheeling need the level editor to be
// present.
void ConsoleCore::stepSelectedLevels(int delta) { ::stepSelectedLevels(S, *levels_, delta); }
void ConsoleCore::wheelSelectedLevels(bool up) { ::wheelSelectedLevels(S, *levels_, up); }

bool ConsoleCore::blackOut() {
  // The level edits and the faders' return to rest show the program's own writes, never an
  // operator's change, until the black-out is done.
  std::optional<ChannelLevels::EditsUpdate> updating;
  // Without a player object there is no black-out. The function then returns false and leaves the
  // level edits alone.
  const bool black = player_ && player_->blackOut();
  if (black && levels_) {
    // The guard is emplaced only on a real black-out. It then lives until return, which also
    // covers the fader rest, the sync and the dropped flag below.
    updating.emplace(*levels_);
    levels_->blackOut();
    levels_->sendAsCueLevels();
  }
  // The faders rest and the unrecorded flag is dropped whether or not the black-out took place.
  restSubmasterFaders();
  if (submasters_) submasters_->syncFaders();
  S.Unrecorded.dropped();
  return black;
}

void ConsoleCore::restSubmasterFaders() { ::restSubmasterFaders(S); }
void ConsoleCore::clearBumpScenes() { S.Bumps.clearScenes(); }

void ConsoleCore::writeNetworkLevel(int address, uint8_t level) {
  dmxout::writeAddress(S, dmxout::Writer::Network, address, level);
}

void ConsoleCore::applyInterfaceChange(const InterfaceChange& change) { ::applyInterfaceChange(change, S); }

void ConsoleCore::stopLevelsForClosing() { closing::stopLevels(S, player_.get(), bumps_.get()); }
void ConsoleCore::submasterFadersDown() { S.SubFaders.allDown(); }
void ConsoleCore::sendLiveForClosing(const std::function<void()>& send) { closing::sendLive(S, send); }

PatchEdit ConsoleCore::editPatchDimmers(int channel, const QString& text) {
  // S.UseRepPlot picks which of the patch's tables the dimmer edit checks against.
  return applyDimmerEdit(patchGrid_, S.Patch, S.Patch.table(S.UseRepPlot), S.MaxChannels, channel, text);
}

PatchEdit ConsoleCore::editPatchFixture(int channel) {
  return applyFixtureEdit(patchGrid_, S.Patch.table(S.UseRepPlot), S.MaxChannels, channel);
}

PatchFileResult ConsoleCore::installFixture(PatchContext& ctx, const std::array<int, 8>& bumpScenes,
                                            int start, const FixtureTypeRecord& type,
                                            const FixtureChannelTable& table, const QString& note,
                                            const FixtureLibrary& library) {
  // The context only bundles references to the core's patch, grid and fixtures for one call. Each
  // call builds it anew.
  FixtureInstallContext ic{ctx, S.Patch, patchGrid_, S.Fixtures, bumpScenes};
  return Newfixture(ic, start, type, table, note, library);
}

PatchFileResult ConsoleCore::removeFixture(PatchContext& ctx, const std::array<int, 8>& bumpScenes,
                                           int start) {
  FixtureInstallContext ic{ctx, S.Patch, patchGrid_, S.Fixtures, bumpScenes};
  return DelAddress(ic, start);
}

PatchFileResult ConsoleCore::clearFixtureType(int typeId) {
  return clearTypeFromMap(S.FixtureMapFile, S.Fixtures, S.MaxChannels, typeId);
}

ScrollerSaveResult ConsoleCore::saveScrollerList(const QString& memo, Operator& op) {
  return ::saveScrollerList(S.FixtureMapFile, S.Fixtures, S.MaxChannels, memo, op);
}

void ConsoleCore::setScrollerRange(bool to255) { applyScrollerRange(S, to255); }

void ConsoleCore::writePreviewBytes(const std::vector<DmxByteWrite>& writes) {
  // Preview writes carry zero-based indices, while addresses start at 1. Index 0 goes to address
  // 1, and index 511 to address 512.
  for (const DmxByteWrite& w : writes)
    dmxout::writeAddress(S, dmxout::Writer::FixtureMix, w.index + 1, w.value);
}

void ConsoleCore::reloadPatch(const QString& patchFileName) {
  // The file name is stored before loading, so a later reload reads the same file even if this one
  // fails.
  S.SoftPatchFile = patchFileName;
  // A context supplied by the patch-reading hooks takes precedence; otherwise the core's own
  // patchContext is used.
  PatchContext ctx = patchReading_.context ? patchReading_.context() : patchContext();
  const PatchFileResult r = Loadgrid(ctx, S.Patch, patchGrid_);
  if (r.ok()) return;
  // Failures go to the hook when one is set. Otherwise the operator is told, with the application
  // name as the title.
  if (patchReading_.failed)
    patchReading_.failed(r.error);
  else
    operator_.tell(QCoreApplication::applicationName(), r.error, DialogIcon::Error);
}
