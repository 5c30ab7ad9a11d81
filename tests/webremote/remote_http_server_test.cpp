// The remote's web server over real HTTP on loopback: sessions, their pages and pipes, the events
// a browser posts and what the server refuses.

#include "webremote/remote_http_server.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/test_clock.h"
#include "tests/webremote/webremote_test_support.h"

using namespace webremote_test;

namespace {

// Each test gets its own console: a fresh ConsolePipe whose name the sessions dial, a temporary
// reply folder, and a TestClock that the tests move by writing now directly, which fires none of
// its timers.
struct Server {
  ConsolePipe console;
  QTemporaryDir replies;
  TestClock clock;
  std::unique_ptr<webremote::RemoteHttpServer> server;
  quint16 port = 0;

  // The defaults give 32 sessions in all and 4 per address; the tests of the bounds pass smaller
  // or larger ones.
  explicit Server(int maxSessions = 32, int maxSessionsPerAddress = 4) {
    EXPECT_TRUE(console.start());
    webremote::RemoteServerSettings s;
    s.address = QHostAddress::LocalHost;
    s.port = 0;
    s.sessions.pipeName = console.name();
    s.sessions.replyFolder = replies.path();
    s.sessions.maxSessions = maxSessions;
    s.sessions.maxSessionsPerAddress = maxSessionsPerAddress;
    server = std::make_unique<webremote::RemoteHttpServer>(s, clock);
    port = server->listen();
    EXPECT_NE(port, 0);
  }
  // Each call returns a fresh client, so two calls stand for two browsers with sessions of their
  // own.
  HttpClient browser() { return HttpClient(port); }
};

// Memo1 is an array of lines in the state JSON; the tests compare it as a string list.
QStringList memo(const QJsonObject& state) {
  QStringList lines;
  for (const QJsonValue& v : state["Memo1"].toArray()) lines << v.toString();
  return lines;
}

TEST(RemoteHttpServer, ThePageStartsASessionWithItsOwnPipe) {
  Server s;
  HttpClient browser = s.browser();
  const HttpResult page = browser.get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.header("Content-Type").startsWith("text/html"));
  EXPECT_TRUE(page.body.contains("id=\"btnSend\""));
  EXPECT_TRUE(page.header("Set-Cookie").startsWith("vqlsession="));
  EXPECT_TRUE(page.header("Set-Cookie").contains("HttpOnly"));
  EXPECT_EQ(s.server->sessions().count(), 1);
  // The session's pipe connection is awaited, not read at once.
  EXPECT_TRUE(waitUntil([&] { return s.console.connections() == 1; }));

  const HttpResult state = browser.get("/state");
  EXPECT_EQ(state.status, 200);
  const QJsonObject json = state.json();
  EXPECT_EQ(memo(json), QStringList{"Connected"});
  EXPECT_EQ(json["enabled"].toObject()["btnSend"].toBool(), true);
  EXPECT_EQ(json["timer"].toObject()["enabled"].toBool(), false);
  EXPECT_FALSE(json.contains("confirm"));

  // Loading the page again keeps the session.
  EXPECT_EQ(browser.get("/").status, 200);
  EXPECT_EQ(s.server->sessions().count(), 1);
  EXPECT_EQ(s.console.connections(), 1);
}

TEST(RemoteHttpServer, KeypadClicksSendTheSet) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  browser.event("btn1");
  browser.event("btn2");
  // btn1 then btn2 build channel 12; btnFull sets level 100 and sends at once, as the memo's first
  // line shows.
  const QJsonObject state = browser.event("btnFull").json();
  EXPECT_EQ(state["chnl"].toString(), "12");
  EXPECT_EQ(state["level"].toString(), "100");
  EXPECT_EQ(memo(state).first(), "Sent set 12@100");
  ASSERT_TRUE(s.console.waitForMessages(1));
  // The pipe carries UTF-16LE with a CRLF after each command.
  EXPECT_EQ(s.console.bytes(), utf16le("set 12@100\r\n"));
}

TEST(RemoteHttpServer, PostedTextsComeBeforeTheClick) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  // The edit's text wins over the chnl and level posted with it: 12@50\r\nplay 3 splits at @ into
  // 12 and 50play 3, with the line break dropped, and the edit is emptied.
  const QJsonObject state =
      browser.event("btnSend", {{"IWEdit1", "12@50\r\nplay 3"}, {"chnl", "9"}, {"level", "20"}}).json();
  EXPECT_EQ(state["IWEdit1"].toString(), "");
  EXPECT_EQ(state["chnl"].toString(), "12");
  EXPECT_EQ(state["level"].toString(), "50play 3");
  ASSERT_TRUE(s.console.waitForMessages(1));
  EXPECT_EQ(s.console.messages(), QStringList{"set 12@50play 3"}) << "one event, one command";
}

TEST(RemoteHttpServer, TheUnsavedChangesQuestion) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  browser.event("btnSend", {{"IWEdit1", "12@50"}});
  // A set sent a moment before leaves changes unrecorded, so moving to the next cue asks first.
  const QJsonObject asked = browser.event("btnnext").json();
  const QJsonObject question = asked["confirm"].toObject();
  EXPECT_EQ(question["title"].toString(), "Unsaved Changes");
  EXPECT_EQ(question["text"].toString(),
            "Vq Lighting will need to know if you want to save changes or not. Do you?");
  EXPECT_EQ(question["buttons"].toArray(), (QJsonArray{"Yes", "No"}));
  EXPECT_EQ(question["callback"].toString(), "MyConfirmCallback");
  EXPECT_TRUE(browser.get("/state").json().contains("confirm")) << "a reloaded page asks again";
  // Answering No sends reset after the set, and the question is gone from the state.
  const QJsonObject answered = browser.event("MyConfirmCallback", {{"RetValue", "No"}}).json();
  EXPECT_FALSE(answered.contains("confirm"));
  ASSERT_TRUE(s.console.waitForMessages(2));
  EXPECT_EQ(s.console.messages(), (QStringList{"set 12@50", "reset"}));
}

TEST(RemoteHttpServer, PollingAndTheFocus) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  // A read starts the page's 100 ms poll timer; the reply comes from a file in the reply folder.
  QJsonObject state = browser.event("btnRead", {{"chnl", "7"}}).json();
  EXPECT_EQ(state["timer"].toObject()["enabled"].toBool(), true);
  EXPECT_EQ(state["timer"].toObject()["interval"].toInt(), 100);
  writeReplyFile(s.replies.path(), "read40");
  // The timer's event reads read40 into level 40 and stops the polling.
  state = browser.event("IWTimer1").json();
  EXPECT_EQ(state["level"].toString(), "40");
  EXPECT_EQ(state["timer"].toObject()["enabled"].toBool(), false);

  // Submitting the edit clears it and asks the page to focus btnSend, once only.
  state = browser.event("IWEdit1", {{"IWEdit1", "play 2"}}).json();
  EXPECT_EQ(state["IWEdit1"].toString(), "");
  EXPECT_EQ(state["focus"].toString(), "btnSend");
  EXPECT_EQ(browser.get("/state").json()["focus"].toString(), "") << "the focus moves once";
}

TEST(RemoteHttpServer, SessionsAreSeparateButShareTheUnsavedFlag) {
  Server s;
  HttpClient a = s.browser(), b = s.browser();
  a.get("/");
  b.get("/");
  EXPECT_EQ(s.server->sessions().count(), 2);
  EXPECT_TRUE(waitUntil([&] { return s.console.connections() == 2; }));
  a.event("btn3");
  // The keypad state is per session: b sees none of a's btn3.
  EXPECT_EQ(b.get("/state").json()["chnl"].toString(), "");
  a.event("btnFull");
  // a's btnFull sent a set, so b is asked about unsaved changes: that flag is shared across
  // sessions.
  EXPECT_TRUE(b.event("btnback").json().contains("confirm"));
}

TEST(RemoteHttpServer, ASessionEndsTenMinutesAfterItsLastRequest) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  ASSERT_TRUE(waitUntil([&] { return s.console.openConnections() == 1; }));
  // Worked numbers: at 599999 ms the request refreshes the session; 599999 ms after that the sweep
  // keeps it, and one more millisecond, exactly ten minutes idle, ends it.
  s.clock.now += 10 * 60 * 1000 - 1;
  EXPECT_EQ(browser.get("/state").status, 200) << "a request keeps it alive";
  s.clock.now += 10 * 60 * 1000 - 1;
  s.server->sessions().expire();
  EXPECT_EQ(s.server->sessions().count(), 1);
  s.clock.now += 1;
  s.server->sessions().expire();
  EXPECT_EQ(s.server->sessions().count(), 0);
  EXPECT_TRUE(waitUntil([&] { return s.console.openConnections() == 0; })) << "its pipe is closed";
  // An ended session answers 410 to polls and events alike, until a page load makes a new one.
  EXPECT_EQ(browser.get("/state").status, 410);
  EXPECT_EQ(browser.event("btn1").status, 410);
  // The page loads afresh into a new session.
  EXPECT_EQ(browser.get("/").status, 200);
  EXPECT_EQ(browser.get("/state").status, 200);
  EXPECT_EQ(s.server->sessions().count(), 1);
}

TEST(RemoteHttpServer, AnExpiredSessionIsNotFoundBeforeTheSweep) {
  Server s;
  HttpClient browser = s.browser();
  browser.get("/");
  // At exactly ten minutes idle, without a sweep, the lookup itself refuses the session and drops
  // it from the count.
  s.clock.now += 10 * 60 * 1000;
  EXPECT_EQ(browser.event("btn1").status, 410);
  EXPECT_EQ(s.server->sessions().count(), 0);
}

TEST(RemoteHttpServer, TheNumberOfSessionsIsBounded) {
  Server s(2);
  HttpClient a = s.browser(), b = s.browser(), c = s.browser();
  // A minute apart: a session used in the last minute is never ended for a newcomer.
  const qint64 minute = 60 * 1000;
  a.get("/");
  // With a cap of 2, a starts at 0, b at 60001, a is refreshed at 120002 and c arrives at 180003.
  // Both a and b are then over a minute idle; b, idle 120002 ms against a's 60001, is the one
  // ended.
  s.clock.now += minute + 1;
  b.get("/");
  s.clock.now += minute + 1;
  a.get("/state");  // b is now the one idle longest
  s.clock.now += minute + 1;
  c.get("/");
  EXPECT_EQ(s.server->sessions().count(), 2);
  EXPECT_EQ(a.get("/state").status, 200);
  EXPECT_EQ(b.get("/state").status, 410);
  EXPECT_EQ(c.get("/state").status, 200);
}

TEST(RemoteHttpServer, AFloodOfNewSessionsLeavesTheOperatorsSessionAlive) {
  Server s(32, 32);  // the whole table open to one address
  HttpClient op = s.browser();
  op.get("/");
  op.event("btn4");
  // The operator's last use is 59 s back when the flood starts, and no time passes during it.
  s.clock.now += 59 * 1000;
  HttpClient stranger = s.browser();
  int served = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    stranger.forgetCookies();
    const HttpResult r = stranger.get("/");
    served += r.status == 200;
    if (r.status == 503) {
      ++refused;
      if (refused == 1) {
        EXPECT_TRUE(r.header("Set-Cookie").isEmpty()) << "no session for a refused newcomer";
      }
    }
  }
  // 31 places fill; every later newcomer finds all 32 sessions used within the last minute and
  // gets 503 with no cookie.
  EXPECT_EQ(served, 31) << "the places left";
  EXPECT_EQ(refused, 3000 - 31);
  EXPECT_EQ(s.server->sessions().count(), 32);
  // The operator's session, used 59 s before the flood, goes on; once the strangers' sessions have
  // gone unused for more than a minute, they make room for newcomers, and the operator's stays.
  EXPECT_EQ(op.get("/state").json()["chnl"].toString(), "4");
  // The operator polls at 89 s; at 120 s the strangers' sessions are 61 s idle and the operator's
  // 31 s, so only theirs are replaced.
  s.clock.now += 30 * 1000;
  EXPECT_EQ(op.get("/state").status, 200);
  s.clock.now += 31 * 1000;
  for (int i = 0; i < 31; ++i) {
    stranger.forgetCookies();
    EXPECT_EQ(stranger.get("/").status, 200);
  }
  // btn2 after the earlier btn4 gives 42: the session kept its keypad state through the flood.
  EXPECT_EQ(op.event("btn2").json()["chnl"].toString(), "42");
  EXPECT_EQ(s.server->sessions().count(), 32);
}

TEST(RemoteHttpServer, OneAddressHoldsOnlyAFewSessions) {
  Server s;
  AddressedClient stranger(s.port, "127.0.0.2");
  // Forty page loads from one address, every session kept alive by polling.
  std::vector<QByteArray> cookies;
  int served = 0, refused = 0;
  for (int i = 0; i < 40; ++i) {
    stranger.forgetCookies();
    const HttpResult r = stranger.get("/");
    served += r.status == 200;
    refused += r.status == 503;
    if (r.status == 200) cookies.push_back(r.header("Set-Cookie").split(';').first());
  }
  // This is the default four per address: four loads get sessions, and the other 36 get 503 even
  // with 28 places free in the table.
  EXPECT_EQ(served, 4);
  EXPECT_EQ(refused, 36);
  EXPECT_EQ(s.server->sessions().count(), 4);
  ASSERT_EQ(cookies.size(), 4u);
  const auto pollAll = [&] {
    for (const QByteArray& cookie : cookies) {
      AddressedClient poll(s.port, "127.0.0.2");
      poll.setCookie(cookie);
      EXPECT_EQ(poll.get("/state").status, 200);
    }
  };
  for (int round = 0; round < 8; ++round) {
    // Every 15 s the four are polled, so none reaches a minute idle and the address stays full.
    // Each other address's browser adds one session, making thirteen in all with the third below.
    s.clock.now += 15 * 1000;
    pollAll();
    stranger.forgetCookies();
    EXPECT_EQ(stranger.get("/").status, 503) << "round " << round;
    // New browsers elsewhere still get a session, whenever they come.
    AddressedClient browser(s.port, QString("127.0.1.%1").arg(round + 1));
    EXPECT_EQ(browser.get("/").status, 200) << "round " << round;
    EXPECT_EQ(browser.get("/state").status, 200);
  }
  AddressedClient third(s.port, "127.0.0.3");
  EXPECT_EQ(third.get("/").status, 200);
  EXPECT_EQ(third.get("/state").status, 200);

  // Once one of the address's sessions has gone a minute unused, a newcomer from there takes its
  // place; the other addresses' sessions are not touched.
  const int before = s.server->sessions().count();
  // 61 s after the last round's polls, all four of the address's sessions are over a minute idle;
  // the newcomer replaces one of them, so the count and the address's four stay the same.
  s.clock.now += 61 * 1000;
  stranger.forgetCookies();
  EXPECT_EQ(stranger.get("/").status, 200);
  EXPECT_EQ(s.server->sessions().count(), before);
  EXPECT_EQ(s.server->sessions().countOf(QHostAddress("127.0.0.2")), 4);
  EXPECT_EQ(third.get("/state").status, 200);
}

// Strangers at eight addresses hold four sessions each and keep them alive by polling every 30 s;
// the operator's one session sits idle. With the table full, every newcomer from another address
// gets in: each ends one stranger's session, the one idle longest among the addresses holding the
// most, and never the operator's.
TEST(RemoteHttpServer, ANewcomerGetsInWhileStrangersKeepTheirSessionsAlive) {
  // With a cap of 33, the operator plus eight addresses of four strangers fill it.
  Server s(33);
  HttpClient op = s.browser();
  ASSERT_EQ(op.get("/").status, 200);
  op.event("btn4");
  struct Stranger {
    QString address;
    QByteArray cookie;
  };
  std::vector<Stranger> strangers;
  for (int a = 0; a < 8; ++a)
    for (int k = 0; k < 4; ++k) {
      const QString address = QString("127.0.0.%1").arg(a + 2);
      AddressedClient browser(s.port, address);
      const HttpResult r = browser.get("/");
      ASSERT_EQ(r.status, 200);
      strangers.push_back({address, r.header("Set-Cookie").split(';').first()});
    }
  ASSERT_EQ(s.server->sessions().count(), 33);
  // Polls every stranger's session in turn, a few milliseconds apart; the indices of those gone.
  const auto pollAll = [&] {
    std::vector<int> gone;
    for (int i = 0; i < int(strangers.size()); ++i) {
      // 5 ms between polls orders the last uses: within each round the lower index was used
      // earlier.
      s.clock.now += 5;
      AddressedClient poll(s.port, strangers[size_t(i)].address);
      poll.setCookie(strangers[size_t(i)].cookie);
      if (poll.get("/state").status != 200) gone.push_back(i);
    }
    return gone;
  };
  std::vector<int> expectedGone;
  for (int round = 0; round < 8; ++round) {
    s.clock.now += 30 * 1000;
    EXPECT_EQ(pollAll(), expectedGone) << "round " << round;
    AddressedClient newcomer(s.port, QString("127.0.1.%1").arg(round + 1));
    EXPECT_EQ(newcomer.get("/").status, 200) << "round " << round;
    EXPECT_EQ(newcomer.get("/state").status, 200);
    EXPECT_EQ(s.server->sessions().count(), 33);
    // The strangers' addresses polled in order: the first session of the first address still
    // holding four was idle longest.
    expectedGone.push_back(4 * round);
  }
  s.clock.now += 30 * 1000;
  EXPECT_EQ(pollAll(), expectedGone);
  // After eight rounds each stranger address has lost exactly one session.
  for (int a = 0; a < 8; ++a)
    EXPECT_EQ(s.server->sessions().countOf(QHostAddress(QString("127.0.0.%1").arg(a + 2))), 3);
  EXPECT_EQ(op.get("/state").json()["chnl"].toString(), "4") << "the operator's session was ended";
}

TEST(RemoteHttpServer, RefusedRequests) {
  Server s;
  HttpClient browser = s.browser();
  // Without a cookie there is no session, and an event gets 410 like an ended one.
  EXPECT_EQ(browser.event("btn1").status, 410) << "no session yet";
  browser.get("/");
  struct Case {
    const char* name;
    QByteArray body;
    QByteArray type;
    int status;
  };
  // Only a JSON object naming a known control, or none, is handled; a form post gets 415 and the
  // 5000-byte body 413. A body with texts only is stored without any click.
  const Case cases[] = {
      {"not JSON", "btn1", "application/json", 400},
      {"not an object", "[1]", "application/json", 400},
      {"unknown control", R"({"control":"btn99"})", "application/json", 400},
      {"a form post", "control=btn1", "application/x-www-form-urlencoded", 415},
      {"too large", "{\"IWEdit1\":\"" + QByteArray(5000, 'x') + "\"}", "application/json", 413},
      {"texts only", R"({"chnl":"4"})", "application/json", 200},
  };
  for (const Case& c : cases) EXPECT_EQ(browser.post("/event", c.body, c.type).status, c.status) << c.name;
  EXPECT_EQ(browser.get("/state").json()["chnl"].toString(), "4");
  // No case, texts only included, sent anything down the pipe.
  EXPECT_TRUE(s.console.messages().isEmpty());
  // An unknown path gets 404.
  EXPECT_EQ(browser.get("/nothing").status, 404);
}

}  // namespace
