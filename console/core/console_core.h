#pragma once

// The console without its windows: the state, the engine objects, the output and the remote
// commands' dispatcher live here, and the windows are handed references to them. The program makes
// one core and then its main window over it; the tests make a core of their own, with or without a
// window.
//
// The parts are made one at a time, by the main window's start-up, in the order that start-up has
// always had (the interface is probed before the show is read, the bump timers take the fade
// interval the settings gave, the remote servers take the ports read from them). A part that needs
// the window (to paint, to ask, to log) gets its hooks or host from the window when it is made.

#include <functional>
#include <memory>

#include "console/core/new_show.h"
#include "console/engine/bump_engine.h"
#include "console/engine/channel_hints.h"
#include "console/engine/channel_levels.h"
#include "console/engine/channel_selection.h"
#include "console/engine/console_state.h"
#include "console/engine/cue_backup.h"
#include "console/engine/cue_player.h"
#include "console/engine/cue_selection.h"
#include "console/engine/dimmer_check.h"
#include "console/engine/fade_display.h"
#include "console/engine/key_repeat_filter.h"
#include "console/engine/led_curve.h"
#include "console/engine/loops.h"
#include "console/engine/playback.h"
#include "console/engine/show_lock.h"
#include "console/engine/show_opening.h"
#include "console/engine/show_timer.h"
#include "console/engine/submasters.h"
#include "console/output/dmx_interface.h"
#include "console/output/interface_selection.h"
#include "console/patch/fixture_colour_mix.h"
#include "console/patch/fixture_install.h"
#include "console/patch/patch_editing.h"
#include "console/patch/soft_patch_file.h"
#include "console/remote/remote_control.h"
#include "platform/clock.h"
#include "platform/operator.h"

struct CueEdit;
struct CueEditOutcome;
class MidiControlMap;
class MidiHost;
class MidiPort;
class OscCueOutput;
class OscHost;
class OscInput;
class OscListener;
class OutputHost;
class RemoteDispatcher;
class RemoteHost;
class TMArtnetDecoder;
class TMidiInput;
class TimerList;
class WebRemoteLauncher;

class ConsoleCore {
 public:
  // A core over a state of its own (the program).
  explicit ConsoleCore(Clock& clock);
  // A core over the caller's state, which outlives it (tests set the state up before start-up).
  ConsoleCore(ConsoleState& state, Clock& clock);
  ~ConsoleCore();
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  // What the windows and editors see of the state: all of it to read, and apart the two parts they
  // change themselves, the settings the operator chooses and this run's session flags. Engine state
  // is changed only by the engine objects and the operations below, so a write to it from a window
  // does not compile.
  const ConsoleState& state() const { return S; }
  ConsoleSettings& settings() { return S; }
  SessionState& session() { return S; }

  // ---- Operations the windows ask of the engine state ----
  // Start-up: the settings taken as the run's bounds, the run's first state, the first activation's
  // work (true the first time).
  void takeSettings();
  void beginRun();
  bool firstActivation();
  // The show: opened, read again, replaced by a new one, locked or unlocked, a cue recorded.
  // The show of cue file `path` opened: it becomes the show with its side files, unless it could not
  // be read over a show that stays open (ShowOpening::keptPrevious).
  ShowOpening openShow(const QString& path, CueFile& file, CueOpenHost& host);
  CueReadStatus readShow(CueFile& file, const QString& decimalSeparator, const QString& programFolder,
                         CueReadHost& host, const std::optional<CueRowMap>& moved);
  // After the console's own change of the show's cue file: the tables follow what it wrote.
  CueReadStatus followShowChange(CueFile& file, const CueFileChange& change, const QString& decimalSeparator,
                                 const QString& programFolder, CueReadHost& host);
  void newShowRows();
  void newShowCues();
  // The side files' names from the open cue file and FileSource (the program's, or beside the show).
  void deriveSideFiles();
  // New Show, after the operator was offered to record what is unrecorded: the procedure of
  // core/new_show.h over the show's open files. True when a new show was made.
  bool makeNewShow(NewShowHost& host, CueFile& cueFile, FixtureMapFile& mapFile);
  // Another show was opened or made: the commands from outside still waiting for the one before are
  // refused (each says so), not run on this one.
  void showReplaced();
  showlock::Stored lockShow(CueFile& file, bool locked);
  void storeRecordedCue(CueFile& file, int row, CueRecord record, bool setLock);
  // The live changes not yet recorded, before another cue is chosen: false when there is nothing to
  // ask about (without a cue to go into they are dropped at once). Then the operator's answer: the
  // submaster faders in view go down for good on a record, `act` carries out what the answer asks
  // for, and the changes end (recorded or dropped) once it has.
  struct UnrecordedActions {
    std::function<void(int row)> record;  // the live levels into the cue of `row`
    std::function<void()> cueGone;        // "Yes", but the changes' cue is no longer in the list
    std::function<void()> replay;         // "No": the selected cue again, at once
    std::function<void()> saveNew;        // "Save New": a new cue is to take them
  };
  bool unrecordedNeedsQuestion();
  UnrecordedAnswer answerUnrecorded(DialogResult answer, bool submasterWindowShown,
                                    const UnrecordedActions& act);
  // The cue editor's Save: the edit written to the file and the tables read again.
  CueEditOutcome applyCueEdit(const CueEdit& edit, CueFile& file, Operator& op);
  // The soft patch and the fixture map of the show, read or made into the state's tables and the grid.
  PatchFileResult loadPatch(PatchContext& ctx);
  PatchFileResult newPatch(PatchContext& ctx);
  PatchFileResult savePatch(PatchContext& ctx, const std::array<int, 8>& bumpScenes);
  PatchFileResult loadSideFilesAtActivation(PatchContext& ctx, FixtureMapFile& mapFile);
  PatchFileResult rewriteWarmUp(FixtureMapFile& mapFile, const QString& path, int warmUp);
  bool reloadFixtureMap();
  ChannelHints loadChannelHints(int cells, const QString& programFolder);
  // The LED curve file and the LED channels of the fixture map.
  LedCurveRead loadLedCurve(const QString& path);
  void markLedChannels();
  // The channel selection over `cells` level cells; `marked` paints a cell's mark.
  ChannelSelection channelSelection(int cells, ChannelSelection::MarkChanged marked);
  QString loadChannelGroups(const QString& path);
  void useChannelGroups(const ChannelGroupTexts& groups);
  // A level step or a wheel notch on every selected channel.
  void stepSelectedLevels(int delta);
  void wheelSelectedLevels(bool up);
  // Black-out: with an interface open, the fade, the bump fade-backs and the dimmer check end, every
  // channel goes to its warm-up level (shown in its cell) and that is what the cue levels hold; in
  // any case every submaster fader returns to rest. True when the stage was blacked out (the
  // console is then live).
  bool blackOut();
  // The submaster faders at rest, and no bump key plays a scene of the previous show.
  void restSubmasterFaders();
  void clearBumpScenes();
  // A level a network source writes to an address.
  void writeNetworkLevel(int address, uint8_t level);
  // A chosen interface, connection or port stored for the restart.
  void applyInterfaceChange(const InterfaceChange& change);
  // Closing: fades, bumps and levels stopped; every submaster fader down; live mode for the last
  // frame, which `send` sends.
  void stopLevelsForClosing();
  void submasterFadersDown();
  void sendLiveForClosing(const std::function<void()>& send);

  Clock& clock() { return clock_; }
  // Whom the engine, the output and the remote side put their questions to: the message dialogs.
  DialogOperator& questions() { return operator_; }

  Playback& playback() { return *playback_; }
  Selection& selection() { return *selection_; }
  // The display of a fading cue's time, which the levels ask before a change counts as unrecorded.
  FadeDisplay& fadeDisplay() { return fadeDisplay_; }
  // The show timer of the main window's clock.
  ShowTimer& showTimer() { return showTimer_; }

  // ---- Made at start-up, in this order ----
  // The channels' levels, with the grid as their view (made with the main window's grid, before the
  // loops). Their output, their log, the submaster faders they move and the report of a level
  // without a channel are wired here; `hooks` is the rest.
  ChannelLevels& createLevels(ChannelLevels::View& view, ChannelLevels::Hooks hooks);
  // The cue player, reporting to `events`, and the loops that start cues on it. The loops' output
  // and the submaster strips' loop flag are wired here; `hooks` is the rest.
  Loops& createLoops(CuePlayer::Events events, Loops::Hooks hooks);
  // The DMX interface, reporting to `host`; `parts` replaces the serial port or the D2XX driver. It
  // sees the cue player's fade timer (the loops are made first).
  DmxInterface& createOutput(OutputHost& host);
  DmxInterface& createOutput(OutputHost& host, DmxInterface::Parts parts);
  // The submaster strips, after the loops; their window attaches its hooks (Submasters::setHooks).
  // Their output, the levels they record and show (made before them), their loop files (played by
  // the loops) and the soft patch reload of the rep plot are wired here. The rep plot's files are in
  // `programFolder` (the program's folder when not given).
  Submasters& createSubmasters();
  Submasters& createSubmasters(const QString& programFolder);
  // The dimmer check, reporting to `events` (made with the main window, before its start-up).
  DimmerCheck& createDimmerCheck(DimmerCheck::Events events);
  // The bump keys. Their output, the scene file and the log are wired here; `hooks` is the rest.
  BumpEngine& createBumps(BumpEngine::Hooks hooks);
  // The remote commands (TCP, follow-spot, companion link, pipe), their dispatcher and the web
  // remote's launcher. OSC and MIDI commands made before them take their turn with them.
  RemoteControl& createRemote(RemoteHost& host, const RemoteSettings& settings);
  // The OSC input over `host` (commands, time code, sound-to-light levels), its listener and the
  // sender of OSC cues.
  OscInput& createOsc(OscHost& host);
  // MIDI input from the system's MIDI and its control map over `host`.
  MidiControlMap& createMidi(MidiHost& host);
  // Another MIDI system in place of the input's (tests: a fake one); the old input is closed first.
  TMidiInput& replaceMidiPort(std::unique_ptr<MidiPort> port);
  // The timer list; its maker declares the events.
  TimerList& createTimers();
  // The filter of a held key's auto-repeats; `released` gets each key really let go.
  KeyRepeatFilter& createKeyRepeats(std::function<void(const KeyRepeatFilter::Release&)> released);
  // The parts made over a window's host or handlers (OSC input, MIDI, timer list, key repeats) go
  // with that window: nothing they do afterwards reaches it.
  void freeWindowParts();

  // The Art-Net link on S.ArtNetPort, made when first needed and handed to the output; throws
  // std::runtime_error when the port is taken. `log` gets its lines for the inspection tool.
  TMArtnetDecoder& createArtNet(std::function<void(const QString&)> log);
  void freeArtNet();

  // Null until made.
  ChannelLevels* levels() { return levels_.get(); }
  CuePlayer* player() { return player_.get(); }
  Loops* loops() { return loops_.get(); }
  DmxInterface* output() { return dmx_.get(); }
  TMArtnetDecoder* artNet() { return artNet_.get(); }
  Submasters* submasters() { return submasters_.get(); }
  BumpEngine* bumps() { return bumps_.get(); }
  RemoteControl* remote() { return remote_.get(); }
  RemoteDispatcher* dispatcher();
  WebRemoteLauncher* webRemote() { return webRemote_.get(); }
  OscInput* osc() { return osc_.get(); }
  OscListener* oscListener() { return oscListener_.get(); }
  OscCueOutput* oscOut() { return oscOut_.get(); }
  TMidiInput* midiInput() { return midiIn_.get(); }
  MidiControlMap* midiMap() { return midiMap_.get(); }
  TimerList* timers() { return timers_.get(); }
  KeyRepeatFilter* keyRepeats() { return keyRepeats_.get(); }
  // The timed cue-file backup: its counter, and whether a backup is still pending (the closing waits
  // for it). backUp() is a request (a copy on every fifth); closingBackup() makes the copy now, and a
  // copy that fails does not keep the console from closing.
  const CueBackupState& backup() const { return backup_; }
  void backUp(CueFile& file, CueBackupHost& host);
  void closingBackup(CueFile& file, CueBackupHost& host);

  // The output buffer goes to the open interface (nothing before the output is made).
  void send();

  // The soft patch as its window edits it; the show's patch file is read into it.
  PatchGrid& patchGrid() { return patchGrid_; }
  // The patch files of the state, pumped waits on the clock and questions to the operator; the main
  // window adds its file chooser, its LED intensity lookup and places the questions over itself.
  PatchContext patchContext();
  // The soft patch read again from `patchFileName` into the state's tables and the grid.
  void reloadPatch(const QString& patchFileName);
  // How reloadPatch reads: the main window's context (its file chooser, its LED intensity lookup,
  // its questions placed over it) and its error handler. The window attaches them and detaches them
  // (an empty set) when it goes.
  struct PatchReading {
    std::function<PatchContext()> context;               // unset: patchContext()
    std::function<void(const QString& message)> failed;  // unset: an error message to the operator
  };
  void setPatchReading(PatchReading reading) { patchReading_ = std::move(reading); }

  // ---- The soft patch and the fixture map as their windows edit them ----
  // (Reading and saving the soft patch: loadPatch, savePatch above.)
  // A dimmer list typed into `channel`'s dimmer cell, or a fixture number typed for it: into the
  // grid and the live dimmer table (the rep plot's while it is used).
  PatchEdit editPatchDimmers(int channel, const QString& text);
  PatchEdit editPatchFixture(int channel);
  // A fixture of `type` installed at start address `start`, or the one there removed, in the patch,
  // the grid and the fixture map; the soft patch is saved.
  PatchFileResult installFixture(PatchContext& ctx, const std::array<int, 8>& bumpScenes, int start,
                                 const FixtureTypeRecord& type, const FixtureChannelTable& table,
                                 const QString& note, const FixtureLibrary& library);
  PatchFileResult removeFixture(PatchContext& ctx, const std::array<int, 8>& bumpScenes, int start);
  // A deleted fixture type's entries leave the fixture map (clearTypeFromMap).
  PatchFileResult clearFixtureType(int typeId);
  // The mover and colour scroller list typed as `memo` (saveScrollerList).
  ScrollerSaveResult saveScrollerList(const QString& memo, Operator& op);
  // The scrollers' range chosen in the preferences (applyScrollerRange).
  void setScrollerRange(bool to255);
  // The fixtures window's colour preview: bytes of the output buffer, written as the fixture mix
  // writes them (nothing beyond the channel count). The caller sends.
  void writePreviewBytes(const std::vector<DmxByteWrite>& writes);

 private:
  class PlayerFade;

  std::unique_ptr<ConsoleState> ownState_;
  ConsoleState& S;
  Clock& clock_;
  void logNotices();
  DialogOperator operator_;
  PatchGrid patchGrid_;
  PatchReading patchReading_;
  FadeDisplay fadeDisplay_{clock_};
  ShowTimer showTimer_;
  std::unique_ptr<Playback> playback_;
  std::unique_ptr<Selection> selection_;
  std::unique_ptr<ChannelLevels> levels_;
  std::unique_ptr<DimmerCheck> dimmerCheck_;
  std::unique_ptr<CuePlayer> player_;
  std::unique_ptr<Loops> loops_;
  std::unique_ptr<TMArtnetDecoder> artNet_;  // outlives dmx_, which sends through it
  std::unique_ptr<PlayerFade> playerFade_;   // outlives dmx_, which asks it
  std::unique_ptr<DmxInterface> dmx_;
  std::unique_ptr<RemoteControl> remote_;
  std::unique_ptr<Submasters> submasters_;
  std::unique_ptr<BumpEngine> bumps_;
  std::unique_ptr<WebRemoteLauncher> webRemote_;  // before remote_ goes
  std::unique_ptr<OscInput> osc_;
  std::unique_ptr<OscListener> oscListener_;  // before osc_ goes
  std::unique_ptr<OscCueOutput> oscOut_;
  std::unique_ptr<TMidiInput> midiIn_;
  std::unique_ptr<MidiControlMap> midiMap_;
  std::unique_ptr<TimerList> timers_;
  std::unique_ptr<KeyRepeatFilter> keyRepeats_;
  CueBackupState backup_;
};
