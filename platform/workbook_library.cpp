#include "platform/workbook_library.h"

#include <dlfcn.h>

#include <QMutex>

namespace {
template <typename F>
bool resolve(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  return out != nullptr;
}
}  // namespace

std::optional<WorkbookLibrary> loadWorkbookLibrary(const QByteArray& fileName, QString* error) {
  const QString what = "The spreadsheet library " + QString::fromLocal8Bit(fileName);
  void* handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = what + " cannot be loaded: " + QString::fromLocal8Bit(dlerror());
    return std::nullopt;
  }
  WorkbookLibrary lib;
  const char* missing = nullptr;
  if (!resolve(handle, "workbook_new_opt", lib.newWorkbook)) missing = "workbook_new_opt";
  else if (!resolve(handle, "workbook_add_worksheet", lib.addWorksheet)) missing = "workbook_add_worksheet";
  else if (!resolve(handle, "worksheet_set_column", lib.setColumn)) missing = "worksheet_set_column";
  else if (!resolve(handle, "worksheet_write_number", lib.writeNumber)) missing = "worksheet_write_number";
  else if (!resolve(handle, "worksheet_write_string", lib.writeString)) missing = "worksheet_write_string";
  else if (!resolve(handle, "workbook_close", lib.close)) missing = "workbook_close";
  else if (!resolve(handle, "lxw_strerror", lib.errorText)) missing = "lxw_strerror";
  if (missing) {
    if (error) *error = what + " cannot be used: it has no " + missing;
    dlclose(handle);
    return std::nullopt;
  }
  return lib;
}

const WorkbookLibrary* workbookLibrary(QString* error) {
  static QMutex mutex;
  static std::optional<WorkbookLibrary> loaded;
  const QMutexLocker lock(&mutex);
  // A failed load is tried again next time: the package may have been installed meanwhile.
  if (!loaded) loaded = loadWorkbookLibrary(VQ_XLSXWRITER_SONAME, error);
  return loaded ? &*loaded : nullptr;
}
