#pragma once

#include <QString>

#include "console/engine/cue_file.h"
#include "console/engine/cue_submaster_file.h"
#include "console/engine/cue_tables.h"
#include "platform/operator.h"

// Reading the cue file into the cue tables (`ReadCues`). The reader does the data work; the window
// work around it (caption, cue list, colours, activation, prompter, submaster window) is done by the
// host it is given, at the points where it belongs in the reading.

struct CueReadSettings {
  int StepsPerSecond = 20;
  int MaxChannels = 256;
  QString DecimalSeparator = ".";  // of the Time column (the user's locale)
  bool UseRepPlot = false;
  QString ProgramFolder;  // where "rep_plot.subs" lives
  int WarmUpLevel = 0;    // setting WarmUp: the floor for submaster memberships
};

// The main window's side of a reading. Every method has a do-nothing default.
class CueReadHost {
 public:
  virtual ~CueReadHost() = default;
  // The file was reopened: let pending window messages run.
  virtual void processMessages() {}
  // The tables hold the new rows (CueCount of them): show them in the cue list and set the caption
  // (`SetCaption`); with rows (CueCount > 0) also clear the eight play-key cue slots and fit the
  // description column. Called with CueCount 0 for an empty file, so neither the list nor the name of
  // a previous show stays on screen.
  virtual void cueListLoaded() {}
  // Row `row` is a follow-spot alert: start the prompter unless its window exists, wait 300 ms.
  virtual void followSpotCueRead(int /*row*/) {}
  // The rows are loaded (CuesLoaded set): `SetColor`, the running cue's number cell (RunningCue > 0)
  // gets 0x0C50DA, then the activation handling (`FormActivate`).
  virtual void cuesLoaded() {}
  // The submaster file was read (also after an empty cue file): apply it to the submaster window;
  // when !setup.exists every channel's submaster level := its warm-up level.
  virtual void submastersRead(const SubmasterFileSetup& /*setup*/) {}
  // The end of every reading of an existing file: `MidiReady` := true.
  virtual void readingFinished() {}
};

enum class CueReadStatus {
  Missing,   // no such file: "Loading Cue File error" shown, tables unchanged
  TooLarge,  // far larger than any cue file: reported, left as it is, read as missing
  Empty,     // no records: tables cleared, no cue selected or running
  Loaded,
};

// Reads the cue file `path` (reopening `cueFile` on it) into `tables`, then the submaster file.
// The playback rows `rows` are the reader's to keep right: an empty file resets all three to 0. A
// reading of the file the tables were read from finds each cue again in the new rows (followCues):
// where `moved` says the console's own change put it, else by its number. The cues found keep their
// identities and the rows name the cues they named before the file changed. A reading of another
// file (a show being opened) gives every cue a new identity, makes the last selected row 1 and
// clears or moves to the last row a RunningCue or CurrentCue beyond it.
// Makes the file's folder the current directory. I/O errors throw CueFileError. Messages (missing or
// refused cue file, refused submaster file) are put to `op`.
CueReadStatus readCueFile(const QString& path, CueFile& cueFile, CueTables& tables, CuePlaybackRows& rows,
                          const CueReadSettings& settings, CueReadHost& host, Operator& op,
                          const std::optional<CueRowMap>& moved = std::nullopt);

// The same for a change the console just made to the cue file `path` itself: the tables follow
// `change`, what it wrote (followCueFileChange), and the file is not read back; the list, the
// prompter, the colours and the submaster file are then shown as after a reading. Tables of another
// file, or a file whose record count is not the one the change leaves, are read from the file
// instead.
CueReadStatus followOwnCueFileChange(const QString& path, CueFile& cueFile, CueTables& tables,
                                     CuePlaybackRows& rows, const CueFileChange& change,
                                     const CueReadSettings& settings, CueReadHost& host, Operator& op);
