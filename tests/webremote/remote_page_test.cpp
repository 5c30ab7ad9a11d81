// The remote's page without a browser: every handler over a real pipe connection to a console's
// end of the pipe in the test, and the reply polling driven by a browser timer on a clock the test
// moves.

#include "webremote/remote_page.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/test_clock.h"
#include "tests/webremote/webremote_test_support.h"
#include "webremote/remote_pipe_client.h"

using namespace webremote_test;

namespace {

// Bundles one console end, a reply folder and a page that reads its replies from that folder; each
// test builds a fresh one so no state, message or reply file leaks between cases.
struct Page {
  ConsolePipe console;
  QTemporaryDir replies;
  // Used only when no shared state is passed in; declared before `shared` so it exists when the
  // reference binds to it.
  webremote::RemoteShared ownShared;
  // Bound in the initializer list to either the caller's state or `ownShared`; passing one object
  // to two pages lets them see the same unsaved flag and miss count.
  webremote::RemoteShared& shared;
  // Declared before `page` so that it is destroyed after it, because the page holds a reference to
  // this client.
  std::unique_ptr<webremote::RemotePipeClient> pipe;
  std::unique_ptr<webremote::RemotePage> page;

  // With `consoleListening` false, the client is still built on the console's name, so the page
  // starts with nothing to connect to.
  explicit Page(webremote::RemoteShared* sharedWith = nullptr, bool consoleListening = true)
      : shared(sharedWith ? *sharedWith : ownShared) {
    if (consoleListening) {
      EXPECT_TRUE(console.start());
    }
    pipe = std::make_unique<webremote::RemotePipeClient>(console.name(), 500);
    page = std::make_unique<webremote::RemotePage>(shared, *pipe, replies.path());
    // The test wires the client's disconnect to the page itself; the test where the console stops
    // relies on this to see "Disconnected".
    QObject::connect(pipe.get(), &webremote::RemotePipeClient::disconnected,
                     [this] { page->PipeClient1PipeDisconnect(); });
    // Called after the wiring so that the connection the page makes at creation is already
    // watched.
    page->IWAppFormCreate();
  }
  webremote::RemotePageState& st() { return page->state(); }
  void click(const QString& control, const QString& retValue = {}) {
    // An ASSERT inside a void helper returns only from this helper; a refused control still fails
    // the test, naming the control.
    ASSERT_TRUE(page->dispatch(control, retValue)) << control.toStdString();
  }
  // Every message that reached the console, once the writes have arrived.
  QStringList sent() {
    // Events are pumped first, then the never-true predicate makes waitUntil run its full 30 ms,
    // giving the pipe writes time to arrive before the console's messages are read.
    QCoreApplication::processEvents();
    waitUntil([] { return false; }, 30);
    return console.messages();
  }
  // Empty when the memo is empty, since value(0) gives a default QString.
  QString memoTop() const { return page->state().Memo1.value(0); }
  // Writes read.txt into the folder the page was given, as the line followed by CR LF CR LF.
  void reply(const QByteArray& line) { writeReplyFile(replies.path(), line); }
  // The page deletes read.txt when it consumes a reply, so its presence shows that no reply was
  // taken.
  bool replyWaiting() const { return QFileInfo::exists(replies.filePath("read.txt")); }
};

// The browser's side of the page timer, on virtual time: after every answer it arms the timer anew
// from the page's state, and when the interval has passed it sends the page the timer's event,
// as the browser does.
struct BrowserTimer {
  webremote::RemotePage& page;
  TestClock clock;
  ClockTimer timer{clock};
  int ticks = 0;

  explicit BrowserTimer(webremote::RemotePage& p) : page(p) {
    // Single shot: each tick rearms from the state the page left, so an interval change or a stop
    // takes effect on the next tick.
    timer.setSingleShot(true);
    QObject::connect(&timer, &ClockTimer::timeout, [this] {
      // The return value is ignored; `ticks` counts timer events delivered, whether or not the
      // page acted on them.
      page.dispatch("IWTimer1");
      ++ticks;
      rearm();
    });
  }
  void rearm() {
    // Mirrors the browser, which re-reads the timer settings after each answer; a disabled timer
    // is stopped so no further ticks come.
    if (page.state().timerEnabled)
      timer.start(page.state().timerInterval);
    else
      timer.stop();
  }
  void click(const QString& control) {
    page.dispatch(control);
    rearm();
  }
  void advance(qint64 ms) { clock.advance(int(ms)); }
};

TEST(RemotePage, CreationConnectsThePipe) {
  Page p;
  EXPECT_EQ(p.st().Memo1, QStringList{"Connected"});
  EXPECT_TRUE(waitUntil([&] { return p.console.connections() == 1; }));
  EXPECT_TRUE(p.st().btnSend && p.st().btnnext && p.st().btnback);
  EXPECT_FALSE(p.st().timerEnabled);
}

// One row: the starting texts of the command line, channel and level boxes, the controls clicked
// in order, the texts wanted afterwards, and the messages the console must receive.
struct KeypadCase {
  const char* name;
  QString commandLine, channel, level;
  QStringList clicks;
  QString wantCommandLine, wantChannel, wantLevel;
  QStringList wantSent;
};

TEST(RemotePage, KeypadAndLevelButtons) {
  // The channel is held to at most 512 (typing 6 0 0 gives "512", as does 1 2 3 4) and the level
  // to 0 to 100 (+10 at 95 gives "100", -10 at 3 gives "0"); an empty or non-numeric level counts
  // as 0 for the step buttons.
  const KeypadCase cases[] = {
      {"1 2 Full", "", "", "", {"btn1", "btn2", "btnFull"}, "", "12", "100", {"set 12@100"}},
      {"6 0 0 is above 512", "", "", "", {"btn6", "btn0", "btn0"}, "", "512", "", {}},
      {"a fourth digit", "", "", "", {"btn1", "btn2", "btn3", "btn4"}, "", "512", "", {}},
      {"digits go to a command line", "Set ", "7", "", {"btn1", "btn2"}, "Set 12", "7", "", {}},
      {"+10 at 95", "", "5", "95", {"btnplus10"}, "", "5", "100", {"set 5@100"}},
      {"-10 at 3", "", "5", "3", {"btnminus10"}, "", "5", "0", {"set 5@0"}},
      {"-1 on empty", "", "5", "", {"btnminus1"}, "", "5", "0", {"set 5@0"}},
      {"+1 on empty", "", "5", "", {"btnplus1"}, "", "5", "1", {"set 5@1"}},
      {"+10 on empty", "", "5", "", {"btnplus10"}, "", "5", "10", {"set 5@10"}},
      {"-10 on empty", "", "5", "", {"btnminus10"}, "", "5", "0", {"set 5@0"}},
      {"+1 on text that is no number", "", "5", "x", {"btnplus1"}, "", "5", "1", {"set 5@1"}},
      {"Out", "", "9", "50", {"btnOut"}, "", "9", "0", {"set 9@0"}},
      {"Full without a channel", "", "", "20", {"btnFull"}, "", "", "100", {}},
      {"dot and at need a command line", "", "", "", {"btndot", "btnat"}, "", "", "", {}},
      {"dot and at append", "Set 1", "", "", {"btnat", "btn5", "btndot"}, "Set 1@5.", "", "", {}},
      {"Play on 12", "12", "", "", {"btnPlay"}, "Play 12", "", "", {}},
      {"Play on 12345", "12345", "", "", {"btnPlay"}, "Play 12345", "", "", {}},
      {"Play on 123456", "123456", "", "", {"btnPlay"}, "Play ", "", "", {}},
      {"Play on empty", "", "", "", {"btnPlay"}, "Play ", "", "", {}},
      {"Set on 1234", "1234", "", "", {"btnSet"}, "Set 1234", "", "", {}},
      {"Set on 12345", "12345", "", "", {"btnSet"}, "Set ", "", "", {}},
      {"Set on empty", "", "", "", {"btnSet"}, "Set ", "", "", {}},
      {"hello is dropped", "hello", "", "", {"btnSend"}, "", "", "", {}},
      {"blanks stay", "   ", "", "", {"btnSend"}, "   ", "", "", {}},
      {"12@50 becomes a set", "12@50", "", "", {"btnSend"}, "", "12", "50", {"set 12@50"}},
      {"SET typed in capitals", "SET 3@40", "", "", {"btnSend"}, "", "3", "40", {"SET 3@40"}},
      {"Set button then keypad",
       "",
       "",
       "",
       {"btnSet", "btn4", "btnat", "btn7", "btn5", "btnSend"},
       "",
       "4",
       "75",
       {"Set 4@75"}},
      {"set without @ is dropped", "set 12", "", "", {"btnSend"}, "", "", "", {}},
      {"Read", "", "7", "", {"btnRead"}, "", "7", "", {"read 7"}},
      {"Read without a channel", "", "", "", {"btnRead"}, "", "", "", {}},
      {"Record", "", "", "", {"btnRecord"}, "", "", "", {"record"}},
      {"clicking the command line empties it", "play 3", "", "", {"IWEdit1"}, "", "", "", {}},
      {"clicking the channel box empties it", "", "12", "40", {"chnl"}, "", "", "40", {}},
  };
  for (const KeypadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    p.st().IWEdit1 = c.commandLine;
    p.st().chnl = c.channel;
    p.st().level = c.level;
    for (const QString& control : c.clicks) p.click(control);
    EXPECT_EQ(p.st().IWEdit1, c.wantCommandLine);
    EXPECT_EQ(p.st().chnl, c.wantChannel);
    EXPECT_EQ(p.st().level, c.wantLevel);
    EXPECT_EQ(p.sent(), c.wantSent);
    // Only when something was sent does the memo's top line read "Sent " followed by the last
    // message.
    if (!c.wantSent.isEmpty()) {
      EXPECT_EQ(p.memoTop(), "Sent " + c.wantSent.last());
    }
  }
}

TEST(RemotePage, ClickingAnEditMovesTheFocusToSend) {
  Page p;
  p.click("chnl");
  EXPECT_EQ(p.st().focus, "btnSend");
}

TEST(RemotePage, MemoHasTheNewestLineOnTopAndIsBounded) {
  Page p;
  p.st().chnl = "1";
  p.click("btnFull");
  p.click("btnOut");
  EXPECT_EQ(p.st().Memo1, (QStringList{"Sent set 1@0", "Sent set 1@100", "Connected"}));
  // With kMemoLines + 20 lines inserted, the oldest 20 fall off and the top is the last number,
  // kMemoLines + 19.
  for (int i = 0; i < webremote::RemotePage::kMemoLines + 20; ++i) p.page->insertMemo(QString::number(i));
  EXPECT_EQ(p.st().Memo1.size(), webremote::RemotePage::kMemoLines);
  EXPECT_EQ(p.memoTop(), QString::number(webremote::RemotePage::kMemoLines + 19));
  // Long lines: the memo keeps as many of the newest as fit its characters.
  const QString wide(250, 'x');
  // Each line is 251 characters (a digit plus 250 x's), so the memo keeps kMemoChars / 251 of
  // them; the newest, i = 39, starts with 39 % 10 = 9.
  for (int i = 0; i < 40; ++i) p.page->insertMemo(QString::number(i % 10) + wide);
  qsizetype chars = 0;
  for (const QString& line : p.st().Memo1) chars += line.size();
  EXPECT_LE(chars, webremote::RemotePage::kMemoChars);
  EXPECT_EQ(p.st().Memo1.size(), webremote::RemotePage::kMemoChars / 251);
  EXPECT_EQ(p.memoTop(), "9" + wide);
  // A line longer than the whole bound stays, alone.
  p.page->insertMemo(QString(webremote::RemotePage::kMemoChars + 1, 'y'));
  EXPECT_EQ(p.st().Memo1.size(), 1);
}

TEST(RemotePage, UnsavedChangesAskBeforeAGo) {
  struct Answer {
    const char* retValue;
    QString sent;
  };
  // "True" in any letter case answers yes and sends "record"; "False" or an empty answer sends
  // "reset".
  for (const Answer& a :
       {Answer{"True", "record"}, Answer{"TRUE", "record"}, Answer{"False", "reset"}, Answer{"", "reset"}}) {
    for (const char* go : {"btnnext", "btnback"}) {
      SCOPED_TRACE(std::string(go) + " answered " + a.retValue);
      Page p;
      p.st().IWEdit1 = "12@50";
      p.click("btnSend");
      EXPECT_TRUE(p.shared.unsaved);
      p.click(go);
      // While the question is open, no GO has gone out: Send stays enabled and the timer stays
      // off.
      EXPECT_TRUE(p.st().confirmPending);
      EXPECT_TRUE(p.st().btnSend) << "no GO went out";
      EXPECT_FALSE(p.st().timerEnabled);
      p.click("MyConfirmCallback", a.retValue);
      EXPECT_FALSE(p.st().confirmPending);
      EXPECT_FALSE(p.shared.unsaved);
      EXPECT_EQ(p.sent(), (QStringList{"set 12@50", a.sent})) << "the GO itself is not repeated";
    }
  }
}

TEST(RemotePage, PlayTypedWhileUnsavedAsksToo) {
  Page p;
  p.shared.unsaved = true;
  p.st().IWEdit1 = "play 4";
  p.click("btnSend");
  EXPECT_TRUE(p.st().confirmPending);
  // The typed command line is emptied even though nothing is sent until the question is answered.
  EXPECT_EQ(p.st().IWEdit1, "");
  EXPECT_TRUE(p.sent().isEmpty());
}

TEST(RemotePage, AnAnswerWithoutAQuestionIsIgnored) {
  Page p;
  p.shared.unsaved = true;
  // With no question pending, the answer sends nothing and leaves the unsaved flag set.
  p.click("MyConfirmCallback", "False");
  EXPECT_TRUE(p.sent().isEmpty());
  EXPECT_TRUE(p.shared.unsaved);
}

TEST(RemotePage, UnsavedIsSharedByEverySession) {
  webremote::RemoteShared shared;
  // Each page has its own console, so b's console receives only the "record" from the answer; a's
  // "set" went to a's console.
  Page a(&shared), b(&shared);
  a.st().chnl = "3";
  a.click("btnFull");
  b.click("btnnext");
  EXPECT_TRUE(b.st().confirmPending);
  b.click("MyConfirmCallback", "True");
  EXPECT_FALSE(shared.unsaved);
  EXPECT_EQ(b.sent(), QStringList{"record"});
}

TEST(RemotePage, GoDisablesSendNextBackUntilDone) {
  // A typed "play" sent with Send is a GO just as Next and Back are.
  for (const char* go : {"btnnext", "btnback", "btnSend"}) {
    SCOPED_TRACE(go);
    Page p;
    if (QString(go) == "btnSend") p.st().IWEdit1 = "play 4";
    p.click(go);
    EXPECT_FALSE(p.st().btnSend || p.st().btnnext || p.st().btnback);
    EXPECT_TRUE(p.st().timerEnabled);
    EXPECT_EQ(p.st().timerInterval, 1000);
    // Clicks on the disabled buttons do nothing.
    p.click("btnnext");
    p.click("btnback");
    p.st().IWEdit1 = "play 9";
    p.click("btnSend");
    // Only the first GO reaches the console; the later Next, Back and Send clicks on disabled
    // buttons send nothing.
    const QString expected = QString(go) == "btnnext"   ? "play next"
                             : QString(go) == "btnback" ? "back"
                                                        : "play 4";
    EXPECT_EQ(p.sent(), QStringList{expected});
    p.reply("done");
    // A "done" reply read on a timer tick ends the GO: the buttons come back, the timer stops and
    // read.txt is deleted.
    p.click("IWTimer1");
    EXPECT_TRUE(p.st().btnSend && p.st().btnnext && p.st().btnback);
    EXPECT_FALSE(p.st().timerEnabled);
    EXPECT_FALSE(p.replyWaiting()) << "the reply file is consumed";
  }
}

TEST(RemotePage, ReadFillsTheLevelBoxWithoutSendingASet) {
  Page p;
  p.st().chnl = "7";
  p.click("btnRead");
  EXPECT_TRUE(p.st().timerEnabled);
  // A read polls every 100 ms, ten times faster than the 1000 ms of a GO.
  EXPECT_EQ(p.st().timerInterval, 100);
  p.click("IWTimer1");
  // A tick that finds no reply file adds one to the shared miss count; a reply sets it back to 0.
  EXPECT_EQ(p.shared.missCount, 1);
  p.reply("read40");
  p.click("IWTimer1");
  EXPECT_EQ(p.st().level, "40");
  EXPECT_EQ(p.shared.missCount, 0);
  EXPECT_FALSE(p.st().timerEnabled);
  // Reading a level fills the box directly, so nothing is marked unsaved.
  EXPECT_FALSE(p.shared.unsaved);
  EXPECT_EQ(p.sent(), QStringList{"read 7"});
}

TEST(RemotePage, ReplyLines) {
  struct ReplyCase {
    const char* name;
    QByteArray file;
    QString wantLevel;
  };
  // The level is taken from characters 5 to 7 of a line starting with lowercase "read":
  // "read12345" gives "123", "read" gives ""; other lines leave the box as it was but still end
  // the poll.
  const ReplyCase cases[] = {
      {"three digits", "read100", "100"}, {"characters 5 to 7 only", "read12345", "123"},
      {"an empty level", "read", ""},     {"not a reply", "save", "55"},
      {"case counts", "READ40", "55"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    p.st().chnl = "7";
    p.st().level = "55";
    p.click("btnRead");
    p.reply(c.file);
    p.click("IWTimer1");
    EXPECT_EQ(p.st().level, c.wantLevel);
    EXPECT_FALSE(p.st().timerEnabled) << "any reply stops the timer";
    EXPECT_FALSE(p.replyWaiting());
  }
}

TEST(RemotePage, ATickOfAStoppedTimerCountsNothing) {
  Page p;
  p.reply("done");
  // With the timer off, a tick neither counts a miss nor consumes the waiting file.
  p.click("IWTimer1");
  EXPECT_EQ(p.shared.missCount, 0);
  EXPECT_TRUE(p.replyWaiting()) << "the file is left for a page that waits";
}

TEST(RemotePage, NoResponseAfterElevenEmptyTicks) {
  struct PollCase {
    const char* name;
    QString control;
    qint64 lastQuietMs;  // no "No Response" yet at this time
  };
  // The eleventh empty tick gives "No Response": at 1000 ms per tick it falls at 11000 ms, so at
  // 10999 only ten ticks have come; at 100 ms per tick it falls at 1100 ms.
  for (const PollCase& c : {PollCase{"GO", "btnnext", 10999}, PollCase{"read", "btnRead", 1099}}) {
    SCOPED_TRACE(c.name);
    Page p;
    p.st().chnl = "7";
    BrowserTimer browser{*p.page};
    browser.click(c.control);
    browser.advance(c.lastQuietMs);
    EXPECT_EQ(browser.ticks, 10);
    EXPECT_NE(p.memoTop(), "No Response");
    browser.advance(1);
    EXPECT_EQ(browser.ticks, 11);
    EXPECT_EQ(p.memoTop(), "No Response");
    EXPECT_FALSE(p.st().timerEnabled);
    EXPECT_TRUE(p.st().btnSend && p.st().btnnext && p.st().btnback);
    // Giving up re-enables the buttons, stops the timer and sets the miss count back to 0.
    EXPECT_EQ(p.shared.missCount, 0);
    browser.advance(60000);
    EXPECT_EQ(browser.ticks, 11) << "polling has stopped";
  }
}

TEST(RemotePage, TheMissCountStartsFromZeroEachTimePollingStarts) {
  Page p;
  p.shared.missCount = 9;  // left over from polls of another session
  BrowserTimer browser{*p.page};
  browser.click("btnnext");
  // Ten empty ticks leave the count at 10, not 19, which shows that starting a poll set it back to
  // 0.
  browser.advance(10000);
  EXPECT_NE(p.memoTop(), "No Response");
  browser.advance(1000);
  EXPECT_EQ(p.memoTop(), "No Response");
}

TEST(RemotePage, AGoPendingKeepsPollingPastOtherReplies) {
  for (const QByteArray& other : {QByteArray("read40"), QByteArray("save")}) {
    SCOPED_TRACE(other.toStdString());
    Page p;
    p.st().level = "5";
    BrowserTimer browser{*p.page};
    browser.click("btnnext");
    browser.advance(3000);
    p.reply(other);
    // The other reply is consumed at the 4000 ms tick; a read line still fills the level, but only
    // "done" ends the GO.
    browser.advance(1000);
    EXPECT_FALSE(p.st().btnSend) << "the GO has not answered yet";
    EXPECT_TRUE(p.st().timerEnabled);
    EXPECT_EQ(p.st().timerInterval, 1000);
    EXPECT_EQ(p.st().level, other.startsWith("read") ? "40" : "5");
    p.reply("done");
    browser.advance(1000);
    EXPECT_TRUE(p.st().btnSend && p.st().btnnext && p.st().btnback);
    EXPECT_FALSE(p.st().timerEnabled);
  }
  // Without a later "done" the GO still ends in "No Response".
  Page p;
  BrowserTimer browser{*p.page};
  browser.click("btnback");
  p.reply("save");
  // The "save" consumed at the first tick does not end the GO, so the later empty ticks still
  // reach "No Response".
  browser.advance(1000);
  browser.advance(11000);
  EXPECT_EQ(p.memoTop(), "No Response");
  EXPECT_TRUE(p.st().btnSend && p.st().btnnext && p.st().btnback);
}

TEST(RemotePage, ReadWhileAGoWaits) {
  Page p;
  p.st().chnl = "7";
  BrowserTimer browser{*p.page};
  browser.click("btnnext");
  browser.click("btnRead");
  // A read during a GO switches polling to the read's 100 ms pace.
  EXPECT_EQ(p.st().timerInterval, 100);
  p.reply("read33");
  browser.advance(100);
  EXPECT_EQ(p.st().level, "33");
  EXPECT_FALSE(p.st().btnnext);
  // After the read is answered, polling continues at 1000 ms for the GO that is still waiting.
  EXPECT_EQ(p.st().timerInterval, 1000) << "back to the GO's pace";
  p.reply("done");
  browser.advance(1000);
  EXPECT_TRUE(p.st().btnnext);
}

TEST(RemotePage, PostedTextsCarryNoLineBreakAndAreBounded) {
  Page p;
  const QString line = "12@50\r\nplay 1\n";
  const QString channel = "4\r\n", level = "1234";
  p.page->setPostedTexts(&line, &channel, &level);
  // CR and LF are removed, not replaced, so the two lines run together; the level is cut to its
  // first three characters.
  EXPECT_EQ(p.st().IWEdit1, "12@50play 1");
  EXPECT_EQ(p.st().chnl, "4");
  EXPECT_EQ(p.st().level, "123");
  p.click("btnSend");
  ASSERT_TRUE(p.console.waitForMessages(1));
  // The UTF-16LE CR LF appears once in the console's bytes, so the posted line breaks did not
  // split it into more commands.
  EXPECT_EQ(p.console.bytes().count(QByteArray("\r\0\n\0", 4)), 1) << "one event, one command";
  const QString longLine(5000, 'x');
  p.page->setPostedTexts(&longLine, nullptr, nullptr);
  EXPECT_EQ(p.st().IWEdit1.size(), webremote::RemotePage::kCommandLineMax);
  // The earlier send put "12" in the channel box; the null pointers leave the channel and level as
  // they are.
  EXPECT_EQ(p.st().chnl, "12") << "texts not posted stay";
}

TEST(RemotePage, UnknownControlsAreRefused) {
  Page p;
  // Controls that are not on the page, including an empty name, make dispatch return false.
  EXPECT_FALSE(p.page->dispatch("btn10"));
  EXPECT_FALSE(p.page->dispatch("Memo1"));
  EXPECT_FALSE(p.page->dispatch(""));
}

TEST(RemotePage, AConsoleWithoutItsPipeServer) {
  Page p(nullptr, /*consoleListening=*/false);
  EXPECT_EQ(p.st().Memo1, QStringList{"Unable to Connect"});
  p.click("btnRecord");
  // Each send first tries to connect again: the failed try adds a second "Unable to Connect"
  // before "Not Sent".
  EXPECT_EQ(p.st().Memo1, (QStringList{"Not Sent", "Unable to Connect", "Unable to Connect"}));
  // The connection is tried again before each send: once the console listens, it works.
  ASSERT_TRUE(p.console.start());
  p.click("btnRecord");
  EXPECT_EQ(p.st().Memo1.mid(0, 2), (QStringList{"Sent record", "Connected"}));
  EXPECT_EQ(p.sent(), QStringList{"record"});
}

TEST(RemotePage, TheConsoleStoppingItsPipeServerIsSeen) {
  Page p;
  ASSERT_TRUE(waitUntil([&] { return p.console.connections() == 1; }));
  p.console.stop();
  // The memo line comes from the disconnect signal wired in Page, after the console drops its
  // connection.
  ASSERT_TRUE(waitUntil([&] { return p.memoTop() == "Disconnected"; }));
  p.click("btnRecord");
  // The send after the drop tries to reconnect, fails, and sends nothing.
  EXPECT_EQ(p.st().Memo1.mid(0, 2), (QStringList{"Not Sent", "Unable to Connect"}));
}

TEST(RemotePage, DestroyingThePageClosesItsPipe) {
  Page p;
  ASSERT_TRUE(waitUntil([&] { return p.console.openConnections() == 1; }));
  // Destroying the page closes the connection while the client object itself still exists.
  p.page->IWAppFormDestroy();
  EXPECT_TRUE(waitUntil([&] { return p.console.openConnections() == 0; }));
}

}  // namespace
