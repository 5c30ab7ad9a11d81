// Printing a window's picture through the print module.

#include "console/editors/picture_printing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

TEST(PicturePrinting, WithoutAPrinterTheModuleSaysSo) {
  // CUPS, where installed, is pointed at no server, so this machine has no printer. Should one be
  // found after all, its dialog is cancelled rather than left waiting.
  qputenv("CUPS_SERVER", "127.0.0.1:1");
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  cancel.start(100);
  QString error;
  const PrintOutcome outcome = printPicture(QPixmap(8, 8), nullptr, &error, VQ_BIN_DIR "/vqlprint.so");
  qunsetenv("CUPS_SERVER");
  EXPECT_EQ(outcome, PrintOutcome::NoPrinter) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
}

TEST(PicturePrinting, WithoutTheModuleNothingIsPrintedAndTheReasonIsGiven) {
  QString error;
  EXPECT_EQ(printPicture(QPixmap(8, 8), nullptr, &error, "/nonexistent/vqlprint.so"),
            PrintOutcome::NoPrinting);
  EXPECT_TRUE(error.startsWith("The print module /nonexistent/vqlprint.so cannot be loaded: "))
      << error.toStdString();
}
