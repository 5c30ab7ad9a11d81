// The main window's side of OSC: the host the OSC commands and sound-to-light levels work through,
// the listener opened at start-up and the sender of OSC cues.

#include "console/engine/dmx_out_writer.h"
#include "console/engine/tavro_utils.h"
#include "console/remote/osc_host.h"
#include "console/remote/osc_input.h"
#include "console/remote/osc_input_socket.h"
#include "console/remote/osc_output.h"
#include "console/remote/sound_to_light.h"
#include "console/window/main_window.h"
#include "platform/program_folder.h"

// Connects the main window to the engine core's OSC handler. The adapter answers the core's
// OscHost calls from the window's show state and forwards the others to window methods: choosing a
// cue, GO, black-out, network levels, sound-to-light band minimums and logging. createOsc must run
// first, because every other method here uses the handler, listener and sender it keeps. The
// listener opens at start-up with the OSC address and the band file.
class Tform1::OscHostAdapter : public OscHost {
 public:
  explicit OscHostAdapter(Tform1& form) : f(form) {}
  int CueCount() const override { return f.S.Cues.CueCount; }
  int cueNumber(int row) const override { return f.cueColumn(CueColumn::Number, row); }
  void chooseCue(int row, bool presets) override { f.CueListClicked(row, presets ? 1 : 0); }
  void btnPlayClick() override { f.btnPlayClick(); }
  void btnBlackClick() override { f.btnBlackClick(); }
  void keyend() override { f.keyend(); }
  int MaxChannels() const override { return f.S.MaxChannels; }
  // The addresses come from whichever patch table UseRepPlot selects, so an OSC level goes to the
  // table in use.
  std::span<const int16_t> patchAddresses(int channel) const override {
    return f.S.Patch.table(f.S.UseRepPlot).addresses(channel).span();
  }
  // The level goes into the core as a network level; it reaches the interface only when sendDMX is
  // called.
  void setOutputLevel(int address, uint8_t level) override { f.core_.writeNetworkLevel(address, level); }
  void sendDMX() override { f.sendDMX(); }
  void setEosenabled(bool enabled) override { f.Settings.Eosenabled = enabled; }
  void Readosc() override { f.osc_->bands().readMinimums(findFileNoCase(programFolder(), kS2LBandFileName)); }
  int LogLevel() const override { return f.S.LogLevel; }
  void writeLog(const QString& line) override { WriteLog(line); }
  void toolLog(const QString& line) override { f.toolLog(line); }

 private:
  Tform1& f;
};

void Tform1::createOsc() {
  oscHost_ = std::make_unique<OscHostAdapter>(*this);
  osc_ = &core_.createOsc(*oscHost_);
  oscListener_ = core_.oscListener();
  oscOut_ = core_.oscOut();
  // Preparing is kept apart from sending, so that a cue's host can be looked up before the cue
  // runs and the send itself does not wait.
  oscCuePreparer_ = [this](const QString& host, quint16 port) { return oscOut_->prepare(host, port); };
  oscCueSender_ = [this](int) {
    // A cue whose host name has not been answered yet (or has no address) runs without its message;
    // the log says so.
    if (!oscOut_->SendOSCMessage(OSCCueAddress, OSCCueArgument))
      WriteLog("OSC cue message not sent: " + oscOut_->lastError());
  };
}

void Tform1::openOscListener() {
  osc_->setOSCAddress(S.OSCAddress);
  osc_->bands().readBandFile(findFileNoCase(programFolder(), kS2LBandFileName));
  // The port number is passed again as text, for the warning shown if the listener cannot be
  // opened.
  oscListener_->activateOrWarn(S.OSCListen, QString::number(S.OSCListen));
}

bool Tform1::closeOscListener() {
  if (!oscListener_) return true;
  oscListener_->Deactivate();
  // True when there is no listener or when it is no longer active after Deactivate; false means
  // the port is still held.
  return !oscListener_->isActive();
}

void Tform1::timecodeCueSelected(int row) {
  // cueColumn gives 0 for a row outside the cue table, so an invalid row passes zeros for both the
  // start mode and the time code.
  osc_->timecode().cueSelected(cueColumn(CueColumn::StartMode, row), cueColumn(CueColumn::TimeCode, row));
}

void Tform1::timecodeCueStarted() { osc_->timecode().cueStarted(); }
