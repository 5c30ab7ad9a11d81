// The main window's side of the remote text commands: the host the command interpreter works
// through, the servers started at start-up and the links playback uses.

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <stdexcept>

#include "console/engine/tavro_utils.h"
#include "console/remote/midi_control.h"
#include "console/remote/osc_input.h"
#include "console/remote/remote_control.h"
#include "console/remote/remote_dispatcher.h"
#include "console/remote/remote_host.h"
#include "console/remote/web_remote_launcher.h"
#include "console/window/main_window.h"
#include "console/window/operator_window_watch.h"
#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "platform/pumped_wait.h"
#include "platform/timer_list.h"

// Every override forwards to the form it was built with, reading its settings and rows or calling
// its handlers, so the interpreter never touches the window directly. It keeps only a reference to
// that form, so it must not outlive it.
class Tform1::RemoteHostAdapter : public RemoteHost {
 public:
  explicit RemoteHostAdapter(Tform1& form) : f(form) {}
  int CueCount() const override { return f.S.Cues.CueCount; }
  // Number and colour come from the same cueColumn lookup, chosen by column, so both follow that
  // lookup's handling of the row.
  int cueNumber(int row) const override { return f.cueColumn(CueColumn::Number, row); }
  int cueColour(int row) const override { return f.cueColumn(CueColumn::RowColour, row); }
  QByteArray cueDescription(int row) const override {
    // A row that validRow rejects gives an empty description instead of indexing CueTexts with it.
    return f.validRow(row) ? f.S.Cues.CueTexts[CueTextColumn::Description][row] : QByteArray();
  }
  int CurrentCue() const override { return f.S.Rows.CurrentCue(); }
  void setCurrentCue(int row) override { f.player_->setCurrentCue(row); }
  // The interpreter's flag becomes the second argument of CueListClicked: true passes 1 and false
  // passes 0.
  void chooseCue(int row, bool presets) override { f.CueListClicked(row, presets ? 1 : 0); }
  void btnPlayClick() override { f.btnPlayClick(); }
  void SendCue() override { f.SendCue(); }
  void btnstoploopClick() override { f.btnstoploopClick(); }
  void keyend() override { f.keyend(); }
  void GoBack() override { f.GoBack(); }
  void btnRecordClick() override { f.btnRecordClick(); }
  void mreset() override { f.mreset(); }
  int MaxChannels() const override { return f.S.MaxChannels; }
  bool isRawChannel(int channel) const override { return f.S.RawChannels[channel]; }
  // What the channel's entry shows, a level still being typed included.
  QString channelLevel(int channel) const override { return f.levels_->text(channel - 1); }
  // The interpreter numbers channels from 1 and the level entries are indexed from 0, so channel 1
  // is entry 0, both when read above and when set here.
  void setChannelLevel(int channel, const QString& text) override {
    f.levels_->setCommanded(channel - 1, text);
  }
  void setCurrentLevel(int channel, float level) override { f.levels_->setLiveLevel(channel, level); }
  void sendDMX() override { f.sendDMX(); }
  void setRemoteEdited(bool edited) override { f.RemoteEdited = edited; }
  int LogLevel() const override { return f.S.LogLevel; }
  void toolLog(const QString& line) override { f.toolLog(line); }
  // Unlike toolLog, this goes to the free WriteLog and not to a member of the form.
  void writeLog(const QString& line) override { WriteLog(line); }
  void setToolSendCaption(const QString& caption) override { f.ToolSendCaption = caption; }
  void focusCueList() override { f.cuelist->setFocus(); }
  void reportError(const QString& message) override { f.MyExceptionHandler(message); }

 private:
  Tform1& f;
};

// The host must exist before core_.createRemote, which takes it by reference. remote_ is taken
// from a reference the core returns, so the core holds the control, not the form.
void Tform1::createRemote() {
  remoteHost_ = std::make_unique<RemoteHostAdapter>(*this);
  RemoteSettings settings;
  settings.remotePort = quint16(S.RemotePort);
  settings.followSpotPort = quint16(S.FSPort);
  settings.netPort = quint16(S.NetPort);
  settings.peerAddress = S.PeerAddress;
  settings.pipeName = S.RemotePipeName;
  remote_ = &core_.createRemote(*remoteHost_, settings);
  // Override cursors stack in Qt: each change to connecting pushes the wait cursor and each change
  // back pops it, so the two must come in pairs.
  connect(remote_, &RemoteControl::connectingChanged, this, [](bool connecting) {
    if (connecting)
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
      QGuiApplication::restoreOverrideCursor();
  });
  webRemote_ = core_.webRemote();
  // These senders reach the remote through remote_, so they can only be used once it is set here.
  // The follow-spot sender ignores its number and the reply sender ignores its text.
  peerSender_ = [this](const QString& text) { remote_->sendToCompanion(text); };
  followSpotSender_ = [this](int) { remote_->SendFScue(); };
  replySender_ = [this](const QString&) { remote_->replyDone(); };
  remoteSaveRequest_ = [this] { return remote_->sendSaveRequest(); };
  // Each indicator shows a short mark with a tooltip while connected, and an empty text and
  // tooltip otherwise.
  connect(remote_, &RemoteControl::vqlremoteChanged, this, [this](bool shown) {
    vqlremote->setText(shown ? "R" : "");
    vqlremote->setToolTip(shown ? "Connected to Remote" : "");
  });
  connect(remote_, &RemoteControl::fsconnChanged, this, [this](bool shown) {
    fsconn->setText(shown ? "F" : "");
    fsconn->setToolTip(shown ? "Connected to Follow Spot display" : "");
  });
  connect(remote_, &RemoteControl::netconnChanged, this, [this](bool shown) {
    // Besides the indicator, the peer's state is recorded in Session.PeerConnected.
    Session.PeerConnected = shown;
    netconn->setText(shown ? "⇄" : "");
    netconn->setToolTip(shown ? "Connected to Stagora" : "");
  });
}

void Tform1::holdRemoteWhileOperatorWindowsOpen() {
  // A command from outside must not change what the operator is working on in a dialog, a file
  // chooser or the cue editor (a cue selected, recorded or played under it): it waits until they
  // are closed, then runs in the order it arrived.
  operatorWindows_ = std::make_unique<OperatorWindowWatch>([this](bool open) {
    // A change reported before the remote exists is ignored. Otherwise each open holds the
    // dispatcher's queue and each close releases it.
    if (!remote_) return;
    if (open)
      remote_->dispatcher().hold();
    else
      remote_->dispatcher().release();
  });
  // Only a cue editor that already exists is watched by this call.
  if (EditCue_) operatorWindows_->watchWhileShown(EditCue_.get());
}

// Recording is done by the editing object; the form's handler only forwards to it.
void Tform1::btnRecordClick() { editing_->btnRecordClick(); }

void Tform1::menWebClick() {
  // The action has toggled its check already.
  webRemote_->apply(menWeb->isChecked());
  waitPumped(100);
}
