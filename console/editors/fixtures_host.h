#pragma once

// What the fixtures window and the fixture type editor need of the main window. The comments name
// the main window's part each method stands for.

#include <QString>
#include <array>
#include <vector>

#include "console/engine/channel_levels.h"
#include "console/patch/fixture_colour_mix.h"
#include "console/patch/fixture_install.h"
#include "console/patch/patch_context.h"

class Operator;
struct ConsoleState;
struct SessionState;
class QWidget;

class FixturesHost {
 public:
  virtual ~FixturesHost() = default;
  // The engine state: channel count, output buffer, patch tables, fixture map, settings, flags,
  // read only.
  virtual const ConsoleState& state() = 0;
  // The session flags the windows change (the unrecorded changes).
  virtual SessionState& session() = 0;
  // The soft patch context of the open show.
  virtual PatchContext patchContext() = 0;
  // The scene played by each bump key F5..F12 (0 = none), for the soft patch's bump-key check when
  // an install or a removal saves the patch: a key that plays a scene is no bump key.
  virtual std::array<int, 8> bumpSceneTable() = 0;

  // ---- The patch and the fixture map, changed by the core's operations ----
  // A fixture of `type` installed at start address `start` (Newfixture), or the one there removed
  // (DelAddress), in the patch, the soft patch grid and the fixture map; the soft patch is saved.
  virtual PatchFileResult installFixture(PatchContext& ctx, int start, const FixtureTypeRecord& type,
                                         const FixtureChannelTable& table, const QString& note,
                                         const FixtureLibrary& library) = 0;
  virtual PatchFileResult removeFixture(PatchContext& ctx, int start) = 0;
  // A deleted fixture type's entries leave the fixture map (clearTypeFromMap).
  virtual PatchFileResult clearFixtureType(int typeId) = 0;
  // The mover and colour scroller list typed as `memo` (saveScrollerList).
  virtual ScrollerSaveResult saveScrollerList(const QString& memo, Operator& op) = 0;
  // The colour preview's bytes into the output buffer (as the fixture mix writes them); the caller
  // sends.
  virtual void writePreviewBytes(const std::vector<DmxByteWrite>& writes) = 0;
  // The program's folder (library, channel tables, gel files) and the program's own path.
  virtual QString programFolder() = 0;
  virtual QString programPath() = 0;

  // Channel level edits, by 0-based index (channel number - 1).
  virtual int levelEditCount() = 0;
  virtual QString levelEditText(int index) = 0;
  // An ordinary edit: the level path takes it as the operator's change.
  virtual void setLevelEditText(int index, const QString& text) = 0;
  // Shown only: never taken as a change (the caller holds updateLevelEdits()).
  virtual void setLevelEditTextQuietly(int index, const QString& text) = 0;
  // A span of the program's own writes of the level edits, from the levels that own them: while the
  // returned guard lives, an ordinary edit (setLevelEditText) is not the operator's change.
  virtual ChannelLevels::EditsUpdate updateLevelEdits() = 0;
  // Such a span is open (the fields being loaded are not changed by hand either).
  virtual bool updatingLevelEdits() = 0;
  // The 0-based edit index of the intensity channel of the fixture at a start address (-1 none).
  virtual int ledintens(int start) = 0;

  // `sendDMX`: the output buffer goes to the interface.
  virtual void sendDMX() = 0;
  // A pumped wait on the console's clock.
  virtual void waitPumped(int ms) = 0;
  // `Loadhints`: the main window rereads the fixture map and its channel hints.
  virtual void refreshChannelHints() {}
  // The open dialog of the main window; empty when cancelled.
  virtual QString openFile(const OpenFileRequest& /*request*/) { return {}; }
  // The application's error handler (file and parse errors that end an operation).
  virtual void reportError(const QString& /*message*/) {}
  // Focus to the cue list.
  virtual void focusCueList() {}
  // Arms the one-shot timer event "colorpicker".
  virtual void armColourPicker() {}
  // A trace line at a level (the inspection tool's log).
  virtual void trace(int /*level*/, const QString& /*line*/) {}
  // The main window, for placing dialogs.
  virtual QWidget* window() { return nullptr; }
};
