#include "platform/ui/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "platform/file_dialog.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_owner.h"

namespace {

// A chooser whose folders may be made as they are chosen: its line shows the folder the chooser is
// in (as a whole path, or by its name where the chooser puts that there), and that folder with "/"
// and a new name added names a new folder in it, made when it is chosen.
class FolderMaker : public QFileDialog {
 public:
  FolderMaker(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
              bool createFolder)
      : QFileDialog(parent, title, directory, filter), createFolder_(createFolder) {
    if (!createFolder_) return;
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) { showPath(folder); });
  }

  void accept() override {
    auto* line = findChild<QLineEdit*>("fileNameEdit");
    if (createFolder_ && line && !line->text().trimmed().isEmpty()) {
      // The line holds the folder shown, as a whole path or (as the chooser puts it there itself) by
      // its name, followed by "/" and the new name.
      const QString typed = line->text().trimmed();
      QString path = QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : directory().filePath(typed));
      if (!QFileInfo(QFileInfo(path).absolutePath()).isDir() && !QDir::isAbsolutePath(typed))
        path = QDir::cleanPath(directory().absoluteFilePath("../" + typed));
      if (!QFileInfo::exists(path) && QFileInfo(QFileInfo(path).absolutePath()).isDir()) QDir().mkdir(path);
      if (QFileInfo(path).isDir()) {
        line->setText(path);
        chosen_ = path;
      }
    }
    QFileDialog::accept();
  }
  // The folder typed into the line and chosen (made when it was new); empty when none was typed.
  QString chosenFolder() const { return chosen_; }

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    if (createFolder_) showPath(directory().absolutePath());
  }

 private:
  // After the chooser's own handling of the folder change, which empties the line.
  void showPath(const QString& folder) {
    QTimer::singleShot(0, this, [this, folder] {
      if (auto* line = findChild<QLineEdit*>("fileNameEdit")) line->setText(QDir::cleanPath(folder));
    });
  }

  bool createFolder_;
  QString chosen_;
};

QString showFileDialog(const FileDialogSpec& spec) {
  FolderMaker dialog(spec.parent, spec.title, spec.directory, spec.filter,
                     spec.createFolder && spec.kind == FileDialogSpec::Kind::Folder);
  openAbove(dialog, dialogOwner(spec.parent));
  switch (spec.kind) {
    case FileDialogSpec::Kind::Open:
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case FileDialogSpec::Kind::Save:
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case FileDialogSpec::Kind::Folder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  if (!spec.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(spec.defaultSuffix);
  if (!spec.fileName.isEmpty()) dialog.selectFile(spec.fileName);
  if (const int delay = dialogAnswerDelayMs(); delay > 0)
    QTimer::singleShot(delay, &dialog, &QDialog::reject);  // cancelled as late as questions are answered
  if (dialog.exec() != QDialog::Accepted) return {};
  if (!dialog.chosenFolder().isEmpty()) return dialog.chosenFolder();
  if (dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

void installFileChoosers() { setFileDialogPresenter(showFileDialog); }
