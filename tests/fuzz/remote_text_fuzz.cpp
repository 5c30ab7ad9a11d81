// The remote text commands behind each of their framers: the remote server's Windows-1252 lines,
// the web remote's UTF-16 lines and the follow-spot prompter's UTF-16 records.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/remote/remote_commands.h"
#include "console/remote/remote_framing.h"
#include "platform/message_dialog.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/remote/remote_test_support.h"

namespace {

// A clock that moves only when the code under test waits: waitPumped adds the wait to now, so any
// wait inside the commands costs no real time, and pumpEvents runs nothing.
class InstantClock : public RemoteClock {
 public:
  qint64 now = 0;
  qint64 nowMs() override { return now; }
  void waitPumped(int ms) override { now += ms; }
  void pumpEvents() override {}
};

// Keeps only the latest error or web reply text; reporting a connected client lets the commands
// take the paths that answer one.
class Replies : public RemoteReplies {
 public:
  void senderror(const QString& reply) override { last = reply; }
  bool remoteClientConnected() const override { return true; }
  void postWebReply(const QString& text) override { last = text; }
  QString last;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (size < 2) return 0;
  FakeRemoteHost host;
  InstantClock clock;
  Replies replies;
  RemoteCommands commands(host, clock, replies);
  std::unique_ptr<RemoteFramer> framer;
  // The first byte picks the framer: 0 for the Windows-1252 lines, 1 for the UTF-16 lines, 2 for
  // the UTF-16 records.
  const int kind = data[0] % 3;
  if (kind == 0)
    framer = std::make_unique<AnsiLineFramer>();
  else if (kind == 1)
    framer = std::make_unique<Utf16LineFramer>();
  else
    framer = std::make_unique<Utf16RecordFramer>();
  const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
  // The second byte cuts the stream into two feeds, so a message can straddle them; with 10 bytes
  // of stream and data[1] = 25, split is 25 % 11 = 3: three bytes, then seven.
  const qsizetype split = stream.isEmpty() ? 0 : data[1] % (stream.size() + 1);
  // Records go to ParseMsg and lines to ProcessMsg.
  auto run = [&](const QString& message) {
    if (kind == 2)
      commands.ParseMsg(message);
    else
      commands.ProcessMsg(message);
  };
  for (const QString& m : framer->feed(stream.left(split))) run(m);
  for (const QString& m : framer->feed(stream.mid(split))) run(m);
  // Its result is dropped; the call is made so the framer's overlong path runs too.
  framer->takeOverlong();
  // A non-empty remainder left in the framer is run as one last message.
  if (const QString rest = framer->flush(); !rest.isEmpty()) run(rest);
  return 0;
}
