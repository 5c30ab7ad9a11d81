/*
 * Builds the console's engines on demand around one console state, which it owns or borrows, and
 * wires each engine's hooks back to itself. Sends go to the DMX output. Parts made later are
 * reached through pointers that are checked when the hook fires, so those hooks do nothing until
 * the part exists. The creation order matters: createLevels and createLoops must come before
 * createSubmasters, because its hooks copy the levels pointer and call the loops without a check.
 * Remote, OSC and MIDI, like output and Art-Net, link to each other in whichever order they are
 * made.
 */
#include "console/core/console_core.h"

#include <QCoreApplication>

#include "console/engine/dmx_out_writer.h"
#include "console/engine/preference_rules.h"
#include "console/engine/scene_file.h"
#include "console/engine/tavro_utils.h"
#include "console/output/art_net_link.h"
#include "console/output/output_host.h"
#include "console/output/widget_port.h"
#include "console/remote/midi_control.h"
#include "console/remote/midi_input.h"
#include "console/remote/osc_input.h"
#include "console/remote/osc_input_socket.h"
#include "console/remote/osc_output.h"
#include "console/remote/remote_dispatcher.h"
#include "console/remote/web_remote_launcher.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"

// The output's view of the cue fade: the cue player's timer (none before the player is made).
class ConsoleCore::PlayerFade : public OutputFade {
 public:
  // Holds the core by reference and reads player_ on each call, so one adapter serves every player
  // that createLoops makes.
  explicit PlayerFade(ConsoleCore& core) : core_(core) {}
  bool fadeTimerActive() const override { return core_.player_ && core_.player_->running(); }
  void stopFadeTimer() override {
    if (core_.player_) core_.player_->stopTimer();
  }

 private:
  ConsoleCore& core_;
};

// The core owns this state; S refers to it for the core's lifetime.
ConsoleCore::ConsoleCore(Clock& clock)
    : ownState_(std::make_unique<ConsoleState>()),
      S(*ownState_),
      clock_(clock),
      playback_(std::make_unique<Playback>(S, operator_)),
      selection_(std::make_unique<Selection>(S)) {
  logNotices();
}

// Borrows the caller's state: ownState_ stays empty, and the state must outlive the core.
ConsoleCore::ConsoleCore(ConsoleState& state, Clock& clock)
    : S(state),
      clock_(clock),
      playback_(std::make_unique<Playback>(state, operator_)),
      selection_(std::make_unique<Selection>(state)) {
  logNotices();
}

void ConsoleCore::logNotices() {
  // Notices that come while one is on screen are not shown: the log keeps them.
  operator_.setLog([](const QString& line) { WriteLog(line); });
}

ConsoleCore::~ConsoleCore() = default;

// Whatever the caller put in these four hooks is replaced; only the other hooks come from the
// caller.
ChannelLevels& ConsoleCore::createLevels(ChannelLevels::View& view, ChannelLevels::Hooks hooks) {
  hooks.sendDmx = [this] { send(); };
  hooks.writeLog = [](const QString& line) { WriteLog(line); };
  // A submaster's address moves its fader; the strips are made after the levels.
  hooks.syncSubmasterFaders = [this] {
    if (submasters_) submasters_->syncFaders();
  };
  hooks.reportNoChannel = [this] {
    operator_.tell("Could not change channel value", "Please click on a channel first to select it.",
                   DialogIcon::Error);
  };
  levels_ = std::make_unique<ChannelLevels>(S, clock_, fadeDisplay_, view, std::move(hooks));
  return *levels_;
}

DimmerCheck& ConsoleCore::createDimmerCheck(DimmerCheck::Events events) {
  dimmerCheck_ = std::make_unique<DimmerCheck>(S, clock_, std::move(events));
  return *dimmerCheck_;
}

Loops& ConsoleCore::createLoops(CuePlayer::Events events, Loops::Hooks hooks) {
  // Each call rebuilds the player, and the new player is tied to the new loops just below.
  player_ = std::make_unique<CuePlayer>(S, clock_, *playback_, std::move(events));
  hooks.send = [this] { send(); };
  // The strips' loop flag is the submaster engine's own; the strips are made after the loops.
  hooks.subLoopLoading = [this](bool loading) {
    if (submasters_) submasters_->setSubLoopLoaded(loading);
  };
  loops_ = std::make_unique<Loops>(S, clock_, operator_, *player_, std::move(hooks));
  player_->setLoops(*loops_);
  return *loops_;
}

DmxInterface& ConsoleCore::createOutput(OutputHost& host) { return createOutput(host, {}); }

DmxInterface& ConsoleCore::createOutput(OutputHost& host, DmxInterface::Parts parts) {
  // Made once and kept across output rebuilds; it looks up the current player when asked.
  if (!playerFade_) playerFade_ = std::make_unique<PlayerFade>(*this);
  dmx_ = std::make_unique<DmxInterface>(S, host, *playerFade_, operator_, std::move(parts));
  // Links an Art-Net decoder made before the output; createArtNet links it in the other order.
  if (artNet_) dmx_->setArtNet(artNet_.get());
  return *dmx_;
}

Submasters& ConsoleCore::createSubmasters() { return createSubmasters(programFolder()); }

Submasters& ConsoleCore::createSubmasters(const QString& programFolder) {
  Submasters::Hooks hooks;
  hooks.send = [this] { send(); };
  hooks.levels = levels_.get();
  // A loop-file strip plays its file through the loops (made before the strips).
  hooks.loadLoopFile = [this](int, const QString& path) { loops_->readSubmasterLoop(path); };
  hooks.startLoop = [this](int, double scale) { loops_->startSubmasterLoop(scale); };
  hooks.setLoopScale = [this](double scale) { loops_->setSubLoopScale(scale); };
  hooks.loopStopped = [this] { loops_->submasterLoopStopped(); };
  hooks.reloadPatch = [this](const QString& patchFileName) { reloadPatch(patchFileName); };
  submasters_ = std::make_unique<Submasters>(S, operator_, programFolder, std::move(hooks));
  return *submasters_;
}

BumpEngine& ConsoleCore::createBumps(BumpEngine::Hooks hooks) {
  hooks.send = [this] { send(); };
  hooks.readScene = [this](int record, QString* error) { return readScene(S.SceneFile, record, error); };
  hooks.log = [](const QString& line) { WriteLog(line); };
  bumps_ = std::make_unique<BumpEngine>(S, S, clock_, std::move(hooks));
  return *bumps_;
}

RemoteControl& ConsoleCore::createRemote(RemoteHost& host, const RemoteSettings& settings) {
  // The launcher is dropped before the remote it was built on is replaced.
  webRemote_.reset();
  remote_ = std::make_unique<RemoteControl>(host, operator_, settings, &clock_);
  webRemote_ = std::make_unique<WebRemoteLauncher>(*remote_);
  // OSC and MIDI commands take their turn with the other remote commands.
  if (osc_) osc_->setDispatcher(&remote_->dispatcher());
  if (midiMap_) midiMap_->setDispatcher(&remote_->dispatcher());
  return *remote_;
}

OscInput& ConsoleCore::createOsc(OscHost& host) {
  // The listener wraps the OSC input, so it goes before that input is replaced.
  oscListener_.reset();
  osc_ = std::make_unique<OscInput>(host, operator_);
  if (remote_) osc_->setDispatcher(&remote_->dispatcher());
  oscListener_ = std::make_unique<OscListener>(*osc_);
  oscOut_ = std::make_unique<OscCueOutput>();
  return *osc_;
}

MidiControlMap& ConsoleCore::createMidi(MidiHost& host) {
  // Any earlier MIDI input is stopped and closed before the system port takes its place.
  replaceMidiPort(makeSystemMidiPort());
  midiMap_ = std::make_unique<MidiControlMap>(S, host);
  if (remote_) midiMap_->setDispatcher(&remote_->dispatcher());
  return *midiMap_;
}

TMidiInput& ConsoleCore::replaceMidiPort(std::unique_ptr<MidiPort> port) {
  if (midiIn_) midiIn_->StopAndClose();
  midiIn_ = std::make_unique<TMidiInput>(std::move(port));
  return *midiIn_;
}

TimerList& ConsoleCore::createTimers() {
  timers_ = std::make_unique<TimerList>(clock_);
  return *timers_;
}

KeyRepeatFilter& ConsoleCore::createKeyRepeats(
    std::function<void(const KeyRepeatFilter::Release&)> released) {
  keyRepeats_ = std::make_unique<KeyRepeatFilter>(clock_, std::move(released));
  return *keyRepeats_;
}

// Each wrapper goes before what it wraps: the OSC listener before the OSC input, and the MIDI map
// before the MIDI input.
void ConsoleCore::freeWindowParts() {
  keyRepeats_.reset();
  timers_.reset();
  oscListener_.reset();
  osc_.reset();
  midiMap_.reset();
  midiIn_.reset();
}

TMArtnetDecoder& ConsoleCore::createArtNet(std::function<void(const QString&)> log) {
  // Made only once: later calls return the same decoder and ignore their log argument.
  if (!artNet_) {
    artNet_ = std::make_unique<TMArtnetDecoder>(std::move(log), S.ArtNetPort);
    if (dmx_) dmx_->setArtNet(artNet_.get());
  }
  return *artNet_;
}

void ConsoleCore::freeArtNet() {
  // Detaches the output first, so it never keeps a pointer to the destroyed decoder.
  if (dmx_) dmx_->setArtNet(nullptr);
  artNet_.reset();
}

// Null until createRemote has run.
RemoteDispatcher* ConsoleCore::dispatcher() { return remote_ ? &remote_->dispatcher() : nullptr; }

void ConsoleCore::send() {
  // Does nothing before createOutput, so hooks that fire early send nothing.
  if (dmx_) dmx_->sendDMX();
}

PatchContext ConsoleCore::patchContext() {
  PatchContext ctx(S.SoftPatchFile, S.FixtureMapFile);
  ctx.CueFileName = S.CueFileName;
  ctx.SceneFileName = S.SceneFile;
  ctx.GroupFileName = S.GroupFile;
  ctx.programFolder = programFolder();
  ctx.MaxChannels = S.MaxChannels;
  ctx.FileSource = S.FileSource;
  ctx.UseRepPlot = S.UseRepPlot;
  ctx.WarmUpLevel = S.WarmUp;
  ctx.waitPumped = [this](int ms) { clock_.waitPumped(ms); };
  // The aliasing constructor with an empty owner gives a pointer to operator_ that deletes
  // nothing; it must not be used after the core is gone.
  ctx.operatorToAsk = std::shared_ptr<Operator>(std::shared_ptr<Operator>(), &operator_);  // not owned
  return ctx;
}
