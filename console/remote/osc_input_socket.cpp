/*
 * Listens for OSC datagrams on one UDP port and hands each one to OscInput. Activate binds a new
 * socket exclusively, after Deactivate has closed any earlier one. readPending copies every
 * waiting datagram, with its sender, into a bounded queue and posts a single queued call to drain,
 * which then empties the queue through handleDatagram. A datagram whose handling throws a
 * std::exception is written to the listener status log, and the next one is still handled.
 * activateOrWarn wraps Activate and warns the operator about an invalid port or a failed bind.
 */
#include "console/remote/osc_input_socket.h"

#include <QUdpSocket>
#include <exception>
#include <span>

#include "console/remote/osc_input.h"
#include "platform/operator.h"

OscListener::OscListener(OscInput& input, QObject* parent) : QObject(parent), input_(input) {}

OscListener::~OscListener() = default;

bool OscListener::Activate(int port, const QHostAddress& address) {
  Deactivate();
  // A port outside 0..65535 is refused before anything is bound, and by then the earlier socket is
  // already closed.
  if (port < 0 || port > 65535) return false;
  port_ = quint16(port);
  auto socket = std::make_unique<QUdpSocket>();
  // Exclusive: a port another program listens on must fail here, not be shared.
  if (!socket->bind(address, port_, QAbstractSocket::DontShareAddress)) {
    input_.IdUDPServer1Status("OSC listener: " + socket->errorString());
    return false;
  }
  // After a bind to port 0 the system picks a free port, so the port actually bound is read back
  // here and reported by port().
  port_ = socket->localPort();
  connect(socket.get(), &QUdpSocket::readyRead, this, &OscListener::readPending);
  connect(socket.get(), &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    input_.IdUDPServer1Status("OSC listener: " + socket_->errorString());
  });
  socket_ = std::move(socket);
  input_.IdUDPServer1Status("OSC listening on port " + QString::number(port_));
  return true;
}

void OscListener::Deactivate() {
  // Datagrams still queued from the old socket are discarded so they are not handled after the
  // listener changes.
  pending_.clear();
  if (!socket_) return;
  // Disconnecting first means nothing the closing socket still emits reaches readPending or the
  // error handler.
  socket_->disconnect(this);
  socket_->close();
  socket_.reset();
  input_.IdUDPServer1Status("OSC listener closed");
}

bool OscListener::isActive() const { return socket_ != nullptr; }

quint16 OscListener::port() const { return port_; }

// An invalid port is replaced by defaultPort with one warning, and a failed bind warns again,
// naming the port actually tried. For example, portText "70000" with defaultPort 8000 gives two
// warnings if 8000 is also taken, and the second names 8000.
bool OscListener::activateOrWarn(int port, const QString& portText, const QHostAddress& address,
                                 int defaultPort) {
  QString shown = portText;
  if (port < 0 || port > 65535) {
    input_.op().tell("OSC Network problem",
                     "The OSC receive port " + portText.left(80) +
                         " is not a valid port number. The default port " + QString::number(defaultPort) +
                         " is used.",
                     DialogIcon::Warning);
    port = defaultPort;
    shown = QString::number(defaultPort);
  }
  if (Activate(port, address)) return true;
  input_.op().tell("OSC Network problem", "The OSC receive port " + shown.left(80) + " is already in use.",
                   DialogIcon::Warning);
  return false;
}

void OscListener::readPending() {
  while (socket_ && socket_->hasPendingDatagrams()) {
    const qint64 size = socket_->pendingDatagramSize();
    // A negative pending size gives an empty buffer, and the result of readDatagram then decides
    // what is kept.
    QByteArray datagram(qsizetype(size < 0 ? 0 : size), '\0');
    QHostAddress sender;
    const qint64 read = socket_->readDatagram(datagram.data(), datagram.size(), &sender);
    if (read < 0) continue;
    datagram.truncate(qsizetype(read));
    // Past kMaxPendingDatagrams the datagrams are still read off the socket but dropped, so the
    // socket's buffer keeps emptying.
    if (pending_.size() < kMaxPendingDatagrams) pending_.emplace_back(std::move(datagram), sender);
  }
  // Handled from a posted call, not here: the socket does not signal again while its signal is
  // being delivered, so handling here would hold every later datagram behind an open dialog.
  if (!pending_.empty() && !drainPosted_) {
    drainPosted_ = true;
    QMetaObject::invokeMethod(this, &OscListener::drain, Qt::QueuedConnection);
  }
}

void OscListener::drain() {
  // This flag is cleared before handling, so a handler that pumps events lets readPending post
  // another drain for datagrams that arrive meanwhile.
  drainPosted_ = false;
  while (!pending_.empty()) {
    // Each datagram leaves the queue before it is handled, because a nested drain may pop from the
    // same queue.
    const auto [datagram, sender] = std::move(pending_.front());
    pending_.pop_front();
    try {
      input_.handleDatagram(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(datagram.constData()),
                                                     std::size_t(datagram.size())),
                            sender);
    } catch (const std::exception& e) {
      input_.IdUDPServer1Status(QString("OSC datagram not handled: ") + e.what());
    }
  }
}
