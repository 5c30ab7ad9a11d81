/*
 * Routes three endpoints. GET / serves the page and, for a browser without a valid session cookie,
 * creates a session and sets the cookie. GET /state returns the session page's state as JSON. POST
 * /event applies posted texts and one control to the page, then returns the state. Other requests
 * get 404, a missing or unknown session gets 410 with {"expired":true}, and sessions expire on a
 * timer; JSON answers carry no-store.
 */
#include "webremote/remote_http_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace webremote {

namespace {
HttpResponse noStore(HttpResponse response) {
  response.setHeader("Cache-Control", "no-store");
  return response;
}

HttpResponse json(const QJsonObject& object, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/json";
  // Compact JSON keeps the answers small for the page's polling.
  response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return noStore(std::move(response));
}

HttpResponse status(int code) {
  HttpResponse response;
  response.status = code;
  return response;
}

// The page reads "expired" from this body; 410 tells it the session is gone.
HttpResponse gone() { return json(QJsonObject{{"expired", true}}, 410); }
}  // namespace

// The session clock lambda holds `clock` by reference, so the clock must outlive this server.
RemoteHttpServer::RemoteHttpServer(RemoteServerSettings settings, Clock& clock, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      sessions_(settings_.sessions, [&clock] { return clock.nowMs(); }),
      http_(settings_.http, clock, [this](const HttpRequest& request) { return handle(request); }),
      expiry_(clock) {
  // Sessions expire only on this timer, every expiryCheckMs, not when a request arrives.
  connect(&expiry_, &ClockTimer::timeout, this, [this] { sessions_.expire(); });
  expiry_.start(settings_.expiryCheckMs);
}

RemoteHttpServer::~RemoteHttpServer() = default;

quint16 RemoteHttpServer::listen() {
  // Stays 0 when listening failed.
  port_ = http_.listen(settings_.address, settings_.port);
  return port_;
}

HttpResponse RemoteHttpServer::handle(const HttpRequest& request) {
  // Paths arrive without their query, so "/?t=1" matches "/"; a known path with another method
  // gets 404.
  if (request.method == "GET" && request.path == "/") return servePage(request);
  if (request.method == "GET" && request.path == "/state") {
    RemoteSession* session = sessionOf(request);
    if (!session) return gone();
    return json(stateJson(session->page()));
  }
  if (request.method == "POST" && request.path == "/event") return handleEvent(request);
  return status(404);
}

RemoteSession* RemoteHttpServer::sessionOf(const HttpRequest& request) {
  const QByteArray id = request.cookie(kCookieName);
  // No cookie means no lookup.
  return id.isEmpty() ? nullptr : sessions_.find(id);
}

HttpResponse RemoteHttpServer::servePage(const HttpRequest& request) {
  RemoteSession* session = sessionOf(request);
  bool created = false;
  if (!session) {
    // A browser that already has a live session keeps it, and no new cookie is sent.
    session = sessions_.create(request.peer);
    // create gives null when no session can be made; the browser gets 503 with a plain-text
    // reason.
    if (!session) {
      HttpResponse busy = status(503);
      busy.contentType = "text/plain; charset=utf-8";
      busy.body = "The remote is in use. Try again later.\n";
      return noStore(std::move(busy));
    }
    created = true;
  }
  HttpResponse response;
  response.contentType = "text/html; charset=utf-8";
  response.body = pageHtml();
  if (created)
    response.setHeader("Set-Cookie",
                       kCookieName + '=' + session->id() + "; Path=/; HttpOnly; SameSite=Strict");
  return noStore(std::move(response));
}

HttpResponse RemoteHttpServer::handleEvent(const HttpRequest& request) {
  RemoteSession* session = sessionOf(request);
  if (!session) return gone();
  // Only the page's own script posts events, and always as JSON: a form from another site can
  // neither send this type without the browser asking first nor carry the session's cookie.
  if (!request.header("Content-Type").startsWith("application/json")) return status(415);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return status(400);
  const QJsonObject event = doc.object();
  RemotePage& page = session->page();
  // Only string values count; a missing key or a number is treated as not posted.
  auto text = [&event](const char* key, QString& out) {
    const QJsonValue v = event.value(QLatin1String(key));
    if (!v.isString()) return false;
    out = v.toString();
    return true;
  };
  QString commandLine, channel, level;
  const bool hasCommandLine = text("IWEdit1", commandLine);
  const bool hasChannel = text("chnl", channel);
  const bool hasLevel = text("level", level);
  // Each text not posted is passed as null rather than as an empty string.
  page.setPostedTexts(hasCommandLine ? &commandLine : nullptr, hasChannel ? &channel : nullptr,
                      hasLevel ? &level : nullptr);
  const QString control = event.value("control").toString();
  // An event without a control only sets the texts and returns the state; a control that dispatch
  // rejects gets 400.
  if (!control.isEmpty() && !page.dispatch(control, event.value("RetValue").toString())) return status(400);
  return json(stateJson(page));
}

// The page is not const because the focus is cleared once sent, so the next state carries an empty
// focus.
QJsonObject RemoteHttpServer::stateJson(RemotePage& page) {
  RemotePageState& s = page.state();
  QJsonObject json{
      {"IWEdit1", s.IWEdit1},
      {"chnl", s.chnl},
      {"level", s.level},
      {"Memo1", QJsonArray::fromStringList(s.Memo1)},
      {"enabled", QJsonObject{{"btnSend", s.btnSend}, {"btnnext", s.btnnext}, {"btnback", s.btnback}}},
      {"timer", QJsonObject{{"enabled", s.timerEnabled}, {"interval", s.timerInterval}}},
      {"focus", s.focus},
  };
  // The confirm object appears only while a confirmation is pending.
  if (s.confirmPending)
    json["confirm"] = QJsonObject{{"title", RemotePage::kConfirmTitle},
                                  {"text", RemotePage::kConfirmText},
                                  {"buttons", QJsonArray{"Yes", "No"}},
                                  {"callback", RemotePage::kConfirmCallback}};
  // The focus moves once.
  s.focus.clear();
  return json;
}

QByteArray RemoteHttpServer::pageHtml() {
  // Read once from the Qt resource and kept; if the resource cannot be opened, the page body is
  // empty.
  static const QByteArray html = [] {
    QFile f(":/webremote/remote_page.html");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  return html;
}

}  // namespace webremote
