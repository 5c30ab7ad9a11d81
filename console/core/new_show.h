#pragma once

// Making a new show: the questions, the file made, its side files (the program's, or copied from an
// existing set beside the new cue file), the colour-scroller takeover, the show read and the
// commands meant for the show before refused. The core holds the procedure and asks through its
// operator; the window shows the file choosers and paints what the procedure reports.

#include <QString>

#include "console/patch/patch_context.h"

class NewShowHost {
 public:
  virtual ~NewShowHost() = default;

  // The choosers. Each returns what was chosen, empty when cancelled.
  // A folder for the new show, starting in `start` (creating folders allowed).
  virtual QString chooseFolder(const QString& start) = 0;
  // The new cue file's name, titled `title`, starting in `folder` (empty: where the chooser likes).
  virtual QString chooseNewCueFile(const QString& title, const QString& folder) = 0;
  // An existing soft patch file whose set the new show takes as its base, starting in `folder`.
  virtual QString chooseBaseSoftPatch(const QString& folder) = 0;

  // What the window does as the show is made.
  virtual void failed(const QString& error) = 0;  // an error of a file, as the error handler shows it
  virtual void cueListCleared() = 0;              // the list shows no row
  virtual PatchContext patchContext() = 0;        // the soft patch's context for this window
  virtual void scenesOpened() = 0;                // the new show's scene list (no key plays the old one)
  virtual void readCues() = 0;                    // the cue file read into the tables and shown
  virtual void loadGroups(const QString& path) = 0;
  virtual void addRecentShow(const QString& path) = 0;
  virtual void addFirstCue() = 0;  // the cue editor opened to add the show's first cue
};
