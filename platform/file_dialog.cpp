#include "platform/file_dialog.h"

#include "platform/message_dialog.h"

namespace {

FileDialogHandler& handler() {
  static FileDialogHandler h;
  return h;
}

FileDialogHandler& presenter() {
  static FileDialogHandler p;
  return p;
}

}  // namespace

void setFileDialogHandler(FileDialogHandler h) { handler() = std::move(h); }

void setFileDialogPresenter(FileDialogHandler p) { presenter() = std::move(p); }

QString chooseFile(const FileDialogSpec& spec) {
  if (handler()) return handler()(spec);
  if (!presenter()) return {};
  // Questions shown as real windows and answered late (VQ_DIALOG_DELAY_MS): the chooser is shown too,
  // and cancelled as late. A run whose questions answer themselves at once has no one to choose a file.
  if (dialogAnswerDelayMs() <= 0 && dialogsAnsweredWithoutWindows()) return {};
  return presenter()(spec);
}
