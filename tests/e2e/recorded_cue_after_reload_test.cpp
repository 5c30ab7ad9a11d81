// Levels changed over TCP are offered for recording when the operator picks another cue; "Yes"
// records them into the cue that was selected when they were made. Between the two the cue file is
// changed and read again (the bulk channel change, a delete): the changes still go into that cue, or,
// when it is gone, into none. A whole main window in this process with its remote command server on
// a real loopback socket; the bulk channel change dialog is the real modal dialog, filled and
// answered as the operator does; the cue file is checked on disk.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "console/editors/channel_change_dialog.h"
#include "console/engine/level_math.h"
#include "console/remote/remote_control.h"
#include "tests/remote/remote_test_support.h"
#include "tests/support/main_window_probe.h"
#include "tests/window/console_window_fixture.h"

namespace {

constexpr int kChannels = 64;
constexpr int kCues = 20;

// Cue k (1..20) holds channel k at 5 x k percent and channel 40 at k percent, so every cue's levels
// differ, and read back from the channel grid unchanged.
std::vector<CueRecord> twentyCues() {
  std::vector<CueRecord> cues;
  for (int k = 1; k <= kCues; ++k)
    cues.push_back(ConsoleWindow::cue(100 * k, {{k, percentToDmx(5 * k)}, {40, percentToDmx(k)}}));
  return cues;
}

QByteArray recordBytes(const QString& path, int index) {
  return cue_test::readBytes(path).mid(index * kCueRecordSize, kCueRecordSize);
}

struct RecordedCueAfterReload : ::testing::Test {
  ConsoleWindow w;
  QTcpSocket client;
  QByteArray received;
  QTimer clockDriver;  // the console's clock keeps pace with real time while the test pumps events

  void SetUp() override {
    w.writeShow(twentyCues(), kChannels);
    w.startWithNewSideFiles({}, kChannels);
    ASSERT_TRUE(w.form);
    w.dialogs.answerDefaults = true;  // what showing the window asks the first time
    w.form->show();
    QCoreApplication::processEvents();
    w.dialogs.answerDefaults = false;
    w.dialogs.shown.clear();
    QObject::connect(&clockDriver, &QTimer::timeout, [this] { w.clock.advance(10); });
    clockDriver.start(10);
  }

  void clickCue(int row) {
    QTableView* list = probe(w.form).cuelist();
    const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
    ASSERT_TRUE(cell.isValid()) << row;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  // "set" over TCP, as a remote client does, and a "read" whose answer shows it was done; the client
  // then goes away, so that the next selection asks the operator about the changes.
  void setOverTcp(const QByteArray& command) {
    client.connectToHost(QHostAddress::LocalHost, w.form->remote()->remotePort());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(command + "read 21\r\n");
    client.flush();
    ASSERT_TRUE(pumpUntil(
        [&] {
          received += client.readAll();
          return received.contains("read33");
        },
        10000))
        << received.toStdString();
    client.disconnectFromHost();
    ASSERT_TRUE(pumpUntil([&] {
      return client.state() == QAbstractSocket::UnconnectedState &&
             w.form->remote()->remoteClientCount() == 0;
    }));
    ASSERT_TRUE(w.S.Unrecorded);
  }
};

}  // namespace

TEST_F(RecordedCueAfterReload, YesAfterABulkChangeRecordsIntoTheCueSelectedWhenTheChangesWereMade) {
  const QString show = w.path("show.lcue");
  clickCue(5);
  ASSERT_EQ(w.S.Rows.CurrentCue(), 5);

  // Levels: channel 60, level 10, cues "17", Add to, Change, Exit.
  auto* levels = w.form->findChild<QToolButton*>("btnChannel");
  ASSERT_TRUE(levels);
  bool filled = false;
  QTimer::singleShot(0, [&] {
    Taddchannel& d = w.form->channelChange();
    if (!d.isVisible()) return;
    QTest::keyClicks(d.mchannel, "60");
    QTest::keyClicks(d.addlevel, "10");
    QTest::keyClicks(d.addcues, "17");
    d.rbAddto->setChecked(true);
    d.upick1->setChecked(true);
    QTest::mouseClick(d.spSkinButton1, Qt::LeftButton);
    QTest::mouseClick(d.btnExit, Qt::LeftButton);
    filled = true;
  });
  QTest::mouseClick(levels, Qt::LeftButton);
  ASSERT_TRUE(filled) << "the bulk change dialog was not shown";
  ASSERT_EQ(uint8_t(CueRecord::decode(recordBytes(show, 16)).levels[59]), 26) << "cue 17 changed";

  const QByteArray firstBefore = recordBytes(show, 0);
  const QByteArray fifthBefore = recordBytes(show, 4);
  setOverTcp("set 21@33\r\n");
  if (HasFatalFailure()) return;

  w.dialogs.answer(DialogResult::Yes);
  clickCue(7);
  ASSERT_EQ(w.dialogs.count("Unrecorded Changes"), 1);
  EXPECT_EQ(w.S.Rows.CurrentCue(), 7);

  EXPECT_EQ(recordBytes(show, 0), firstBefore) << "the first cue keeps its own levels";
  const CueRecord fifth = CueRecord::decode(recordBytes(show, 4));
  EXPECT_EQ(uint8_t(fifth.levels[20]), 84) << "channel 21 at 33 percent went into cue 5";
  CueRecord expected = CueRecord::decode(fifthBefore);
  expected.levels[20] = char(84);
  EXPECT_EQ(fifth.levels.left(kChannels), expected.levels.left(kChannels)) << "cue 5 keeps its own levels";
  for (const auto& shown : w.dialogs.shown)
    if (shown.title != "Unrecorded Changes") ADD_FAILURE() << "asked: " << shown.title.toStdString();
}

TEST_F(RecordedCueAfterReload, YesAfterTheCueWasDeletedRecordsNothingAndSaysSo) {
  const QString show = w.path("show.lcue");
  clickCue(5);
  setOverTcp("set 21@33\r\n");
  if (HasFatalFailure()) return;
  const QByteArray before = cue_test::readBytes(show);

  // Delete cue 5: the list then selects the cue now in its row, which asks about the changes.
  w.dialogs.answer(DialogResult::Yes);  // "Delete Cue"
  w.dialogs.answer(DialogResult::Yes);  // "Unrecorded Changes"
  w.dialogs.answer(DialogResult::Ok);   // nothing recorded
  w.form->cueListEditing().btnDeleteClick();
  ASSERT_EQ(w.dialogs.count("Delete Cue"), 1);
  ASSERT_EQ(w.dialogs.count("Unrecorded Changes"), 2);
  EXPECT_EQ(w.dialogs.shown.back().text,
            "The cue the changes were made in is no longer in the cue list. Nothing was recorded.");

  QByteArray expected = before;
  expected.remove(4 * kCueRecordSize, kCueRecordSize);
  EXPECT_EQ(cue_test::readBytes(show), expected) << "no cue took the changes";
  EXPECT_FALSE(w.S.Unrecorded);
}
