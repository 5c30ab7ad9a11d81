// A show whose cue file holds as many cues as the console reads (54,120 cues of 1,240 bytes, just
// under 64 MiB), on a real X display with a window manager: the operator clicks a cue and "Ins After";
// the console says "Cue list full" in a real question box, answered with its key, and writes
// nothing. The file's bytes are unchanged, and the console started again opens the show: its last
// cue plays on the wire of the USB Pro widget simulator.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace cue_list_full_on_x {

constexpr int kChannels = 1024;
constexpr int kCues = 54120;
constexpr qint64 kFileSize = qint64(kCues) * kCueRecordSize;  // 67,108,800 bytes

// Cue k puts channel 1 at k modulo 256 (DMX), so the cue that plays shows on the wire.
int firstLevel(int k) { return k % 256; }

QByteArray fileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&f);
  return hash.result().toHex();
}

struct CueListFullOnX : ConsoleOnX {
  QString show;

  void SetUp() override {
    startDisplay();
    if (HasFatalFailure()) return;
    show = d.console.path("show.lcue");
    {
      QFile f(show);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      QByteArray block;
      for (int k = 1; k <= kCues; ++k) {
        block += showCue(100 * k, {{1, firstLevel(k)}}).encode();
        if (block.size() >= (1 << 20) || k == kCues) {
          ASSERT_EQ(f.write(block), block.size());
          block.clear();
        }
      }
    }
    ASSERT_EQ(QFileInfo(show).size(), kFileSize);
    ASSERT_LT(kFileSize, qint64(64) << 20);
    startConsole("show.lcue", kChannels);
  }

  QByteArray readLevel(int channel) {
    d.received.clear();
    d.send("read " + QByteArray::number(channel) + "\r\n");
    if (!d.waitForReply("\r\n")) return "(no answer)";
    return d.received.trimmed();
  }
  // Plays cue `k` over the TCP remote and waits for its level on the wire.
  bool plays(int k) {
    d.send("play " + QByteArray::number(k) + "\r\n");
    return d.waitForLevel(1, firstLevel(k));
  }
};

TEST_F(CueListFullOnX, InsAfterSaysTheListIsFullWritesNothingAndTheShowOpensAgain) {
  const QByteArray before = fileHash(show);
  ASSERT_FALSE(before.isEmpty());

  // Row 3 of the cue list (the maximized main window at 1280 x 800), then "Ins After".
  x.click(main, QPoint(99, 145 + 24 * 2));
  QByteArray shown;
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return (shown = readLevel(1)) == "read1"; }))
      << "cue 3 was not selected: " << shown.toStdString();
  x.click(main, QPoint(759, 35));

  // The refusal, or (where the console would insert) the cue editor, saved as the operator would.
  QString full, editor;
  ASSERT_TRUE(ConsoleProcess::waitFor([&] {
    full = windowTitled("Cue list full");
    editor = windowTitled("Inserting a New Cue");
    return !full.isEmpty() || !editor.isEmpty();
  })) << "Ins After asked nothing; dialogs: "
      << d.console.dialogs().join(" | ").toStdString();
  if (!editor.isEmpty()) {
    ADD_FAILURE() << "the cue editor opened to insert a cue into a full list";
    x.xdotool({"windowactivate", "--sync", editor});
    x.click(editor, QPoint(269, 58));  // the description
    x.xdotool({"type", "--delay", "80", "one too many"});
    x.press("alt+s");
    ConsoleProcess::waitFor([&] { return windowTitled("Inserting a New Cue").isEmpty(); });
  } else {
    const QStringList dialogs = d.console.dialogs();
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().section('\t', 0, 0), "Cue list full");
    EXPECT_EQ(dialogs.last().section('\t', 1, 1).toStdString(),
              "The cue list holds 54,120 cues, as many as a cue file can (64.0 MB). A larger file could not "
              "be opened again, so nothing was written.");
    EXPECT_TRUE(answer(full, "Return")) << "the refusal was not answered by its key";
  }
  ConsoleProcess::settle(1000);  // anything the console were to write after the answer
  EXPECT_EQ(QFileInfo(show).size(), kFileSize) << "nothing was written";
  EXPECT_EQ(fileHash(show).toStdString(), before.toStdString()) << "the cue file's bytes are unchanged";
  EXPECT_FALSE(QFile::exists(show + ".new"));
  ASSERT_TRUE(d.console.stop());

  // Started again, the console opens the show: every cue is there, the last one plays. Whatever it
  // asks now is answered at once and logged.
  d.widget.clearFrames();
  d.client.abort();
  d.received.clear();
  d.console.setDialogDelay(0);
  d.startOn("show.lcue", kChannels);
  if (HasFatalFailure()) return;
  EXPECT_EQ(d.console.dialogCount("File too large"), 0) << d.console.dialogs().join(" | ").toStdString();
  EXPECT_TRUE(plays(kCues)) << "the show did not open with its 54,120 cues; dialogs: "
                            << d.console.dialogs().join(" | ").toStdString();
  EXPECT_TRUE(plays(2)) << "cue 2 does not play";
  EXPECT_EQ(QFileInfo(show).size(), kFileSize);
}

}  // namespace cue_list_full_on_x
