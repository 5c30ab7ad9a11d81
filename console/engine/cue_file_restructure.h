#pragma once

// Inserting, deleting, swapping and renumbering records of the open cue file without ever losing
// one: the new file is written whole beside the old one ("<cue file>.new"), flushed to disk and
// renamed over it. A failure at any point leaves the old file as it was (and the cue file open on
// it) and is raised as a CueFileError. The records are read in one block and the new file is
// written in one, so that a show at the size limit is rewritten in a fraction of a second.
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
  // Where each cue of the list went (for the reading of the file that follows).
  CueRowMap moved = CueRowMap::same();
};

// The file beside the cue file that a restructure writes before it replaces the cue file.
QString cueRestructureTempName(const QString& cueFileName);

// The records of the file, 1240 bytes each, in order, read in one block. Throws CueFileError.
QByteArray readCueFileRecords(CueFile& file);

// Replaces the whole content of the open cue file by `records` (a whole number of 1240-byte
// records), through the file beside it, and reopens the cue file. Throws CueFileFull when they are
// more than the console reads, CueFileError on any other failure; the old file then stays intact.
void rewriteCueFile(CueFile& file, const QByteArray& records);

// Inserts `records` so that the first lands at `index` (0..count) and the records from `index` on
// move later by records.size().
CueRestructureResult insertCueRecords(CueFile& file, qint64 index, const std::vector<CueRecord>& records);
// Deletes `count` records from `first` on; later records move up. Indexes past the end are ignored.
CueRestructureResult deleteCueRecords(CueFile& file, qint64 first, qint64 count);
// Swaps two records (each keeps its own bytes, cue number included).
CueRestructureResult swapCueRecords(CueFile& file, qint64 a, qint64 b);
