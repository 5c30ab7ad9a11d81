// Reading a show's cue file (readCueFile) from whatever bytes are on disk.
#include <cstddef>
#include <cstdint>

#include "console/engine/cue_reader.h"
#include "platform/operator.h"
#include "tests/fuzz/fuzz_support.h"

// Writes the fuzz bytes to a show file and reads it as a cue file for 48 channels; a CueFileError
// is an expected outcome and is swallowed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = fuzz::path("show.lcue");
  if (!fuzz::writeFile(path, data, size)) return 0;
  // The file, tables and question handler are static and kept across inputs; the file is closed
  // after each read.
  static CueFile file;
  static CueTables tables;
  CuePlaybackRows rows;
  CueReadSettings settings;
  settings.MaxChannels = 48;
  CueReadHost host;
  static DialogOperator questions;
  try {
    readCueFile(path, file, tables, rows, settings, host, questions);
  } catch (const CueFileError&) {
  }
  file.close();
  return 0;
}
