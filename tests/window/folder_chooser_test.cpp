// The folder chooser in which a new show's folder is made: it shows the folder it is in as a whole
// path, and "/" and a new name added to that path make the new folder when it is chosen.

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

// Answers the chooser once it is up: `answer` gets its line and returns whether to choose.
void answerChooser(std::function<bool(QFileDialog&, QLineEdit&)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer, polls = 0]() mutable {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
      // Not filled yet: the whole path comes once the chooser has settled on its folder.
      if (!line || !line->text().startsWith('/')) {
        if (++polls < 100) return;
      }
      timer->stop();
      timer->deleteLater();
      if (line && answer(*dialog, *line))
        QMetaObject::invokeMethod(dialog, "accept");
      else
        dialog->reject();
      return;
    }
  });
  timer->start(20);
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
  answerChooser([&](QFileDialog&, QLineEdit& line) {
    shown = line.text();
    line.setText(line.text() + "/Opening Night");
    return true;
  });
  const QString chosen = chooseFile(spec);
  EXPECT_EQ(shown, dir.path() + "/Shows");
  EXPECT_EQ(QDir::cleanPath(chosen), dir.path() + "/Shows/Opening Night");
  EXPECT_TRUE(QFileInfo(dir.path() + "/Shows/Opening Night").isDir());
}
