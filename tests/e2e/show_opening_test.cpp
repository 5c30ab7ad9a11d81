// Opening a show at start-up, seen from outside: the dialogs logged and what reaches the wire.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpSocket>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_process.h"
#include "tools/usbpro_sim/widget_simulator.h"

namespace {
int wireLevel(const WidgetSimulator& widget, int address) {
  for (auto it = widget.frames().rbegin(); it != widget.frames().rend(); ++it)
    if (it->label == 6 && it->payload.size() > address) return uint8_t(it->payload[address]);
  return -1;
}

QString settingsFor(const WidgetSimulator& widget) {
  return QString("[Settings]\nComPort=%1\nDMXdevice=0\nMaxChannels=64\nOSCListen=0\n")
      .arg(widget.devicePath());
}

// Two cues written with the channel-count field `field` (640: 64 channels, files following the
// program; 641: following the cue file).
QByteArray twoCues(int16_t field) {
  QByteArray bytes;
  for (int n : {100, 200}) {
    CueRecord r;
    r.cueNumber = n;
    r.channelCountField = field;
    bytes += r.encode();
  }
  return bytes;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(ShowOpening, MissingCueFileIsReportedAndEveryChannelStaysAtZero) {
  WidgetSimulator widget;
  ConsoleProcess console;
  console.writeSettings(settingsFor(widget));
  ASSERT_TRUE(console.start({console.path("nothere.lcue")}));
  ASSERT_TRUE(console.waitForDialog("Loading Cue File error"));
  EXPECT_TRUE(console.dialogs().first().contains(
      "Could not find the Cue file. Please use the menu option to locate your file."));
  // The console opened the widget and asked for its serial number: the link is alive, so no level
  // arriving means none was sent (nothing arriving at all would prove nothing).
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    for (const auto& f : widget.frames())
      if (f.label == 10) return true;
    return false;
  }));
  ConsoleProcess::settle(500);
  for (const auto& f : widget.frames())
    if (f.label == 6) {
      EXPECT_EQ(f.payload.count('\0'), f.payload.size()) << "a frame with a level above 0";
    }
  for (int a = 1; a <= 64; ++a) EXPECT_LE(wireLevel(widget, a), 0) << a;
  EXPECT_TRUE(console.stop());
}

TEST(ShowOpening, OldShowIsConvertedAndItsCuesPlay) {
  WidgetSimulator widget;
  ConsoleProcess console;
  QByteArray old;
  for (int n : {100, 200, 300}) {
    OldCueRecord r;
    r.cueNumber = n;
    r.channelCountField = 640;
    if (n == 300) r.levels[0] = char(255);
    old += r.encode();
  }
  console.writeFile("old.lcue", old);
  console.writeSettings(settingsFor(widget));
  ASSERT_TRUE(console.start({console.path("old.lcue")}));
  QTcpSocket client;
  QByteArray received;
  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(client, received));
  ASSERT_TRUE(
      ConsoleProcess::waitFor([&] { return QFileInfo(console.path("old.lcue")).size() == 3 * 1240; }));
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    int blackouts = 0;
    for (const auto& f : widget.frames()) blackouts += f.label == 6;
    return blackouts >= 2;
  }));
  client.write("goto 3\r\nplay 3\r\n");
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(widget, 1) == 255; }));
  EXPECT_TRUE(console.stop());
}

TEST(ShowOpening, FilesFollowingTheCueFileAskForTheFixtureMapOnce) {
  WidgetSimulator widget;
  ConsoleProcess console;
  console.writeSettings(settingsFor(widget) + "FileSource=0\n");
  console.writeFile("show.lcue", twoCues(641));
  // The show's own map and patch are not there yet: the operator wants an existing map as the base,
  // then cancels the choice (answered at once, the file chooser is cancelled), and wants no base
  // patch.
  console.setDialogAnswers("Yes,No");
  ASSERT_TRUE(console.start({console.path("show.lcue")}));
  QTcpSocket client;
  QByteArray received;
  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(client, received));
  client.write("read 1\r\n");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    received += client.readAll();
    return received.contains("\r\nread");
  }));
  ConsoleProcess::settle(500);
  const QString dialogs = console.dialogs().join('\n');
  EXPECT_EQ(console.dialogCount("Fixture File"), 1) << dialogs.toStdString();
  EXPECT_EQ(console.dialogCount("Softpatch File"), 1) << dialogs.toStdString();
  EXPECT_EQ(console.dialogCount("Loading Patch File error"), 0) << dialogs.toStdString();
  EXPECT_EQ(QFileInfo(console.path("show.fmap")).size(), 8192);
  EXPECT_TRUE(console.stop());
}

// A fixture map of random bytes: the hints report what they cannot place, and the file is left as it
// is (like a damaged patch, cue, scene or settings file), however long it is.
class DamagedFixtureMap : public ::testing::TestWithParam<int> {};

TEST_P(DamagedFixtureMap, IsLeftAsItIs) {
  ConsoleProcess console;
  console.writeSettings("[Settings]\nMaxChannels=64\nOSCListen=0\n");
  console.writeFile("show.lcue", twoCues(640));
  QByteArray damaged(GetParam(), '\0');
  QRandomGenerator random{quint32(GetParam())};
  for (char& c : damaged) c = char(random.bounded(256));
  // The start address of address 1 names a fixture that no library holds.
  damaged[0] = 1;
  damaged[1] = 0;
  damaged[4096] = 99;
  damaged[4097] = 0;
  console.writeFile("vqlighting.fmap", damaged);
  ASSERT_TRUE(console.start({console.path("show.lcue")}));
  QTcpSocket client;
  QByteArray received;
  ASSERT_TRUE(ConsoleProcess::connectUntilGreeted(client, received));
  EXPECT_TRUE(console.waitForDialog("Fixture list problem "));
  ConsoleProcess::settle(500);
  EXPECT_TRUE(console.stop());
  EXPECT_EQ(readAll(console.path("vqlighting.fmap")), damaged);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DamagedFixtureMap, ::testing::Values(7000, 8192));
