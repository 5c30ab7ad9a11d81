/*
 * Opens the spreadsheet library at run time and looks up each export function by name into a table
 * of function pointers. workbookLibrary() holds the one loaded table behind a mutex and hands out
 * a pointer to it.
 */
#include "platform/workbook_library.h"

#include <dlfcn.h>

#include <QMutex>
#include <type_traits>

std::optional<WorkbookLibrary> loadWorkbookLibrary(const QByteArray& fileName, QString* error) {
  const QString what = "The spreadsheet library " + QString::fromLocal8Bit(fileName);
  // RTLD_NOW resolves all the library's symbols here, so an unusable library fails at this call
  // rather than at first use.
  void* handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = what + " cannot be loaded: " + QString::fromLocal8Bit(dlerror());
    return std::nullopt;
  }
  WorkbookLibrary lib;
  const char* missing = nullptr;  // the first function the library lacks
  // Once a name is missing the rest are skipped, so the error names the first one.
  auto resolve = [&](const char* name, auto& function) {
    if (missing) return;
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    if (!function) missing = name;
  };
  resolve("workbook_new_opt", lib.newWorkbook);
  resolve("workbook_add_worksheet", lib.addWorksheet);
  resolve("worksheet_set_column", lib.setColumn);
  resolve("worksheet_write_number", lib.writeNumber);
  resolve("worksheet_write_string", lib.writeString);
  resolve("workbook_close", lib.close);
  resolve("lxw_strerror", lib.errorText);
  if (missing) {
    if (error) *error = what + " cannot be used: it has no " + missing;
    // The handle is closed only on this path; a library that loads whole stays open.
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
  // The pointer stays valid because a loaded table is kept for the life of the process.
  return loaded ? &*loaded : nullptr;
}
