#pragma once

// The spreadsheet library (libxlsxwriter), loaded the first time a workbook is written rather than
// when the console starts: it brings a cryptography library with it, and most sessions never export.
// Only the functions the export uses are resolved; the types come from the library's own header.

#include <xlsxwriter.h>

#include <QByteArray>
#include <QString>
#include <optional>

struct WorkbookLibrary {
  decltype(&workbook_new_opt) newWorkbook = nullptr;
  decltype(&workbook_add_worksheet) addWorksheet = nullptr;
  decltype(&worksheet_set_column) setColumn = nullptr;
  decltype(&worksheet_write_number) writeNumber = nullptr;
  decltype(&worksheet_write_string) writeString = nullptr;
  decltype(&workbook_close) close = nullptr;
  decltype(&lxw_strerror) errorText = nullptr;
};

// Loads the shared library `fileName` and resolves every function, or says in `*error` why it
// cannot ("... cannot be loaded: <the loader's reason>"). A library once loaded stays loaded.
std::optional<WorkbookLibrary> loadWorkbookLibrary(const QByteArray& fileName, QString* error);

// The library the console was built against, loaded on first use and kept; null with the reason in
// `*error` when it cannot be loaded.
const WorkbookLibrary* workbookLibrary(QString* error);
