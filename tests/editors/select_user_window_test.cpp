/*
 * Tests the designer selection window Tusers over a temporary folder holding a two-designer
 * Users.pal list and a newuser.gels file. Both files are written before the window is built, so it
 * reads them when constructed and preselects the designer named in the state. Selecting writes the
 * name and letter into the state and into the main ini file. A new designer is taken only once
 * Save succeeds; the line of newuser.gels is then copied into Users.pal under the designer's
 * section.
 */
#include "console/editors/select_user_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "console/engine/console_state.h"
#include "platform/ini_file.h"
#include "tests/support/dialog_recorder.h"

namespace {

// Truncates any earlier content. A failed open ends only this helper, through the ASSERT, and
// leaves the test itself running.
void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

struct SelectUserTest : ::testing::Test {
  void SetUp() override {
    writeText(dir.filePath("Users.pal"), "[Users]\nAnn=A\nBob=B\n");
    writeText(dir.filePath("newuser.gels"), "1|2|3\n");
    S.MainIniFile = dir.filePath("vqlighting.ini");
    // The name in use is lower case while the list has "Bob"; the window still finds and
    // preselects it.
    S.UserName = "bob";
    users = std::make_unique<Tusers>(S, S, dir.path());
  }
  QTemporaryDir dir;
  ConsoleState S;
  std::unique_ptr<Tusers> users;
};

}  // namespace

// Choosing index 0 in both boxes and selecting changes the designer in use and writes both values
// to the "User" section of the ini file.
TEST_F(SelectUserTest, ListsAndSelectsTheDesignerInUse) {
  EXPECT_EQ(users->userlist->count(), 2);
  EXPECT_EQ(users->userlist->currentText(), "Bob");
  EXPECT_EQ(users->userletter->currentText(), "B");
  users->userlist->setCurrentIndex(0);
  users->userletter->setCurrentIndex(0);
  users->selectClick();
  EXPECT_EQ(S.UserName, "Ann");
  EXPECT_EQ(S.UserLetter, "A");
  const IniFile settings(S.MainIniFile);
  EXPECT_EQ(settings.readString("User", "Name", ""), "Ann");
  EXPECT_EQ(settings.readString("User", "Letter", ""), "A");
}

// New user empties the name box and turns the button into "Save". The letter R draws the "Reserved
// Letter" dialog; answered Cancel, it leaves the state as it was and creates no ini file. A second
// save with "c" stores "C" and returns the button to "Select". The list then holds three
// designers, and Users.pal gains Cy's copy of newuser.gels.
TEST_F(SelectUserTest, ANewDesignerIsTakenOnlyWhenSaved) {
  DialogRecorder dialogs;
  users->newUserClick();
  EXPECT_EQ(users->btnselect->text(), "Save");
  EXPECT_EQ(users->userlist->currentText(), "");
  users->userlist->setEditText("Cy");
  QTest::keyClick(users->userletter->lineEdit(), Qt::Key_R, Qt::NoModifier);
  EXPECT_EQ(users->userletter->currentText(), "R");  // upper-cased as typed
  dialogs.answer(DialogResult::Cancel);
  users->selectClick();
  EXPECT_EQ(dialogs.count("Reserved Letter"), 1);
  EXPECT_EQ(S.UserName, "bob");  // refused: the designer in use stays
  EXPECT_FALSE(QFile::exists(S.MainIniFile));

  users->userletter->setEditText("c");
  users->selectClick();
  EXPECT_EQ(S.UserName, "Cy");
  EXPECT_EQ(S.UserLetter, "C");
  EXPECT_EQ(users->btnselect->text(), "Select");
  EXPECT_EQ(users->userlist->count(), 3);
  EXPECT_EQ(users->userlist->currentText(), "Cy");
  EXPECT_EQ(IniFile(dir.filePath("Users.pal")).readString("Cy", "C0", ""), "1|2|3");
}

// Typed as an operator types, into the letter box that has the focus, each letter turns upper case.
TEST_F(SelectUserTest, TheLetterTypedIntoTheBoxTurnsUpperCase) {
  // The window is shown and the box focused so that key events reach it as an operator's typing
  // does. The second key shows that the box keeps more than one letter, with each one upper-cased.
  users->show();
  users->newUserClick();
  users->userletter->setFocus();
  QTest::keyClick(users->userletter, Qt::Key_Q, Qt::NoModifier);
  EXPECT_EQ(users->userletter->currentText(), "Q");
  QTest::keyClicks(users->userletter, "z");
  EXPECT_EQ(users->userletter->currentText(), "QZ");
}
