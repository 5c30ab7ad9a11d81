/*
 * Checks the Windows-1252 conversion and the length-prefixed short strings used in records, where
 * the single-instance lock lives and that only one holder gets it, and how the dialog recorder and
 * the default answers reply. The single-instance tests point XDG_RUNTIME_DIR and TMPDIR at
 * temporary folders and put the old values back at the end.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/message_dialog.h"
#include "platform/record_file.h"
#include "platform/single_instance.h"
#include "tests/support/dialog_recorder.h"

TEST(Windows1252, MapsTheHighRangeBothWays) {
  const QString text = QString::fromUtf8("€ “Licht” Café");
  const QByteArray bytes = toWindows1252(text);
  EXPECT_EQ(bytes, QByteArray("\x80 \x93Licht\x94 Caf\xE9"));
  EXPECT_EQ(fromWindows1252(bytes), text);
  // A character with no Windows-1252 byte becomes "?", so it does not survive a round trip.
  EXPECT_EQ(toWindows1252(QString::fromUtf8("Ω")), "?");
}

TEST(ShortString, KeepsUnusedBytesAndClampsTheLength) {
  QByteArray rec(10, 'z');
  // At offset 0 with capacity 5, byte 0 holds the length and the characters follow. Bytes past the
  // string keep their old 'z'.
  writeShortString(rec, 0, 5, "abc");
  EXPECT_EQ(rec, QByteArray("\x03"
                            "abczzzzzz"));
  // Eight characters are clamped to the capacity: the length byte becomes 5, "abcde" is written,
  // and the last four 'z' stay.
  writeShortString(rec, 0, 5, "abcdefgh");
  EXPECT_EQ(rec, QByteArray("\x05"
                            "abcdezzzz"));
  // A stored length of 200 is over the capacity of 5, so the read stops at 5 characters.
  rec[0] = char(200);
  EXPECT_EQ(readShortString(rec, 0, 5), "abcde");
}

TEST(SingleInstance, LockLivesInTheUsersRuntimeFolder) {
  QTemporaryDir runtime;
  QTemporaryDir tmp;
  // qgetenv gives an empty value for an unset variable, so an empty saved value is restored below
  // by unsetting it.
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  EXPECT_EQ(QFileInfo(singleInstanceLockPath()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
  // Without one: a folder of the user's own in the temporary folder, closed to everyone else.
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", tmp.path().toUtf8());
  const QFileInfo folder(QFileInfo(singleInstanceLockPath()).absolutePath());
  EXPECT_EQ(folder.absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
  EXPECT_TRUE(folder.isDir());
  // Every group and other read and write bit must be clear on the folder that holds the lock.
  EXPECT_EQ(
      folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
      QFile::Permissions());
  qputenv("TMPDIR", oldTmp);
  if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
  if (oldRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, SecondHolderIsRefusedAndLockFreedOnRelease) {
  QTemporaryDir dir;
  const QByteArray oldTmp = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
  {
    SingleInstance first;
    ASSERT_TRUE(first.acquire());
    // heldByAnother reports true while `first` holds the lock.
    EXPECT_TRUE(SingleInstance::heldByAnother());
    SingleInstance second;
    // The second holder is refused while `first` still holds the lock.
    EXPECT_FALSE(second.acquire());
  }
  // Leaving the scope destroyed both holders, which freed the lock.
  EXPECT_FALSE(SingleInstance::heldByAnother());
  qputenv("XDG_RUNTIME_DIR", oldTmp);
  if (oldTmp.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
}

TEST(MessageDialog, RecorderAnswersFromItsQueueAndRecords) {
  DialogRecorder rec;
  rec.answer(DialogResult::No);
  EXPECT_EQ(showMessage("Save", "Record changes?", DialogIcon::Confirmation, Answers::YesNo),
            DialogResult::No);
  ASSERT_EQ(rec.shown.size(), 1u);
  EXPECT_EQ(rec.shown[0].text, "Record changes?");
  // Once the single queued answer is used up, answerDefaults makes the recorder reply with the
  // default, which is Ok for OkCancel.
  rec.answerDefaults = true;
  EXPECT_EQ(showMessage("t", "x", DialogIcon::Warning, Answers::OkCancel), DialogResult::Ok);
  // The recorder counts shown dialogs by title.
  EXPECT_EQ(rec.count("t"), 1);
}

TEST(MessageDialog, DefaultButtons) {
  EXPECT_EQ(defaultAnswer(DialogButtons::Ok), DialogResult::Ok);
  EXPECT_EQ(defaultAnswer(DialogButtons::Cancel), DialogResult::Cancel);
  EXPECT_EQ(defaultAnswer(DialogButtons::Retry), DialogResult::Retry);
  // For a two-button set the default is the affirmative button, Yes here and Ok below.
  EXPECT_EQ(defaultAnswer(DialogButtons::YesNo), DialogResult::Yes);
  EXPECT_EQ(defaultAnswer(DialogButtons::OkCancel), DialogResult::Ok);
}
