/*
 * Checks the loader of the spreadsheet library. A file that cannot be loaded is refused, and so is
 * a library that loads but lacks workbook_new_opt; in both cases the error names the file and the
 * reason. The library the program was built against loads, and later calls hand back the same
 * object.
 */
#include "platform/workbook_library.h"

#include <gtest/gtest.h>

TEST(WorkbookLibrary, ALibraryThatCannotServeIsRefusedWithItsReason) {
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {"libvq-no-such-library.so.9", "The spreadsheet library libvq-no-such-library.so.9 cannot be loaded: "},
      // A library that loads but is not the spreadsheet library.
      {"libz.so.1", "The spreadsheet library libz.so.1 cannot be used: it has no workbook_new_opt"},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(loadWorkbookLibrary(c.file, &error)) << c.file;
    EXPECT_TRUE(error.startsWith(c.said)) << error.toStdString();
  }
}

TEST(WorkbookLibrary, TheBuiltAgainstLibraryLoadsOnceAndIsKept) {
  QString error;
  const WorkbookLibrary* first = workbookLibrary(&error);
  ASSERT_NE(first, nullptr) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(workbookLibrary(nullptr), first);
  EXPECT_STREQ(first->errorText(LXW_ERROR_MEMORY_MALLOC_FAILED),
               "Memory error, failed to malloc() required memory.");
}
