#pragma once

// Saving what the fixture type editor hands back. The editor checks its fields and hands back an
// edit: a new type, or the type it was opened on with the fields as typed, and the channel table.
// Applying it writes the fixture library first (the record replaced, or appended under a new id) and
// then the type's channel table; a library that cannot be written leaves the table as it was.

#include <QString>

#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_library.h"

struct FixtureTypeEdit {
  bool adding = false;        // a new type (else an edit of `typeId`)
  int typeId = 0;             // the type the editor was opened on (editing)
  FixtureTypeRecord record;   // the fields as typed; its id and raw bytes are the library's to give
  FixtureChannelTable table;  // rows beyond the channel count already cleared
  QString typeName;           // the name as typed: names the channel table's file
};

// Where an edit is written.
struct FixtureTypeFiles {
  QString library;        // the fixture library file
  QString programFolder;  // holds the channel tables ("lcsv")
  QString settings;       // keeps the last id given to a new type ("NextLight"); empty: none kept
};

struct FixtureTypeEditOutcome {
  enum class Result {
    Saved,
    LibraryUnreadable,  // nothing written, no id given
    NotWritten,         // the library (then nothing else) or the table could not be written
  };
  Result result = Result::LibraryUnreadable;
  int id = 0;     // the type's id (Saved, NotWritten)
  QString error;  // why not saved
  bool saved() const { return result == Result::Saved; }
};

// Writes the edit. An edited type whose id has gone from the library meanwhile is appended with
// that id; a new type takes the id after the settings' NextLight that no record uses, and the
// settings keep it.
FixtureTypeEditOutcome applyFixtureTypeEdit(const FixtureTypeEdit& edit, const FixtureTypeFiles& files);
