// A cue stays the cue it is through the edits of the cue list, also where two cues share a number
// (a single paste numbers its cue after the row it lands on) or every number changes (Renumber
// Cues). The real console on a real X display (Xvfb with a window manager), driven by xdotool and
// the TCP remote; its questions are answered with their keys as a person does. What happened is read
// on the files and on the USB Pro widget simulator's wire.

#include <gtest/gtest.h>

#include <QFile>

#include "console/engine/cue_record.h"
#include "console/engine/level_math.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace cue_identity_on_x {

constexpr int kChannels = 64;

// Cue `number` described `description`, channel `channel` at `percent`.
CueRecord namedCue(int number, const QString& description, int channel, int percent) {
  CueRecord c = showCue(number, {{channel, percentToDmx(percent)}});
  c.setDescriptionText(description);
  return c;
}

QByteArray recordsOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QByteArray recordBytes(const QString& path, int index) {
  return recordsOf(path).mid(qsizetype(index) * kCueRecordSize, kCueRecordSize);
}
std::vector<int> numbersIn(const QString& path) {
  std::vector<int> numbers;
  const QByteArray all = recordsOf(path);
  for (qsizetype at = 0; at + kCueRecordSize <= all.size(); at += kCueRecordSize)
    numbers.push_back(CueRecord::decode(all.mid(at, kCueRecordSize)).cueNumber);
  return numbers;
}

struct CueIdentityOnX : ConsoleOnX {
  QString show;

  void start(const std::vector<CueRecord>& cues, const QString& settings = {}) {
    startDisplay();
    if (HasFatalFailure()) return;
    QByteArray bytes;
    for (const CueRecord& c : cues) bytes += c.encode();
    d.console.writeFile("show.lcue", bytes);
    show = d.console.path("show.lcue");
    startConsole("show.lcue", kChannels, settings);
  }

  QString waitForWindow(const QString& title) {
    QString w;
    ConsoleProcess::waitFor([&] { return !(w = windowTitled(title)).isEmpty(); });
    return w;
  }
  // Row `row` of the cue list (the maximized main window at 1280 x 800: rows of 24 pixels below the
  // header), in its description column.
  static QPoint cueCell(int row) { return {99, 145 + 24 * (row - 1)}; }
  void clickCue(int row) { x.click(main, cueCell(row)); }
  void rightClickCue(int row) {
    const QPoint at = cueCell(row);
    x.xdotool(
        {"mousemove", "--window", main, QString::number(at.x()), QString::number(at.y()), "click", "3"});
  }
  // The tool bar's "Delete" (first row of the tool bar, after "Ins After").
  void clickDelete() { x.click(main, QPoint(kDeleteX, 35)); }
  static constexpr int kDeleteX = 824;
  // In the Preferences window: "Renumber Cues" and "Exit".
  static constexpr QPoint kRenumber{124, 91};
  static constexpr QPoint kPreferencesExit{124, 652};

  QByteArray readLevel(int channel) {
    d.received.clear();
    d.send("read " + QByteArray::number(channel) + "\r\n");
    if (!d.waitForReply("\r\n")) return "(no answer)";
    return d.received.trimmed();
  }
  bool shows(int channel, int percent) {
    return ConsoleProcess::waitFor(
        [&] { return readLevel(channel) == "read" + QByteArray::number(percent); });
  }
  bool waitForLevels(const std::vector<std::pair<int, int>>& levels) {
    return ConsoleProcess::waitFor([&] {
      for (const auto& [channel, level] : levels)
        if (d.wireLevel(channel) != level) return false;
      return true;
    });
  }
  // Answers the box titled `title` with `key`.
  void answerBox(const QString& title, const QString& key) {
    const QString box = waitForWindow(title);
    ASSERT_FALSE(box.isEmpty()) << "no \"" << title.toStdString()
                                << "\"; dialogs: " << d.console.dialogs().join(" | ").toStdString();
    ASSERT_TRUE(answer(box, key)) << key.toStdString() << " did not answer \"" << title.toStdString() << "\"";
  }
  // The remote client leaves, so that the console asks the operator about its changes.
  void disconnectClient() {
    d.client.disconnectFromHost();
    ASSERT_TRUE(
        ConsoleProcess::waitFor([&] { return d.client.state() == QAbstractSocket::UnconnectedState; }));
    ConsoleProcess::settle(1000);
  }
};

// The list as a paste of cue 100 after cue 200 and the deletion of cue 100 leave it: "b1" (the
// pasted cue) and "b3" are both cue 3. Changes made in "b1", which is then deleted, go into no cue:
// "Yes" records nothing and says so, and "b3" keeps its levels.
TEST_F(CueIdentityOnX, YesRecordsNothingWhenTheCueOfTheChangesWasDeleted) {
  start({namedCue(200, "b2", 2, 20), namedCue(300, "b1", 1, 40), namedCue(300, "b3", 3, 100),
         namedCue(500, "e", 5, 50)});
  if (HasFatalFailure()) return;
  const QByteArray b3 = recordBytes(show, 2);

  clickCue(2);
  ASSERT_TRUE(shows(1, 40)) << "b1 was not selected";
  d.send("set 9@60\r\nread 9\r\n");
  ASSERT_TRUE(d.waitForReply("read60")) << d.received.toStdString();
  ASSERT_TRUE(d.waitForLevel(9, percentToDmx(60)));
  ASSERT_NO_FATAL_FAILURE(disconnectClient());

  clickDelete();
  ASSERT_NO_FATAL_FAILURE(answerBox("Delete Cue", "alt+y"));
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return numbersIn(show).size() == 3; })) << "b1 was not deleted";
  ASSERT_NO_FATAL_FAILURE(answerBox("Unrecorded Changes", "alt+y"));
  // The notice that nothing was recorded (the question before it is gone by now).
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return d.console.dialogCount("Unrecorded Changes") >= 2; }))
      << "nothing told the operator; dialogs: " << d.console.dialogs().join(" | ").toStdString();
  EXPECT_TRUE(d.console.dialogs().last().contains(
      "The cue the changes were made in is no longer in the cue list. Nothing was recorded."))
      << d.console.dialogs().last().toStdString();
  ASSERT_NO_FATAL_FAILURE(answerBox("Unrecorded Changes", "Return"));

  EXPECT_EQ(numbersIn(show), (std::vector<int>{200, 300, 500}));
  EXPECT_EQ(CueRecord::decode(recordBytes(show, 1)).descriptionText(), "b3");
  EXPECT_EQ(recordBytes(show, 1).toHex().toStdString(), b3.toHex().toStdString())
      << "b3 took changes made in another cue";
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(uint8_t(CueRecord::decode(recordBytes(show, index)).levels[8]), 0) << "record " << index;
}

// The cue that ran is the cue that ran: deleting a row above it keeps it, not the other cue of its
// number that moved into its row. "Advance then Play" then steps from it to the cue after it.
TEST_F(CueIdentityOnX, TheCueThatRanStaysItselfWhenARowAboveItIsDeleted) {
  start({namedCue(100, "a", 1, 40), namedCue(300, "b1", 2, 40), namedCue(300, "b3", 3, 40),
         namedCue(500, "e", 5, 40)},
        "ETCmode=1\n");
  if (HasFatalFailure()) return;
  const int on = percentToDmx(40);

  d.send("play 3\r\n");  // the first cue 3: b1
  ASSERT_TRUE(waitForLevels({{2, on}, {3, 0}})) << "b1 did not play";
  // "Advance then Play" keeps the cue that ran selected once it has ended.
  ConsoleProcess::settle(1000);
  ASSERT_TRUE(shows(2, 40)) << "b1 is not the selected cue after it ran";

  clickCue(1);
  ASSERT_TRUE(shows(1, 40)) << "a was not selected";
  clickDelete();
  ASSERT_NO_FATAL_FAILURE(answerBox("Delete Cue", "alt+y"));
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return numbersIn(show).size() == 3; })) << "a was not deleted";
  // The deletion selects the row it left: b1, the cue that ran.
  ASSERT_TRUE(shows(2, 40)) << "b1 was not selected after the deletion";

  // GO on the cue that ran steps on to b3 and plays it.
  d.send("play next\r\n");
  EXPECT_TRUE(waitForLevels({{3, on}, {2, 0}}))
      << "GO did not step from b1 to b3: ch2 " << d.wireLevel(2) << ", ch3 " << d.wireLevel(3);
}

// An editor opened on a cue saves into that cue after Renumber Cues changed every number: not into
// the first cue that now has the number the edited cue had.
TEST_F(CueIdentityOnX, TheCueEditorSavesIntoItsCueAfterRenumbering) {
  std::vector<CueRecord> cues;
  cues.push_back(namedCue(100, "house preset", 1, 70));
  for (int k = 2; k <= 6; ++k) cues.push_back(namedCue(100 * k, "cue " + QString::number(k), k, 10 * k));
  cues[4].fadeUpTime = cues[4].fadeDownTime = 35;
  start(cues, "Increment=5\n");
  if (HasFatalFailure()) return;
  const QByteArray first = recordBytes(show, 0);

  clickCue(5);
  ASSERT_TRUE(shows(5, 50)) << "cue 5 was not selected";
  rightClickCue(5);
  const QString editor = waitForWindow("Edit existing Cue");
  ASSERT_FALSE(editor.isEmpty()) << "the cue editor did not open; dialogs: "
                                 << d.console.dialogs().join(" | ").toStdString();
  ConsoleProcess::settle(500);
  x.xdotool({"windowactivate", "--sync", editor});
  x.click(editor, QPoint(269, 58));  // the description
  x.xdotool({"key", "ctrl+a"});
  x.xdotool({"type", "--delay", "80", "EDITED cue five"});

  // Options > Preferences (the eighth item), "Renumber Cues" at the increment of 5, Exit.
  x.xdotool({"windowactivate", "--sync", main});
  x.xdotool(
      {"key", "--delay", "150", "alt+o", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  const QString preferences = waitForWindow("Preferences");
  ASSERT_FALSE(preferences.isEmpty()) << "Preferences did not open";
  ConsoleProcess::settle(500);
  x.click(preferences, kRenumber);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    return numbersIn(show) == std::vector<int>{500, 1000, 1500, 2000, 2500, 3000};
  })) << "the cues were not renumbered";
  x.click(preferences, kPreferencesExit);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return windowTitled("Preferences").isEmpty(); }));

  x.xdotool({"windowactivate", "--sync", editor});
  x.press("alt+s");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    return CueRecord::decode(recordBytes(show, 4)).descriptionText() == "EDITED cue five";
  })) << "the edited cue did not take the edit; dialogs: "
      << d.console.dialogs().join(" | ").toStdString();

  CueRecord firstNow = CueRecord::decode(first);
  firstNow.cueNumber = 500;  // renumbered, and nothing else
  EXPECT_EQ(recordBytes(show, 0).toHex().toStdString(), firstNow.encode().toHex().toStdString())
      << "the house preset was overwritten";
  const CueRecord fifth = CueRecord::decode(recordBytes(show, 4));
  EXPECT_EQ(uint8_t(fifth.levels[4]), percentToDmx(50)) << "cue five keeps its levels";
  EXPECT_EQ(uint8_t(fifth.levels[0]), 0);
  EXPECT_EQ(fifth.fadeUpTime, 35) << "cue five keeps its fade";
  EXPECT_EQ(d.console.dialogCount("Could not Save"), 0) << d.console.dialogs().join(" | ").toStdString();
}

}  // namespace cue_identity_on_x
