/*
 * Feeds four transports into one RemoteCommands interpreter: a line-framed remote command server,
 * a record-framed follow-spot server, an outgoing companion link and the web remote's pipe server.
 * Every message passes through received(), which takes an arrival number from the input dialogs
 * and posts the work to the dispatcher, together with a refusal for when the show changes before
 * it runs. Socket errors and too-long lines go through raisedBySocket() so that their dialogs are
 * queued in the same order as commands. Each transport asks holdMessages() before reading more,
 * and the dispatcher's roomAgain signal resumes all of them. The interpreter answers through
 * senderror() and postWebReply(), which reach the first remote client, the companion program and
 * the reply file.
 */
#include "console/remote/remote_control.h"

#include "console/remote/remote_clock.h"
#include "console/remote/remote_companion_link.h"
#include "console/remote/remote_dispatcher.h"
#include "console/remote/remote_host.h"
#include "console/remote/remote_pipe_server.h"
#include "console/remote/remote_reply_file.h"
#include "console/remote/remote_tcp_server.h"
#include "platform/operator.h"
#include "platform/record_file.h"

namespace {

// The commands are 8-bit text: what arrives as Unicode is taken as the ANSI text it would become.
QString asAnsi(const QString& text) { return fromWindows1252(toWindows1252(text)); }

}  // namespace

// Members are initialised in declaration order: ownClock_ is declared before clock_, so when no
// clock is handed in, *ownClock_ already exists when clock_ binds to it. commands_ comes after
// clock_ and takes this object as its RemoteReplies.
RemoteControl::RemoteControl(RemoteHost& host, Operator& op, RemoteSettings settings, RemoteClock* clock,
                             QObject* parent)
    : QObject(parent),
      host_(host),
      dispatcher_(std::make_unique<RemoteDispatcher>(op)),
      dialogs_(op, [this](const QString& line) { host_.writeLog(line); }),
      settings_(std::move(settings)),
      ownClock_(clock ? nullptr : std::make_unique<SystemRemoteClock>()),
      clock_(clock ? *clock : *ownClock_),
      commands_(host_, clock_, *this) {
  if (!settings_.ownAddress) settings_.ownAddress = machineOwnAddress;

  // The reply file reports write errors through the host and uses the same clock as everything
  // else for its delayed writes.
  replyFile_ =
      std::make_unique<RemoteReplyFile>([this](const QString& error) { host_.reportError(error); }, clock_);
  replyFile_->setFolder(settings_.replyFolder);

  // The handlers are given in order: connected, disconnected, message, socket error, line too
  // long, and the hold check. Only this server passes the arrival number on to its read handler,
  // because a received "error" line raises a dialog.
  remoteServer_ = std::make_unique<RemoteTcpServer>(
      [] { return std::make_unique<AnsiLineFramer>(); }, settings_.idleFlushMs, clock_,
      RemoteTcpServer::Handlers{
          [this](const QHostAddress& peer) { RemoteServerClientConnected(peer); },
          [this] { RemoteServerClientDisconnected(); },
          [this](const QString& text, QObject* connection) {
            // The refusal for this server replies, because this server's first client takes error
            // replies.
            received(
                connection, [this, text](quint64 arrival) { RemoteServerClientRead(text, arrival); },
                refusal("Remote", text, true));
          },
          [this](const QString& error) { raisedBySocket([this, error] { RemoteServerError(error); }); },
          [this](const QString& head) {
            // Too-long lines on this server are answered, like its commands.
            raisedBySocket([this, head] { lineTooLong("Remote", head, true); });
          },
          [this](QObject* connection) { return holdMessages(connection); },
      });

  // Follow-spot input is framed in UTF-16 records. Its read handler ignores the arrival number.
  followSpotServer_ = std::make_unique<RemoteTcpServer>(
      [] { return std::make_unique<Utf16RecordFramer>(); }, settings_.idleFlushMs, clock_,
      RemoteTcpServer::Handlers{
          [this](const QHostAddress& peer) { TCPServer1ClientConnected(peer); },
          [this] { TCPServer1ClientDisconnected(); },
          [this](const QString& text, QObject* connection) {
            // A refused follow-spot message is also answered through senderror(), which sends to
            // the remote client and the companion program, not to the follow-spot client.
            received(
                connection, [this, text](quint64) { TCPServer1ClientDataAvailable(text); },
                refusal("FS video", text, true));
          },
          [this](const QString& error) { raisedBySocket([this, error] { TCPServer1Error(error); }); },
          [this](const QString& head) {
            // Too-long follow-spot records are only logged, with no reply.
            raisedBySocket([this, head] { lineTooLong("FS video", head, false); });
          },
          // While a message's pieces are still due, the next messages wait in their readers.
          [this](QObject* connection) { return holdMessages(connection) || commands_.piecesDue(); },
      });

  // The pieces of a follow-spot message after the first are commands of their own.
  commands_.setQueue([this](std::function<void()> step) {
    // Each later piece is posted as a dispatcher job with no connection, so it runs behind
    // whatever is already waiting from other transports.
    dispatcher_->post([step = std::move(step)](QObject*) { step(); });
  });
  // Releases the messages held back by the piecesDue() check in the follow-spot hold handler.
  commands_.setPiecesDone([this] { followSpotServer_->resumeReading(); });

  // The companion's connected, closed and error events come from one outgoing connection.
  // Connected and error go through raisedBySocket() because they show dialogs.
  companion_ = std::make_unique<RemoteCompanionLink>(
      settings_.idleFlushMs, clock_,
      RemoteCompanionLink::Handlers{
          [this](int code) { raisedBySocket([this, code] { TCPClient1SessionConnected(code); }); },
          [this] { TCPClient1SessionClosed(); },
          [this](const QString& error) { raisedBySocket([this, error] { TCPClient1Error(error); }); },
          [this](const QString& text, QObject* connection) {
            received(
                connection, [this, text](quint64) { TCPClient1DataAvailable(text); },
                refusal("VqP", text, true));
          },
          [this](const QString& head) { raisedBySocket([this, head] { lineTooLong("VqP", head, true); }); },
          [this](QObject* connection) { return holdMessages(connection); },
      });

  // Pipe messages are never answered: refusals and too-long lines give only log lines, since
  // replies do not reach the pipe.
  pipe_ = std::make_unique<RemotePipeServer>(
      settings_.pipeName, clock_,
      RemotePipeServer::Handlers{
          [this](quintptr h) { PipeServer1PipeConnect(h); },
          [this](quintptr h) { PipeServer1PipeDisconnect(h); },
          [this](const QString& text, QObject* connection) {
            received(
                connection, [this, text](quint64) { PipeServer1PipeMessage(text); },
                refusal("Pipe", text, false));
          },
          [this](const QString& head) { raisedBySocket([this, head] { lineTooLong("Pipe", head, false); }); },
          [this](QObject* connection) { return holdMessages(connection); },
      });

  // A connection held back because too many of its commands were waiting reads on once some ran.
  connect(dispatcher_.get(), &RemoteDispatcher::roomAgain, this, [this] {
    // roomAgain names no connection, so every transport is told to resume reading.
    remoteServer_->resumeReading();
    followSpotServer_->resumeReading();
    companion_->resumeReading();
    pipe_->resumeReading();
  });
}

// The dispatcher goes after the transports because their handlers post into it. The rest of the
// members are destroyed afterwards in reverse declaration order.
RemoteControl::~RemoteControl() {
  // The transports go first, so that nothing they report on the way reaches a half-destroyed owner.
  pipe_.reset();
  companion_.reset();
  followSpotServer_.reset();
  remoteServer_.reset();
  dispatcher_.reset();
}

void RemoteControl::received(QObject* connection, std::function<void(quint64 arrival)> handle,
                             RemoteDispatcher::Refusal refusal) {
  // The arrival number is taken when the message is received, not when it runs, so a dialog it
  // later raises is ordered by when the input came.
  const quint64 arrival = dialogs_.arrived();
  dispatcher_->post(
      connection, [handle = std::move(handle), arrival](QObject*) { handle(arrival); }, std::move(refusal));
}

RemoteDispatcher::Refusal RemoteControl::refusal(const QString& from, const QString& text, bool reply) {
  // The lambda captures its own copies of from and text, because it may run long after the message
  // arrived, and then only if the dispatcher refuses it. For example, "play 5" CR LF gives the
  // reply "errorShow changed, not run: play 5".
  return [this, from, text, reply] {
    const QString command = withoutLineEnd(text);
    host_.toolLog("Not run, the show changed, from " + from + ": " + quoted(command));
    if (host_.LogLevel() > 0)
      host_.writeLog("Not run, the show changed, from " + from + ": " + quoted(command));
    if (reply) senderror(kShowChangedReply + quoted(command));
  };
}

int RemoteControl::showChanged() { return dispatcher_->showChanged(); }

void RemoteControl::raisedBySocket(std::function<void()> handle) {
  // Socket errors are input too: those that arrive while their dialog is open are only logged.
  const quint64 arrival = dialogs_.arrived();
  // socketArrival_ is set only while the handler runs, so showDialog() calls inside it that pass
  // no arrival number use this one. Resetting it to 0 afterwards keeps it from leaking into later
  // dialogs.
  dispatcher_->post([this, handle = std::move(handle), arrival](QObject*) {
    socketArrival_ = arrival;
    handle();
    socketArrival_ = 0;
  });
}

// A connection is held back while the dispatcher has no room for more of its messages.
bool RemoteControl::holdMessages(QObject* connection) const { return !dispatcher_->hasRoomFor(connection); }

void RemoteControl::trace(const QString& line) {
  if (host_.LogLevel() > 0) host_.toolLog(line);
}

void RemoteControl::lineTooLong(const QString& from, const QString& head, bool reply) {
  // The tool log always gets the line; the log file gets it only while logging is on.
  host_.toolLog("Line too long from " + from + ": " + quoted(head));
  if (host_.LogLevel() > 0) host_.writeLog("Line too long from " + from + ": " + quoted(head));
  if (reply) senderror(kLineTooLongReply + quoted(head));
}

void RemoteControl::showDialog(const char* kind, const Notice& notice, quint64 arrival) {
  // An explicit arrival number wins. Otherwise the number of the socket event being handled is
  // used, and outside one it is 0.
  dialogs_.show(QString::fromLatin1(kind), notice, arrival ? arrival : socketArrival_);
}

void RemoteControl::updateIcons() {
  // Pipe connections count toward the remote icon as well. Each signal fires only when its state
  // flips.
  const bool remote = remoteServer_->clientCount() > 0 || pipe_->connectionCount() > 0;
  if (remote != vqlremote_) {
    vqlremote_ = remote;
    emit vqlremoteChanged(remote);
  }
  const bool fs = followSpotServer_->clientCount() > 0;
  if (fs != fsconn_) {
    fsconn_ = fs;
    emit fsconnChanged(fs);
  }
}

void RemoteControl::setPeerConnected(bool connected) {
  if (connected == peerConnected_) return;
  peerConnected_ = connected;
  emit netconnChanged(connected);
}

void RemoteControl::setConnectEnabled(bool enabled) {
  if (enabled == connectEnabled_) return;
  connectEnabled_ = enabled;
  emit btnConnectEnabledChanged(enabled);
}

// --- servers -------------------------------------------------------------------------------------

bool RemoteControl::startServers() {
  bool ok = true;
  // Both servers are attempted even if the first one fails, so each success is logged; a failure
  // raises a single dialog.
  if (followSpotServer_->listen(settings_.listenAddress, settings_.followSpotPort))
    host_.toolLog("Waiting for Vq clients...");
  else
    ok = false;
  if (remoteServer_->listen(settings_.listenAddress, settings_.remotePort))
    host_.toolLog("Waiting for IP clients...");
  else
    ok = false;
  if (!ok)
    showDialog("listen", Notice("Network Problem", "Unable to set listening for remote clients.",
                                DialogIcon::Error, NoticeButton::Cancel));
  return ok;
}

bool RemoteControl::stopServers() {
  followSpotServer_->close();
  remoteServer_->close();
  // The companion link is left as it is. Turning the web remote off also disables the reply file
  // and updates the icons.
  setWebRemoteActive(false);
  return !followSpotServer_->isListening() && !remoteServer_->isListening() && !pipe_->isActive();
}

bool RemoteControl::sendFollowSpotClose() {
  // fsconn_ mirrors the follow-spot client count as of the last updateIcons(); without it, nothing
  // is sent and the result is false.
  return fsconn_ && followSpotServer_->sendToFirst(QByteArrayLiteral("close\r\n"));
}

bool RemoteControl::setWebRemoteActive(bool active) {
  const bool ok = pipe_->setActive(active);
  // The reply file follows the pipe's actual state, not the requested one, so a failed activation
  // leaves it disabled.
  replyFile_->setEnabled(pipe_->isActive());
  updateIcons();
  return ok;
}

bool RemoteControl::webRemoteActive() const { return pipe_->isActive(); }

void RemoteControl::setReplyFolder(const QString& folder) { replyFile_->setFolder(folder); }

quint16 RemoteControl::remotePort() const {
  return remoteServer_->isListening() ? remoteServer_->serverPort() : settings_.remotePort;
}

quint16 RemoteControl::followSpotPort() const {
  return followSpotServer_->isListening() ? followSpotServer_->serverPort() : settings_.followSpotPort;
}

int RemoteControl::remoteClientCount() const { return remoteServer_->clientCount(); }

int RemoteControl::followSpotClientCount() const { return followSpotServer_->clientCount(); }

// --- commands and replies ------------------------------------------------------------------------

void RemoteControl::ProcessMsg(const QString& message) { commands_.ProcessMsg(message); }

void RemoteControl::ParseMsg(const QString& message) { commands_.ParseMsg(message); }

void RemoteControl::senderror(const QString& reply) {
  // Replies are sent as Windows-1252 with CR LF. The companion program gets them only while the
  // link is marked up.
  const QByteArray line = toWindows1252(reply) + "\r\n";
  remoteServer_->sendToFirst(line);
  if (peerConnected_) companion_->send(line);
}

bool RemoteControl::remoteClientConnected() const { return remoteServer_->clientCount() > 0; }

void RemoteControl::postWebReply(const QString& text) { replyFile_->post(text); }

QString RemoteControl::ReplyText() const { return replyFile_->ReplyText(); }

void RemoteControl::replyDone() {
  senderror("done");
  replyFile_->post("done");
}

bool RemoteControl::sendToCompanion(const QString& text) {
  return peerConnected_ && companion_->send(toWindows1252(text));
}

bool RemoteControl::sendSaveRequest() {
  // Returns false without a client, so the caller falls back to asking the operator.
  if (remoteServer_->clientCount() == 0) return false;
  remoteServer_->sendToFirst(QByteArrayLiteral("save\r\n"));
  return true;
}

// --- remote command server -----------------------------------------------------------------------

void RemoteControl::RemoteServerClientConnected(const QHostAddress& peer) {
  trace("Connected to " + plainIpv4(peer).toString());
  host_.setToolSendCaption("Send");
  updateIcons();
  // A newly connected remote starts with no remote edits pending.
  host_.setRemoteEdited(false);
}

void RemoteControl::RemoteServerClientDisconnected() {
  host_.toolLog("Disconnected");
  updateIcons();
}

void RemoteControl::RemoteServerClientRead(const QString& message, quint64 arrival) {
  // Only the stripped text is checked and logged. The interpreter gets the raw message, because
  // ProcessMsg itself treats "play" followed by a line end differently from a bare "play". For
  // example, "errorNo cue" CR LF shows "The Remote reports: No cue".
  const QString text = withoutLineEnd(message);
  if (text.startsWith(u"error"))
    showDialog("remote reports",
               Notice("Remote problem", "The Remote reports: " + quoted(text.mid(5)), DialogIcon::Error,
                      NoticeButton::Cancel),
               arrival);
  host_.toolLog("From Remote: " + quoted(text));
  commands_.ProcessMsg(message);
}

void RemoteControl::RemoteServerError(const QString& error) {
  showDialog("remote server",
             Notice("Network Problem", "Communications problem with Remote Control.\r\n" + error,
                    DialogIcon::Error));
}

// --- follow-spot server --------------------------------------------------------------------------

void RemoteControl::TCPServer1ClientConnected(const QHostAddress& peer) {
  // The peer is logged as its IPv4 address in numeric form.
  trace("Vq connected to " + QString::number(plainIpv4(peer).toIPv4Address()));
  host_.setToolSendCaption("Send");
  updateIcons();
}

void RemoteControl::TCPServer1ClientDataAvailable(const QString& text) {
  // An empty record is not interpreted. When there is no separator, indexOf gives -1 and left(-1)
  // keeps the whole text for the log.
  if (!text.isEmpty()) commands_.ParseMsg(asAnsi(text));
  host_.toolLog("From FS video: " + quoted(text.left(text.indexOf(QChar(kRecordSeparator)))));
}

void RemoteControl::TCPServer1ClientDisconnected() {
  host_.toolLog("Disconnected");
  updateIcons();
}

void RemoteControl::TCPServer1Error(const QString& error) {
  showDialog("follow-spot server",
             Notice("Network Communication", "Problem communicating with Vq Divuvaz. \n\r" + error,
                    DialogIcon::Error));
}

void RemoteControl::SendFScue() {
  const int row = host_.CurrentCue();
  // A current row outside 1..CueCount gives "cue0|" followed only by the separator. Row 3 with
  // colour 2 and description "Intro" gives "cue2|Intro" followed by the separator.
  const bool valid = row >= 1 && row <= host_.CueCount();
  const QByteArray message = "cue" + QByteArray::number(valid ? host_.cueColour(row) : 0) + "|" +
                             (valid ? host_.cueDescription(row) : QByteArray()) + char(kRecordSeparator);
  if (!followSpotServer_->sendToFirst(message))
    showDialog("follow-spot send",
               Notice("Network Communication Problem",
                      "Could not communicate with the Follow Spot video.\r\nPlease check port " +
                          QString::number(followSpotPort()) + " is set.",
                      DialogIcon::Warning));
}

bool RemoteControl::sendToFollowSpot(const QByteArray& bytes) {
  return followSpotServer_->sendToFirst(bytes);
}

// --- companion link ------------------------------------------------------------------------------

void RemoteControl::btnConnectClick() {
  // net_connect() pumps events while it waits, so a click or call that arrives meanwhile is
  // ignored rather than nested.
  if (connecting_) return;
  setConnectEnabled(false);
  if (peerConnected_) {
    companion_->close();
    setPeerConnected(false);
  } else {
    net_connect();
  }
  setConnectEnabled(true);
}

void RemoteControl::net_connect() {
  // net_connect() can also be called directly, so it repeats the re-entry guard.
  if (connecting_) return;
  connecting_ = true;
  emit connectingChanged(true);
  const QString port = QString::number(settings_.netPort);
  const QString address =
      settings_.peerAddress == u"127.0.0.1" ? settings_.ownAddress() : settings_.peerAddress;
  companion_->connectTo(address, settings_.netPort);
  // peerConnected_ changes only when the session-connected handling runs, which the pumped waits
  // allow. For example, a clock at 1000 ms with a 2000 ms timeout gives a deadline of 3000 ms,
  // checked every 10 ms, and the wait also stops early if the clock is terminating.
  const qint64 deadline = clock_.nowMs() + settings_.connectTimeoutMs;
  while (!peerConnected_ && clock_.nowMs() <= deadline && !clock_.terminating()) clock_.waitPumped(10);
  emit connectingChanged(false);
  if (!peerConnected_)
    showDialog("companion timeout",
               Notice("Network Problem", "Could not connect to Stagora Divuvaz on port " + port + "!",
                      DialogIcon::Error));
  // The cue list gets the focus back whether or not the connection succeeded.
  host_.focusCueList();
  connecting_ = false;
}

void RemoteControl::TCPClient1DataAvailable(const QString& text) {
  // Only the log drops the line end; the interpreter gets the text as received.
  if (host_.LogLevel() > 0) host_.writeLog("VqP In " + quoted(withoutLineEnd(text)));
  commands_.ProcessMsg(text);
}

void RemoteControl::TCPClient1SessionConnected(int code) {
  // Other codes are ignored. On success, the peer state is taken from the link itself rather than
  // assumed.
  if (code == RemoteCompanionLink::kConnected) {
    showDialog("companion connected",
               Notice("Remote Connection", "Connection to Stagora is active.", DialogIcon::Information));
    if (host_.LogLevel() > 0) host_.writeLog("VqP Connect");
    setPeerConnected(companion_->isConnected());
  } else if (code == RemoteCompanionLink::kRefused) {
    showDialog("companion refused",
               Notice("No Remote Connection", "Could not find Stagora to connect.", DialogIcon::Error));
  }
}

void RemoteControl::TCPClient1SessionClosed() { setPeerConnected(false); }

void RemoteControl::TCPClient1Error(const QString&) {
  showDialog("companion error",
             Notice("Remote Connection", "Error in Connection to Stagora.", DialogIcon::Information));
  if (host_.LogLevel() > 0) host_.writeLog("VqP Error");
  // An error closes the link, so the companion flag and icon go down with it.
  companion_->close();
  setPeerConnected(false);
}

// --- web remote pipe -----------------------------------------------------------------------------

void RemoteControl::PipeServer1PipeConnect(quintptr handle) {
  // Pipe connections count toward the remote icon, so both connect and disconnect refresh it.
  updateIcons();
  trace("Connected Pipe: " + QString::number(handle));
}

void RemoteControl::PipeServer1PipeDisconnect(quintptr handle) {
  updateIcons();
  trace("Disconnected Pipe: " + QString::number(handle));
}

void RemoteControl::PipeServer1PipeMessage(const QString& text) {
  trace("Rcvd: " + quoted(withoutLineEnd(text)));
  // Pipe text goes through the same Windows-1252 round trip as follow-spot text. Its answers reach
  // the web remote only through the reply file.
  commands_.ProcessMsg(asAnsi(text));
}
