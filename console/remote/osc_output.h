#pragma once

// OSC cue output: when an OSC cue is selected its destination is prepared; when it runs, one
// bundle (time tag "immediately") holding one message, the cue's address with its text as the only
// string argument, goes to that destination as one UDP datagram.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

#include "console/remote/osc_codec.h"
#include "platform/host_lookup.h"

class QUdpSocket;

// The datagram of an OSC cue.
OscBytes oscCueBundle(const QString& address, const QString& argument);

class OscCueOutput {
 public:
  OscCueOutput();
  ~OscCueOutput();

  // Cue selection of an OSC cue: forgets the previous destination, then takes the host (an IP
  // address or a name) and the port. False (nothing prepared) when the host is empty or not an
  // address nor a name, or the port is 0; the caller shows "Missing/Improper Command". A name is
  // looked up without waiting (an answer already had is used at once): until the answer has come,
  // and when it finds no address, the cue's message is not sent and lastError() says why.
  bool prepare(const QString& host, quint16 port);
  void deactivate();
  bool isPrepared() const { return !address_.isNull(); }
  // The name of the prepared host is still being looked up.
  bool lookingUp() const { return !pendingName_.isEmpty(); }
  // How names are looked up (the system's resolver unless set).
  void setHostLookup(HostLookup lookup) { lookup_ = std::move(lookup); }
  static constexpr int kMaxKnownNames = 16;
  QHostAddress destination() const { return address_; }
  quint16 port() const { return port_; }

  // Sends the OSC cue message to the prepared destination. False when nothing is prepared or the
  // datagram could not be sent.
  bool SendOSCMessage(const QString& address, const QString& argument);
  // Why the last prepare or send failed.
  const QString& lastError() const { return error_; }

 private:
  void answered(const QString& name, const QList<QHostAddress>& addresses, const QString& error);
  void take(const QHostAddress& address);

  std::unique_ptr<QUdpSocket> FUDPClient;
  QHostAddress address_;
  quint16 port_ = 0;
  QString error_;
  QString pendingName_;                 // the prepared host's name, while its answer has not come
  QHash<QString, QHostAddress> known_;  // names answered with an address
  HostLookup lookup_ = systemHostLookup();
  QObject answers_;  // the context of the lookups: none is answered once this output has gone
};
