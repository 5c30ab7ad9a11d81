/*
 * Each accepted socket gets a Connection holding its request reader, the bytes read but not yet
 * parsed, a phase and a timestamp. readFrom feeds those bytes to HttpRequestReader::take, and a
 * finished or refused request goes to answer, which writes the reply and sets the phase to Writing
 * (keep-alive) or Closing. written returns a connection to Idle once its reply has fully left and
 * resumes reading any request queued behind it. A timer runs closeOverdue against the idle and
 * request timeouts, acceptAll evicts the oldest connection when full, and drop is the one place a
 * connection is removed and its socket aborted.
 */
#include "webremote/bounded_http_server.h"

#include <QTcpSocket>
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>
#include <string>

namespace webremote {

namespace http = boost::beast::http;

namespace {
// What a socket may hold read from the network but not yet taken; beyond it the bytes wait in the
// network (which slows the sender down).
constexpr qint64 kSocketBufferBytes = 16 * 1024;
// How often connections are checked for running over their time.
constexpr int kOverdueCheckMs = 500;

// Copies the view's bytes, so the request keeps them after reset() destroys the parser they point
// into.
QByteArray bytes(boost::beast::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }
}  // namespace

// Linear scan in arrival order; an absent header and one with an empty value both give an empty
// result.
QByteArray HttpRequest::header(const char* name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

// Every Cookie header is searched, each split on ';' and trimmed. Matching on "name=" keeps "sid"
// from matching "sidx=…": for "a=1; sid=abc" and name "sid" the item "sid=abc" yields mid(4) =
// "abc".
QByteArray HttpRequest::cookie(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare("Cookie", Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray& part : value.split(';')) {
      const QByteArray item = part.trimmed();
      if (item.startsWith(name + '=')) return item.mid(name.size() + 1);
    }
  }
  return {};
}

struct HttpRequestReader::Parser {
  http::request_parser<http::string_body> parser;
};

HttpRequestReader::HttpRequestReader(const HttpLimits& limits) : limits_(limits) {}

HttpRequestReader::~HttpRequestReader() = default;

// After the head is parsed this is the request's own version, e.g. 10 for HTTP/1.0, so the answer
// uses the same version.
unsigned HttpRequestReader::version() const {
  return parser_ && parser_->parser.is_header_done() ? parser_->parser.get().version() : 11;
}

// A Beast parser reads one message only; the next take builds a fresh one with the limits applied
// again.
void HttpRequestReader::reset() { parser_.reset(); }

HttpRequestReader::Step HttpRequestReader::take(QByteArray& input, HttpRequest& request) {
  using Kind = Step::Kind;
  Step step;
  // Empty input gives NeedMore with used 0 and no parser created.
  if (input.isEmpty()) return step;
  if (!parser_) {
    parser_ = std::make_unique<Parser>();
    parser_->parser.header_limit(std::uint32_t(limits_.maxHeaderBytes));
    parser_->parser.body_limit(std::uint64_t(limits_.maxBodyBytes));
    // Eager parsing makes put take the body in the same call as the head instead of stopping after
    // the header.
    parser_->parser.eager(true);
  }
  auto& parser = parser_->parser;
  auto refuse = [&step](int status) {
    step.kind = Kind::Refused;
    step.status = status;
    return step;
  };
  // The head limit counts the request line as well as the header fields, which the parser's own
  // limit does not: the head is measured here, up to the blank line that ends it.
  if (!parser.is_header_done()) {
    const qsizetype end = input.indexOf("\r\n\r\n");
    // Until the blank line arrives, everything held counts as head: with maxHeaderBytes 8192, 8193
    // bytes without "\r\n\r\n" are refused with 431 before parsing.
    const qsizetype head = end < 0 ? input.size() : end + 4;
    if (head > limits_.maxHeaderBytes) return refuse(431);
  }
  boost::system::error_code ec;
  // put returns how many bytes it consumed; need_more only means the message is still partial.
  step.used = parser.put(boost::asio::const_buffer(input.constData(), std::size_t(input.size())), ec);
  input.remove(0, qsizetype(step.used));
  if (ec && ec != http::error::need_more)
    return refuse(ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400);
  if (parser.is_done()) {
    const auto& m = parser.get();
    request = HttpRequest{};
    request.method = bytes(m.method_string());
    request.path = bytes(m.target());
    // "/state?x=1" becomes "/state", so routing compares the path alone.
    if (const qsizetype query = request.path.indexOf('?'); query >= 0) request.path.truncate(query);
    for (const auto& field : m) request.headers.append({bytes(field.name_string()), bytes(field.value())});
    request.body = QByteArray(m.body().data(), qsizetype(m.body().size()));
    step.kind = Kind::Request;
    // Beast derives this from the version and the Connection header.
    step.keepAlive = parser.keep_alive();
    return step;
  }
  // The parser needs more than it has: a piece it cannot take in one go is beyond any request
  // served here.
  if (step.used == 0 && input.size() >= inputLimit()) return refuse(parser.is_header_done() ? 400 : 431);
  return step;
}

// prepare_payload sets Content-Length from the body before the message is serialised through the
// stream.
QByteArray httpResponseBytes(const HttpResponse& response, unsigned version, bool keepAlive) {
  http::response<http::string_body> out;
  out.version(version);
  out.result(unsigned(response.status));
  if (!response.contentType.isEmpty())
    out.set(http::field::content_type, boost::beast::string_view(response.contentType.constData(),
                                                                 std::size_t(response.contentType.size())));
  for (const auto& [name, value] : response.headers)
    out.insert(boost::beast::string_view(name.constData(), std::size_t(name.size())),
               boost::beast::string_view(value.constData(), std::size_t(value.size())));
  out.body().assign(response.body.constData(), std::size_t(response.body.size()));
  out.keep_alive(keepAlive);
  out.prepare_payload();
  std::ostringstream text;
  text << out;
  const std::string wire = text.str();
  return QByteArray(wire.data(), qsizetype(wire.size()));
}

struct BoundedHttpServer::Connection {
  enum class Phase {
    Idle,     // no request under way
    Reading,  // a request is arriving
    Writing,  // its answer is leaving; the next request waits
    Closing,  // the last answer is leaving, then the connection closes
  };
  explicit Connection(const HttpLimits& limits) : reader(limits) {}
  QTcpSocket* socket = nullptr;
  HttpRequestReader reader;
  QByteArray input;  // read from the socket, not yet taken by the reader
  Phase phase = Phase::Idle;
  // Also orders connections for dropOldest.
  qint64 since = 0;  // when it became idle, or when its request began
};

BoundedHttpServer::BoundedHttpServer(HttpLimits limits, Clock& clock, Handler handler, QObject* parent)
    : QObject(parent), limits_(limits), clock_(clock), handler_(std::move(handler)), overdue_(clock) {
  // A limit of 0 or less would make every newcomer drop an existing connection without bounding
  // the count, so it is raised to 1.
  limits_.maxConnections = std::max(limits_.maxConnections, 1);
  connect(&tcp_, &QTcpServer::newConnection, this, &BoundedHttpServer::acceptAll);
  connect(&overdue_, &ClockTimer::timeout, this, &BoundedHttpServer::closeOverdue);
  overdue_.setInterval(kOverdueCheckMs);
  overdue_.start();
}

BoundedHttpServer::~BoundedHttpServer() {
  for (const auto& c : connections_) {
    // Disconnecting first keeps abort's disconnected signal from reaching drop and erasing from
    // connections_ during this loop.
    c->socket->disconnect(this);
    c->socket->abort();
  }
}

quint16 BoundedHttpServer::listen(const QHostAddress& address, quint16 port) {
  return tcp_.listen(address, port) ? tcp_.serverPort() : 0;
}

void BoundedHttpServer::acceptAll() {
  while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
    // Room is made before the newcomer is added, so the count never exceeds maxConnections.
    if (int(connections_.size()) >= limits_.maxConnections) dropOldest();
    auto c = std::make_unique<Connection>(limits_);
    c->socket = socket;
    c->since = clock_.nowMs();
    // Caps Qt's own buffer; bytes beyond it stay in the network.
    socket->setReadBufferSize(kSocketBufferBytes);
    // The lambdas keep this raw pointer; drop disconnects the socket's signals before the
    // Connection is freed, so none of them fires afterwards.
    Connection* raw = c.get();
    connections_.push_back(std::move(c));
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readFrom(raw); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { written(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
  }
}

void BoundedHttpServer::readFrom(Connection* c) {
  using Kind = HttpRequestReader::Step::Kind;
  for (;;) {
    // While an answer is leaving, a pipelined request stays in the socket; written() resumes
    // reading.
    if (c->phase == Connection::Phase::Writing || c->phase == Connection::Phase::Closing) return;
    // With maxHeaderBytes 8192 the limit is 9216, so with 9000 bytes held at most 216 more are
    // read.
    const qsizetype room = c->reader.inputLimit() - c->input.size();
    if (room > 0 && c->socket->bytesAvailable() > 0) c->input += c->socket->read(room);
    if (c->input.isEmpty()) return;
    if (c->phase == Connection::Phase::Idle) {
      c->phase = Connection::Phase::Reading;
      // The request timeout counts from the first byte of a request, not from when the connection
      // went idle.
      c->since = clock_.nowMs();
    }
    HttpRequest request;
    const HttpRequestReader::Step step = c->reader.take(c->input, request);
    if (step.kind == Kind::Refused) {
      HttpResponse refusal;
      refusal.status = step.status;
      // A refused request always closes the connection.
      answer(c, refusal, false);
      return;
    }
    if (step.kind == Kind::Request) {
      request.peer = c->socket->peerAddress();
      // An IPv4 client on a dual-stack socket appears as an IPv4-mapped IPv6 address; it is turned
      // into plain IPv4.
      if (bool v4 = false; request.peer.protocol() == QAbstractSocket::IPv6Protocol) {
        const quint32 address = request.peer.toIPv4Address(&v4);
        if (v4) request.peer = QHostAddress(address);
      }
      // The handler runs synchronously; after answering, the phase is Writing or Closing, so any
      // further bytes wait for written().
      answer(c, handler_(request), step.keepAlive);
      return;
    }
    // Loop on while the reader made progress or the socket still has bytes.
    if (step.used == 0 && c->socket->bytesAvailable() == 0) return;
  }
}

void BoundedHttpServer::answer(Connection* c, const HttpResponse& response, bool keepAlive) {
  // The version is read before reset() discards the parser that knows it.
  const QByteArray wire = httpResponseBytes(response, c->reader.version(), keepAlive);
  c->reader.reset();
  c->socket->write(wire);
  if (keepAlive)
    c->phase = Connection::Phase::Writing;
  else
    closeWhenWritten(c);
}

void BoundedHttpServer::written(Connection* c) {
  // bytesWritten also fires for partial writes; only once nothing is left queued does the
  // connection go idle.
  if (c->phase != Connection::Phase::Writing || c->socket->bytesToWrite() > 0) return;
  c->phase = Connection::Phase::Idle;
  c->since = clock_.nowMs();
  // A request that came right behind the answered one.
  readFrom(c);
}

void BoundedHttpServer::closeWhenWritten(Connection* c) {
  c->phase = Connection::Phase::Closing;
  // Bytes already read are discarded, and with the phase at Closing readFrom reads nothing more.
  c->input.clear();
  // Closes once the answer has left, which may be at once (and then `c` is gone).
  c->socket->disconnectFromHost();
}

// Unknown pointers are ignored, so a connection dropped by the timer, then reported disconnected,
// is not dropped twice.
void BoundedHttpServer::drop(Connection* c) {
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [c](const std::unique_ptr<Connection>& x) { return x.get() == c; });
  if (it == connections_.end()) return;
  const std::unique_ptr<Connection> gone = std::move(*it);
  connections_.erase(it);
  // The signals are cut before abort so that its disconnected signal does not call drop again;
  // deleteLater because drop can run from inside the socket's own signal.
  gone->socket->disconnect(this);
  gone->socket->abort();
  gone->socket->deleteLater();
}

void BoundedHttpServer::dropOldest() {
  const auto oldest =
      std::min_element(connections_.begin(), connections_.end(),
                       [](const std::unique_ptr<Connection>& a, const std::unique_ptr<Connection>& b) {
                         // A connection's `since` is when it went idle or when its current request
                         // began, so the longest-waiting one goes whatever its phase.
                         return a->since < b->since;
                       });
  if (oldest != connections_.end()) drop(oldest->get());
}

void BoundedHttpServer::closeOverdue() {
  const qint64 now = clock_.nowMs();
  std::vector<Connection*> overdue;
  for (const auto& c : connections_) {
    // Reading, Writing and Closing connections all use the request timeout. With requestTimeoutMs
    // 10000, since 1000 and now 11000, the connection is dropped.
    const int limit = c->phase == Connection::Phase::Idle ? limits_.idleTimeoutMs : limits_.requestTimeoutMs;
    if (now - c->since >= limit) overdue.push_back(c.get());
  }
  // Dropping happens after the scan, since drop erases from connections_.
  for (Connection* c : overdue) drop(c);
}

}  // namespace webremote
