/*
 * Builds and sends the UDP datagram of an OSC cue. prepare settles the destination: a literal IP
 * address, or a name already in known_, is taken at once. Any other name starts a lookup whose
 * answer reaches answered, is cached there, and is taken only while that name is still pending.
 * SendOSCMessage writes the bundle from oscCueBundle to that address and port, and sets error_
 * when a lookup is pending, nothing is prepared, or the write falls short.
 */
#include "console/remote/osc_output.h"

#include <QUdpSocket>

OscBytes oscCueBundle(const QString& address, const QString& argument) {
  TOSCBundle bundle;
  auto message = std::make_unique<TOSCMessage>(address.toStdString());
  message->AddString(argument.toStdString());
  bundle.Add(std::move(message));
  return bundle.ToOSCBytes();
}

OscCueOutput::OscCueOutput() = default;

OscCueOutput::~OscCueOutput() = default;

void OscCueOutput::deactivate() {
  if (FUDPClient) FUDPClient->close();
  FUDPClient.reset();
  address_.clear();
  port_ = 0;
  pendingName_.clear();
}

void OscCueOutput::take(const QHostAddress& address) {
  FUDPClient = std::make_unique<QUdpSocket>();
  address_ = address;
}

bool OscCueOutput::prepare(const QString& host, quint16 port) {
  // The earlier destination and pending name are dropped first, so a late answer for the old name
  // finds pendingName_ changed and is only cached.
  deactivate();
  error_.clear();
  const QString name = host.trimmed();
  if (name.isEmpty()) {
    error_ = "no host";
    return false;
  }
  if (port == 0) {
    error_ = "no port";
    return false;
  }
  port_ = port;
  const QHostAddress address(name);
  if (!address.isNull()) {
    take(address);
    return true;
  }
  if (const auto it = known_.constFind(name); it != known_.constEnd()) {
    take(*it);
    return true;
  }
  // A host name: looked up without waiting; the cue runs without its message until the answer.
  pendingName_ = name;
  lookup_(name, &answers_, [this, name](const QList<QHostAddress>& addresses, const QString& error) {
    answered(name, addresses, error);
  });
  return true;
}

void OscCueOutput::answered(const QString& name, const QList<QHostAddress>& addresses, const QString& error) {
  QHostAddress address;
  for (const QHostAddress& candidate : addresses) {
    if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
      address = candidate;
      break;
    }
    if (address.isNull()) address = candidate;
  }
  if (!address.isNull()) {
    // The cache is emptied whole once it holds kMaxKnownNames entries, so it never grows past that
    // count.
    if (known_.size() >= kMaxKnownNames) known_.clear();
    known_.insert(name, address);
  }
  // Only the answer for the cue still prepared counts.
  if (pendingName_ != name) return;
  pendingName_.clear();
  if (address.isNull())
    error_ = "no address found for " + name + (error.isEmpty() ? QString() : ": " + error);
  else
    take(address);
}

bool OscCueOutput::SendOSCMessage(const QString& address, const QString& argument) {
  if (lookingUp()) {
    error_ = "the address of " + pendingName_ + " is not known yet: nothing sent";
    return false;
  }
  if (!isPrepared() || !FUDPClient) {
    if (error_.isEmpty()) error_ = "no destination prepared";
    return false;
  }
  const OscBytes bytes = oscCueBundle(address, argument);
  const qint64 sent = FUDPClient->writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                                                qint64(bytes.size()), address_, port_);
  // A failed write (-1) or a short one counts as a failure and keeps the socket's error text.
  if (sent != qint64(bytes.size())) {
    error_ = FUDPClient->errorString();
    return false;
  }
  return true;
}
