/*
 * Keeps one local-socket connection to the console's pipe and writes commands to it. connectPipe
 * and send block for up to the connect timeout, so each returns only once its outcome is known.
 * The closing_ flag is raised around every abort, so a disconnection the client causes itself is
 * not reported through disconnected().
 */
#include "webremote/remote_pipe_client.h"

#include <QtEndian>

namespace webremote {

RemotePipeClient::RemotePipeClient(QString name, int connectTimeoutMs, QObject* parent)
    : QObject(parent), name_(std::move(name)), connectTimeoutMs_(connectTimeoutMs) {
  connect(&socket_, &QLocalSocket::disconnected, this, [this] {
    if (!closing_) emit disconnected();
  });
  // Nothing is expected from the console; whatever arrives is dropped so it cannot pile up.
  connect(&socket_, &QLocalSocket::readyRead, this, [this] { socket_.readAll(); });
}

RemotePipeClient::~RemotePipeClient() { disconnectPipe(); }

bool RemotePipeClient::isConnected() const { return socket_.state() == QLocalSocket::ConnectedState; }

bool RemotePipeClient::connectPipe() {
  if (isConnected()) return true;
  // When not connected, any half-open state is aborted silently before a fresh attempt.
  closing_ = true;
  socket_.abort();
  closing_ = false;
  socket_.connectToServer(name_);
  return socket_.waitForConnected(connectTimeoutMs_);
}

QByteArray RemotePipeClient::encode(const QString& text) {
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  // Each UTF-16 code unit becomes two little-endian bytes: "A" gives 41 00.
  qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
  return bytes;
}

bool RemotePipeClient::send(const QString& text) {
  if (!isConnected()) return false;
  const QByteArray bytes = encode(text);
  if (socket_.write(bytes) != bytes.size()) return false;
  socket_.flush();
  // Waits in steps of the connect timeout while bytes remain. The result is true only if every
  // byte left and the socket is still connected.
  while (socket_.bytesToWrite() > 0 && isConnected())
    if (!socket_.waitForBytesWritten(connectTimeoutMs_)) break;
  return socket_.bytesToWrite() == 0 && isConnected();
}

void RemotePipeClient::disconnectPipe() {
  closing_ = true;
  socket_.abort();
  closing_ = false;
}

}  // namespace webremote
