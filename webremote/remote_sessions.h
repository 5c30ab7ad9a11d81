#pragma once

// The browser sessions of the remote: each has its own page and its own pipe connection, made with
// the session and closed when it ends, at the latest ten minutes after its last request. A session
// costs little (some 5 kB, under 50 kB once its pipe has carried a command and its memo is full),
// so the table holds many; still it is bounded, in total and per client address, so that a flood
// kept alive by polling cannot grow it.
//
// When the table is full, a newcomer from an address that holds fewer sessions than the busiest
// address ends the session idle longest among the busiest addresses' sessions: strangers holding
// places cannot keep a new phone out, and an operator's one session is reached only once no
// address holds more. A newcomer from one of the busiest addresses, and one beyond its address's
// share, ends the session idle longest (of all, or of its address) only when that one has gone
// unused for a minute, and is refused otherwise: a flood from one address cannot end the
// operator's session.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "webremote/remote_page.h"
#include "webremote/remote_pipe_client.h"

namespace webremote {

struct RemoteSessionSettings {
  QString pipeName = QStringLiteral("vqlighting");
  QString replyFolder;  // empty: the current directory
  int pipeConnectTimeoutMs = 2000;
  qint64 sessionTimeoutMs = 10 * 60 * 1000;
  int maxSessions = 128;
  int maxSessionsPerAddress = 4;
  // A session used this recently is not ended for a newcomer from its own address, nor from one as
  // busy as the busiest.
  qint64 keepUsedWithinMs = 60 * 1000;
};

class RemoteSession {
 public:
  RemoteSession(QByteArray id, RemoteShared& shared, const RemoteSessionSettings& settings);
  ~RemoteSession();
  RemoteSession(const RemoteSession&) = delete;
  RemoteSession& operator=(const RemoteSession&) = delete;

  const QByteArray& id() const { return id_; }
  QHostAddress peer;  // the address of the client that started it
  RemotePage& page() { return page_; }
  RemotePipeClient& pipe() { return pipe_; }
  qint64 lastRequestMs = 0;

 private:
  QByteArray id_;
  RemotePipeClient pipe_;
  RemotePage page_;
};

class RemoteSessions {
 public:
  // `nowMs`: the clock sessions age by (milliseconds; any origin).
  RemoteSessions(RemoteSessionSettings settings, std::function<qint64()> nowMs);
  ~RemoteSessions();

  // A new session for a client at `peer`: its page is created (and connects its pipe). Null when
  // every place of that address is taken by a session used too recently to end, or when the table
  // is full, no address holds more sessions than `peer`'s, and every session was used too recently.
  RemoteSession* create(const QHostAddress& peer = QHostAddress());
  // The live session with this id, its last request now; null when there is none.
  RemoteSession* find(const QByteArray& id);
  // Ends every session idle for the session timeout or longer.
  void expire();
  int count() const { return int(sessions_.size()); }
  int countOf(const QHostAddress& peer) const;
  RemoteShared& shared() { return shared_; }
  const RemoteSessionSettings& settings() const { return settings_; }

 private:
  // Ends the session idle longest among those `among` accepts; with `keepRecent`, not when it was
  // used too recently. False when none was ended.
  bool endIdlest(qint64 now, const std::function<bool(const RemoteSession&)>& among, bool keepRecent);
  // Makes room for one more session from `peer` in a full table; false when there is none to make.
  bool makeRoomFor(const QHostAddress& peer, qint64 now);

  RemoteSessionSettings settings_;
  std::function<qint64()> nowMs_;
  RemoteShared shared_;
  std::map<QByteArray, std::unique_ptr<RemoteSession>> sessions_;
};

}  // namespace webremote
