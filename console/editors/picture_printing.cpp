/*
 * Prints a picture through a module loaded at run time: the module's vqlPrintPicture entry does
 * the printing, and its int result is read back as a PrintOutcome.
 */
#include "console/editors/picture_printing.h"

#include <dlfcn.h>

#include <QFile>

#include "platform/program_folder.h"

PrintOutcome printPicture(const QPixmap& picture, QWidget* parent, QString* error) {
  return printPicture(picture, parent, error, programFolder() + "/vqlprint.so");
}

PrintOutcome printPicture(const QPixmap& picture, QWidget* parent, QString* error, const QString& module) {
  // Loaded once and kept: the print support it brings stays in the process either way.
  void* handle = dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
  auto print = handle ? reinterpret_cast<int (*)(const QPixmap*, QWidget*)>(dlsym(handle, "vqlPrintPicture"))
                      : nullptr;
  // A module that cannot be loaded, or that loads without that entry, ends here with the loader's
  // reason.
  if (!print) {
    if (error)
      *error = "The print module " + module + " cannot be loaded: " + QString::fromLocal8Bit(dlerror());
    return PrintOutcome::NoPrinting;
  }
  return PrintOutcome(print(&picture, parent));
}
