// The console's own help window over the delivered help: it opens at the table of contents, its
// links move within the help and back, F1 opens it as the menu does, and the help says of the Pause
// key what the Stop button's hint says.

#include "console/window/help_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "platform/program_folder.h"
#include "tests/window/console_window_fixture.h"

namespace {

const QString kHelp = QStringLiteral(VQ_SOURCE_DIR "/resources/files/vqlightinghelp.html");

TEST(HelpWindow, OpensAtTheContentsAndItsLinksMoveWithinTheHelp) {
  HelpWindow help;
  ASSERT_TRUE(help.showContents(kHelp));
  EXPECT_TRUE(help.isVisible());
  QTextBrowser* browser = help.browser();
  EXPECT_EQ(browser->source(), QUrl::fromLocalFile(kHelp));
  EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(browser->toPlainText().contains("Contents"));

  emit browser->anchorClicked(QUrl("#record"));
  EXPECT_EQ(browser->source().fragment(), "record");
  auto* back = help.findChild<QToolButton*>("helpBack");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isEnabled());
  back->click();
  EXPECT_TRUE(browser->source().fragment().isEmpty());

  // Shown again later: at the contents again.
  emit browser->anchorClicked(QUrl("#keys"));
  ASSERT_TRUE(help.showContents(kHelp));
  EXPECT_TRUE(browser->source().fragment().isEmpty());
  EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
}

TEST(HelpWindow, AFileThatIsNotThereShowsNothing) {
  HelpWindow help;
  EXPECT_FALSE(help.showContents("/nonexistent/vqlightinghelp.html"));
  EXPECT_FALSE(help.isVisible());
}

TEST(HelpWindow, TheHelpSaysWhatTheStopButtonSays) {
  QFile f(kHelp);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString help = QString::fromUtf8(f.readAll());
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  auto* stop = w.form->findChild<QToolButton*>("btnStopLoop");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->toolTip(), "Stop the current loop or fade");
  EXPECT_TRUE(help.contains("stops the current loop or fade")) << "the Pause key's line";
  EXPECT_FALSE(help.contains("stops a loop"));
}

TEST(HelpWindow, F1OpensTheHelpAsTheMenuDoes) {
  ConsoleWindow w;
  w.writeShow({ConsoleWindow::cue(100, {})});
  w.startWithNewSideFiles();
  w.form->show();
  w.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  w.dialogs.answerDefaults = true;
  QTest::keyClick(w.form.get(), Qt::Key_F1);
  auto* help = w.form->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr) << "F1 opened no help window";
  // The program folder of a test may hold no help file: then the operator is told where it should be.
  if (QFile::exists(programFolder() + "/vqlightinghelp.html"))
    EXPECT_TRUE(help->isVisible());
  else
    EXPECT_EQ(w.dialogs.count("Help"), 1);
}

}  // namespace
