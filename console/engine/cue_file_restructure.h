#pragma once

// Inserting, deleting, swapping and renumbering records of the open cue file without ever losing
// one: the new file is written whole beside the old one ("<cue file>.new"), flushed to disk and
// renamed over it. A failure at any point leaves the old file as it was (and the cue file open on
// it) and is raised as a CueFileError. The records that stay are copied by the system from the old
// file into the new one in a few large runs, without passing through the program; only the records
// the change writes are written from memory. Each change says what it wrote (CueFileChange), so the
// tables follow it without reading the file back.
//
// A change that would make the file larger than the console reads (file_limit::kCueFile) is refused
// before anything is written: it throws CueFileFull.

#include <QByteArray>
#include <vector>

#include "console/engine/cue_file.h"
#include "console/engine/cue_tables.h"

struct CueRestructureResult {
  // A record that loops back to a cue number changed place: its loop target may now name another
  // place in the list.
  bool loopCueMoved = false;
  // Where each cue of the list went and the records written (for the tables).
  CueFileChange change;
};

// The file beside the cue file that a restructure writes before it replaces the cue file.
QString cueRestructureTempName(const QString& cueFileName);

// Inserts `records` so that the first lands at `index` (0..count) and the records from `index` on
// move later by records.size(). `tables`, when given, are the tables of the file as it is (the
// console's own): the loop targets of the records that move are taken from them instead of being
// read from the file.
CueRestructureResult insertCueRecords(CueFile& file, qint64 index, const std::vector<CueRecord>& records,
                                      const CueTables* tables = nullptr);
// Deletes `count` records from `first` on; later records move up. Indexes past the end are ignored.
// `tables` as for insertCueRecords.
CueRestructureResult deleteCueRecords(CueFile& file, qint64 first, qint64 count,
                                      const CueTables* tables = nullptr);
// Swaps two records (each keeps its own bytes, cue number included).
CueRestructureResult swapCueRecords(CueFile& file, qint64 a, qint64 b);
// Renumbers every record of the cue file to (r + 1) x increment (whole cue numbers), and moves each
// loop target from the old number to the new one of the cue it named (a target naming no cue is
// kept; of several cues of one number, the first; CueRenumbering). The records are read and written
// in runs. False (nothing written) when the increment is below 1. Throws CueFileError on I/O errors.
bool renumberCues(CueFile& file, int increment);
