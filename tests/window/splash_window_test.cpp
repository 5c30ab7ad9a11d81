// The splash window: hidden, it gives back its window and the pixels behind it; shown again, it is
// whole.

#include "console/window/splash_window.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

TEST(SplashWindow, HiddenItGivesBackItsWindowAndShownAgainItIsWhole) {
  TForm6 splash;
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  EXPECT_NE(splash.backingStore(), nullptr);
  splash.setStatus("Creating...12");
  const QImage before = splash.grab().toImage();

  splash.close();
  QCoreApplication::processEvents();
  EXPECT_EQ(splash.windowHandle(), nullptr);
  EXPECT_EQ(splash.backingStore(), nullptr);

  // Shown again (the progress of a channel grid being built, the about box).
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  EXPECT_EQ(splash.grab().toImage(), before);

  // Hidden and shown again before the window was given back: it stays.
  splash.hide();
  splash.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(splash.isVisible());
  EXPECT_NE(splash.windowHandle(), nullptr);
}

// A question asked while the splash is up is not hidden behind it: the splash steps aside while the
// question is open and comes back when it has closed.
TEST(SplashWindow, StepsAsideWhileAQuestionIsOpen) {
  TForm6 splash;
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  {
    QDialog question;
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(splash.isVisible());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(splash.isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));

  // Closed by the program while it has stepped aside (the console ending with a question open), it
  // does not come back when the question closes.
  {
    QDialog question;
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    QCoreApplication::processEvents();
    splash.close();
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(splash.windowHandle(), nullptr);
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));

  // Hidden by the program, it stays hidden through a question.
  splash.close();
  QCoreApplication::processEvents();
  {
    QDialog question;
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(splash.isVisible());
}
