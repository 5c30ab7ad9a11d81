/*
 * This file writes a fixture type edit. It reads the library, then either replaces the edited
 * record while keeping its raw bytes or appends a new record under a new id. It writes the library
 * first and the channel table second. The result is Saved only when both writes succeed, and the
 * error is the one from the last write attempted.
 */
#include "console/engine/fixture_type_edit.h"

#include "console/engine/console_settings.h"
#include "platform/pumped_wait.h"

FixtureTypeEditOutcome applyFixtureTypeEdit(const FixtureTypeEdit& edit, const FixtureTypeFiles& files) {
  FixtureTypeEditOutcome outcome;
  FixtureLibrary library;
  if (!readFixtureLibrary(files.library, library)) {
    outcome.error = patch::fileNotFound(files.library);
    return outcome;
  }
  FixtureTypeRecord record = edit.record;
  if (!edit.adding) {
    record.id = edit.typeId;
    bool replaced = false;
    for (FixtureTypeRecord& r : library)
      if (r.id == record.id) {
        record.raw = r.raw;
        r = record;
        replaced = true;
        break;
      }
    if (!replaced) library.push_back(record);
  } else {
    SettingsFile ini(files.settings);
    record.id = nextFixtureTypeId(library, ini.readInteger("Settings", "NextLight", 0));
    ini.writeInteger("Settings", "NextLight", record.id);
    // The new id is saved to the settings before the library is written, so a failed library write
    // still uses up that id.
    if (!files.settings.isEmpty()) ini.save();
    library.push_back(record);
  }
  outcome.id = record.id;
  PatchFileResult written = writeFixtureLibrary(files.library, library);
  if (written.ok()) {
    // The console keeps running (input, timers) between the two writes.
    pumpEvents();
    written = writeChannelTable(channelTablePath(files.programFolder, edit.typeName), edit.table);
  }
  outcome.result = written.ok() ? FixtureTypeEditOutcome::Result::Saved : FixtureTypeEditOutcome::Result::NotWritten;
  outcome.error = written.error;
  return outcome;
}
