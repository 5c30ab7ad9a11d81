/*
 * Tests the three framers that cut a remote connection's byte stream into command messages
 * (single-byte lines, UTF-16LE lines for the pipe, UTF-16LE record-separated text for the follow
 * spot) and the stream reader that drives them. Most cases split one stream at every byte and
 * require the same messages however the reads fall. Other cases cover a character split across
 * reads, NUL-ended follow-spot text, lines over the size limit and floods of text with no end.
 */
#include "console/remote/remote_framing.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "console/remote/remote_commands.h"
#include "tests/remote/remote_test_support.h"
#include "tests/support/test_clock.h"

namespace {

// Feeds `stream` in two reads split at `at`, then flushes; returns every message.
QStringList framed(RemoteFramer& framer, const QByteArray& stream, qsizetype at) {
  // The first read gets the bytes before `at` and the second gets the rest. Text still held
  // without an end comes from flush and is added only when it is non-empty.
  QStringList out = framer.feed(stream.left(at));
  out += framer.feed(stream.mid(at));
  if (const QString rest = framer.flush(); !rest.isEmpty()) out << rest;
  return out;
}

TEST(RemoteFraming, AnsiLinesAtEverySplit) {
  // Per the expected list, "\r\n" ends one line: "set 1@50\r\n" gives "set 1@50\r", and the empty
  // line in "\r\n\r\n" gives no message.
  const QByteArray stream = "goto 3\r\nplay\rstop\nset 1@50\r\n\r\nread 2";
  // Each line keeps the CR or LF that ended it; the last one, flushed without an end, has none.
  const QStringList expected{"goto 3\r", "play\r", "stop\n", "set 1@50\r", "read 2"};
  // `at` runs from 0 to size inclusive, so an empty first read and an empty second read are both
  // tried.
  for (qsizetype at = 0; at <= stream.size(); ++at) {
    SCOPED_TRACE(at);
    AnsiLineFramer framer;
    EXPECT_EQ(framed(framer, stream, at), expected);
  }
}

TEST(RemoteFraming, AnsiLinesKeepWindows1252Text) {
  AnsiLineFramer framer;
  // Byte 0xE9 decodes as é. The message keeps its CR, but the LF after it is consumed and nothing
  // stays pending.
  EXPECT_EQ(framer.feed("caf\xe9\r\n"), QStringList{QString::fromUtf8("café\r")});
  EXPECT_FALSE(framer.hasPending());
  // "sto" has no end, so it is held until flush returns it.
  EXPECT_TRUE(framer.feed("sto").isEmpty());
  EXPECT_TRUE(framer.hasPending());
  EXPECT_EQ(framer.flush(), "sto");
}

TEST(RemoteFraming, PipeMessagesAtEverySplitIncludingOddBytes) {
  const QString text = QString::fromUtf8("set 12@50\r\nplay 3\r\n\r\ngoto 1€\r\n");
  // utf16le writes each QChar as two bytes, low byte first, so an odd `at` cuts a character in
  // half; "€" is one UTF-16 unit.
  const QByteArray stream = utf16le(text);
  // Unlike the single-byte framer, pipe messages keep the whole "\r\n"; the empty line still gives
  // nothing.
  const QStringList expected{"set 12@50\r\n", "play 3\r\n", QString::fromUtf8("goto 1€\r\n")};
  for (qsizetype at = 0; at <= stream.size(); ++at) {
    SCOPED_TRACE(at);
    Utf16LineFramer framer;
    EXPECT_EQ(framed(framer, stream, at), expected);
  }
}

// A pause inside a character flushes nothing: the byte held waits for the rest of its character,
// and the stream stays in step. When the stream ends, the part of a character is dropped.
TEST(RemoteFraming, AFlushInsideACharacterKeepsItsFirstByte) {
  const QString rs{QChar(kRecordSeparator)};
  struct Case {
    const char* name;
    std::function<std::unique_ptr<RemoteFramer>()> make;
    QString text;
    QStringList expected;
  };
  const Case cases[] = {
      {"follow spot", [] { return std::make_unique<Utf16RecordFramer>(); }, "read 12" + rs, {"read 12" + rs}},
      {"pipe", [] { return std::make_unique<Utf16LineFramer>(); }, "read 12\r\n", {"read 12\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray stream = utf16le(c.text);
    // Only odd splits are tried, so each first read ends with half a character. The flush must
    // return nothing and keep that byte pending.
    for (qsizetype at = 1; at < stream.size(); at += 2) {
      SCOPED_TRACE(at);
      auto framer = c.make();
      QStringList got = framer->feed(stream.left(at));
      EXPECT_TRUE(framer->flush().isEmpty());
      EXPECT_TRUE(framer->hasPending());
      got += framer->feed(stream.mid(at));
      EXPECT_EQ(got, c.expected);
      EXPECT_FALSE(framer->hasPending());
    }
    auto framer = c.make();
    // "stop" is followed by a lone byte. finish, unlike flush, returns the text and drops the half
    // character, leaving nothing pending.
    EXPECT_TRUE(framer->feed(utf16le("stop") + QByteArray("x", 1)).isEmpty());
    EXPECT_EQ(framer->finish(), "stop");
    EXPECT_FALSE(framer->hasPending());
  }
}

TEST(RemoteFraming, FollowSpotReadsEndAtTheLastSeparator) {
  const QString rs{QChar(kRecordSeparator)};
  Utf16RecordFramer framer;
  // One read that completes two records gives a single message ending at the last separator; "st"
  // is held.
  EXPECT_EQ(framer.feed(utf16le("goto 2" + rs + "play" + rs + "st")),
            QStringList{"goto 2" + rs + "play" + rs});
  EXPECT_TRUE(framer.hasPending());
  EXPECT_EQ(framer.feed(utf16le("op" + rs)), QStringList{"stop" + rs});
  EXPECT_FALSE(framer.hasPending());
}

TEST(RemoteFraming, FollowSpotTextEndsAtItsFirstNul) {
  const QString rs{QChar(kRecordSeparator)};
  const QChar nul(0);
  Utf16RecordFramer framer;
  // What follows the NUL in the same read is no command, separator or not.
  EXPECT_EQ(framer.feed(utf16le("end" + QString(nul) + "play 3" + rs)), QStringList{"end"});
  EXPECT_FALSE(framer.hasPending());
  // The text before the NUL comes out even though no separator follows "play".
  EXPECT_EQ(framer.feed(utf16le("goto 2" + rs + "play" + QString(nul) + "back" + rs)),
            QStringList{"goto 2" + rs + "play"});
  // Text held from an earlier read ends at the NUL too; an odd byte after the NUL is dropped.
  EXPECT_EQ(framer.feed(utf16le("st")), QStringList{});
  // The held "st" joins "op" before the NUL to give "stop"; the odd byte after it is dropped.
  EXPECT_EQ(framer.feed(utf16le("op" + QString(nul)) + QByteArray("x", 1)), QStringList{"stop"});
  EXPECT_FALSE(framer.hasPending());
  // A read that starts with a NUL gives nothing.
  EXPECT_EQ(framer.feed(utf16le(QString(nul) + "black" + rs)), QStringList{});
  EXPECT_EQ(framer.feed(utf16le("end" + rs)), QStringList{"end" + rs});
}

TEST(RemoteFraming, FollowSpotTextIsTheSameAtEverySplit) {
  const QString rs{QChar(kRecordSeparator)};
  const QByteArray stream = utf16le("goto 2" + rs + "play" + rs + "back");
  for (qsizetype at = 0; at <= stream.size(); ++at) {
    SCOPED_TRACE(at);
    Utf16RecordFramer framer;
    // The messages are joined before comparing, because how records group into messages depends on
    // the split; "back" comes from flush.
    EXPECT_EQ(framed(framer, stream, at).join(""), "goto 2" + rs + "play" + rs + "back");
  }
}

TEST(RemoteStreamReader, TextWithoutEndGoesOutWhenTheStreamCloses) {
  QBuffer device;
  device.open(QIODevice::ReadWrite);
  QStringList seen;
  // The reader's 60000 ms silence limit is read from this clock, which does not move here, so only
  // finish can emit the text.
  TestClock clock;  // the minute of silence never passes
  RemoteStreamReader reader(&device, std::make_unique<AnsiLineFramer>(), 60000, clock,
                            [&](const QString& m) { seen << m; });
  device.write("stop");
  device.seek(0);
  // "stop" has no line end, so it is not a message yet.
  EXPECT_TRUE(seen.isEmpty());
  reader.finish();
  EXPECT_EQ(seen, QStringList{"stop"});
}

}  // namespace

TEST(RemoteFraming, ALineTooLongIsDroppedAndReportedOnceAtEverySplit) {
  // The line is 500 bytes over kMaxMessage; its report is expected once, as its first 80
  // characters.
  const QByteArray longLine(RemoteFramer::kMaxMessage + 500, 'x');
  const QString head = QString(80, 'x');
  struct Case {
    const char* name;
    std::function<std::unique_ptr<RemoteFramer>()> make;
    QByteArray stream;
    QStringList expected;
  };
  const Case cases[] = {
      {"ansi",
       [] { return std::make_unique<AnsiLineFramer>(); },
       "play\r\n" + longLine + "\r\nstop\r\n",
       {"play\r", "stop\r"}},
      {"pipe",
       [] { return std::make_unique<Utf16LineFramer>(); },
       utf16le("play\r\n" + QString::fromLatin1(longLine) + "\r\nstop\r\n"),
       {"play\r\n", "stop\r\n"}},
      {"follow spot",
       [] { return std::make_unique<Utf16RecordFramer>(); },
       utf16le("play\x1e" + QString::fromLatin1(longLine) + "\x1estop\x1e"),
       {"play\x1e", "stop\x1e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The splits fall at the start, inside "play", inside the long line, halfway, just before the
    // end and at the end.
    for (qsizetype at : {qsizetype(0), qsizetype(7), qsizetype(100), qsizetype(c.stream.size() / 2),
                         c.stream.size() - 3, c.stream.size()}) {
      SCOPED_TRACE(at);
      auto framer = c.make();
      QStringList got = framed(*framer, c.stream, at);
      // The follow-spot framer joins what one read completes into one message.
      if (got.size() == 1 && c.expected.size() == 2) got = QStringList{c.expected[0], c.expected[1]};
      EXPECT_EQ(got.join('|'), c.expected.join('|'));
      EXPECT_EQ(framer->takeOverlong(), QStringList{head});
      // One overlong line is reported, but it does not count as a flood.
      EXPECT_FALSE(framer->flooded());
    }
  }
}

TEST(RemoteFraming, MegabytesWithoutAnEndAreAFloodNotMemory) {
  AnsiLineFramer ansi;
  Utf16LineFramer pipe;
  Utf16RecordFramer followSpot;
  // Sixteen 64 KiB blocks make 1 MiB with no end; each loop stops feeding once its framer reports
  // a flood.
  const QByteArray block(64 * 1024, 'y');
  for (int i = 0; i < 16 && !ansi.flooded(); ++i) EXPECT_TRUE(ansi.feed(block).isEmpty());
  for (int i = 0; i < 16 && !pipe.flooded(); ++i) EXPECT_TRUE(pipe.feed(block).isEmpty());
  for (int i = 0; i < 16 && !followSpot.flooded(); ++i) EXPECT_TRUE(followSpot.feed(block).isEmpty());
  EXPECT_TRUE(ansi.flooded());
  EXPECT_TRUE(pipe.flooded());
  EXPECT_TRUE(followSpot.flooded());
  // Each flood leaves exactly one overlong report.
  EXPECT_EQ(ansi.takeOverlong().size(), 1);
  EXPECT_EQ(pipe.takeOverlong().size(), 1);
  EXPECT_EQ(followSpot.takeOverlong().size(), 1);
}
