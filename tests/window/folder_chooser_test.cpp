// The folder chooser in which a new show's folder is made: "/" and a new name added to the folder it
// shows make the new folder when it is chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/file_dialog.h"
#include "platform/ui/file_chooser.h"

namespace {

// Answers the chooser once its line shows the folder it is in: `answer` gets the line. Whatever is
// still open after a few seconds (a refusal's message, the chooser) is closed, so a failure cannot
// hang the test.
void answerChooser(std::function<void(QLineEdit&)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer, polls = 0]() mutable {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
      if ((!line || !line->text().endsWith("Shows")) && ++polls < 100) return;
      timer->stop();
      timer->deleteLater();
      if (line) answer(*line);
      QMetaObject::invokeMethod(dialog, "accept");
      return;
    }
  });
  timer->start(20);
  QTimer::singleShot(5000, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && (w->inherits("QMessageBox") || w->inherits("QFileDialog")))
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
  });
}

}  // namespace

TEST(FolderChooser, TheFolderShownWithSlashAndANewNameIsMadeWhenChosen) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("Shows"));
  installFileChoosers();
  setFileDialogHandler({});
  FileDialogSpec spec;
  spec.kind = FileDialogSpec::Kind::Folder;
  spec.directory = dir.path() + "/Shows";
  spec.createFolder = true;
  QString shown;
  answerChooser([&](QLineEdit& line) {
    shown = line.text();
    line.setText(line.text() + "/Opening Night");
  });
  const QString chosen = chooseFile(spec);
  EXPECT_TRUE(shown.endsWith("Shows")) << shown.toStdString();
  EXPECT_EQ(QDir::cleanPath(chosen), dir.path() + "/Shows/Opening Night");
  EXPECT_TRUE(QFileInfo(dir.path() + "/Shows/Opening Night").isDir());
}
