/*
 * Keeps the table of sessions, keyed by a random id, and decides which session, if any, gives way
 * to a new one. create enforces the per-address limit first and then the total, each time ending
 * the idlest session that qualifies. find and expire end sessions past the timeout, measured by
 * the injected clock. A session builds its pipe before its page; the page connects on creation and
 * disconnects when the session ends.
 */
#include "webremote/remote_sessions.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

namespace webremote {

RemoteSession::RemoteSession(QByteArray id, RemoteShared& shared, const RemoteSessionSettings& settings)
    : id_(std::move(id)),
      pipe_(settings.pipeName, settings.pipeConnectTimeoutMs),
      page_(shared, pipe_, settings.replyFolder) {
  // With the pipe as context, the connection ends when the pipe does; a disconnection the console
  // causes adds "Disconnected" to the page's memo.
  QObject::connect(&pipe_, &RemotePipeClient::disconnected, &pipe_,
                   [this] { page_.PipeClient1PipeDisconnect(); });
  page_.IWAppFormCreate();
}

RemoteSession::~RemoteSession() { page_.IWAppFormDestroy(); }

RemoteSessions::RemoteSessions(RemoteSessionSettings settings, std::function<qint64()> nowMs)
    : settings_(std::move(settings)), nowMs_(std::move(nowMs)) {}

RemoteSessions::~RemoteSessions() = default;

int RemoteSessions::countOf(const QHostAddress& peer) const {
  return int(std::count_if(sessions_.begin(), sessions_.end(),
                           [&peer](const auto& entry) { return entry.second->peer == peer; }));
}

bool RemoteSessions::endIdlest(qint64 now, const std::function<bool(const RemoteSession&)>& among,
                               bool keepRecent) {
  auto oldest = sessions_.end();
  // The comparison is strict, so among equally idle sessions the first in id order is taken.
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
    if (among(*it->second) &&
        (oldest == sessions_.end() || it->second->lastRequestMs < oldest->second->lastRequestMs))
      oldest = it;
  if (oldest == sessions_.end() ||
      (keepRecent && now - oldest->second->lastRequestMs < settings_.keepUsedWithinMs))
    return false;
  sessions_.erase(oldest);
  return true;
}

bool RemoteSessions::makeRoomFor(const QHostAddress& peer, qint64 now) {
  QHash<QHostAddress, int> counts;
  int busiest = 0;
  // Counts sessions per address and finds the highest count; for example, A holding 3 and B
  // holding 1 gives busiest 3.
  for (const auto& entry : sessions_) busiest = std::max(busiest, ++counts[entry.second->peer]);
  // A newcomer from an address below the busiest, such as one holding none against A's 3, ends A's
  // idlest session at once whatever its age.
  if (counts.value(peer) < busiest)
    return endIdlest(
        now, [&](const RemoteSession& s) { return counts.value(s.peer) == busiest; }, false);
  return endIdlest(
      now, [](const RemoteSession&) { return true; }, true);
}

RemoteSession* RemoteSessions::create(const QHostAddress& peer) {
  const qint64 now = nowMs_();
  // The std::max keeps at least one place even when a limit is set to 0 or below.
  while (countOf(peer) >= std::max(settings_.maxSessionsPerAddress, 1))
    if (!endIdlest(
            now, [&peer](const RemoteSession& s) { return s.peer == peer; }, true))
      return nullptr;
  while (int(sessions_.size()) >= std::max(settings_.maxSessions, 1))
    if (!makeRoomFor(peer, now)) return nullptr;
  QByteArray id;
  // The id is 16 random bytes written as 32 hex characters, drawn again should it clash with a
  // live one.
  do {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    id = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
  } while (sessions_.count(id));
  auto session = std::make_unique<RemoteSession>(id, shared_, settings_);
  session->lastRequestMs = now;
  session->peer = peer;
  RemoteSession* s = session.get();
  sessions_.emplace(id, std::move(session));
  return s;
}

RemoteSession* RemoteSessions::find(const QByteArray& id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  const qint64 now = nowMs_();
  // A session past the timeout is ended on lookup and reported as absent; a live one has its idle
  // time restarted.
  if (now - it->second->lastRequestMs >= settings_.sessionTimeoutMs) {
    sessions_.erase(it);
    return nullptr;
  }
  it->second->lastRequestMs = now;
  return it->second.get();
}

void RemoteSessions::expire() {
  const qint64 now = nowMs_();
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (now - it->second->lastRequestMs >= settings_.sessionTimeoutMs)
      it = sessions_.erase(it);
    else
      ++it;
  }
}

}  // namespace webremote
