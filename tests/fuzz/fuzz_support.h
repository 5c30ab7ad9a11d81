#pragma once

// What the fuzz targets share: one Qt application for the whole run, dialogs answered with their
// default button instead of shown, and a folder of their own for the files a reader opens.

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/message_dialog.h"

namespace fuzz {

// The application object, the quiet dialogs and the work folder, made on the first call.
inline const QTemporaryDir& setUp() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static const bool quiet = [] {
    setDialogHandler([](const MessageSpec& spec) { return defaultAnswer(spec); });
    return true;
  }();
  (void)quiet;
  static QTemporaryDir dir;
  return dir;
}

// The path of `name` in the work folder.
inline QString path(const QString& name) { return setUp().filePath(name); }

// Writes the bytes to `file` (replacing it); false when it could not be written.
inline bool writeFile(const QString& file, const uint8_t* data, size_t size) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

}  // namespace fuzz
