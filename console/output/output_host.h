#pragma once

// What the DMX output side needs from around it besides the engine state (ConsoleState): from the
// main window the live/blind switch, the two places trace lines go and the device list; from the
// cue player (through the core) its fade timer. Tform1 hands an adapter for the first, the core one
// for the second; tests implement both with a recorder.

#include <QString>

class OutputHost {
 public:
  virtual ~OutputHost() = default;

  // The live/blind toggle of the main window (btnLiveclicked): called when no interface is found
  // while the console is live.
  virtual void btnLiveclicked() = 0;
  // A line for the inspection tool's log. The output side has already applied the LogLevel rule.
  virtual void toolLog(const QString& line) = 0;
  // A line for the log file (WriteLog). The output side has already applied the LogLevel rule.
  virtual void writeLog(const QString& line) = 0;
  // An entry of the inspection tool's device list; `select` makes it the selected entry.
  virtual void addDevice(const QString& entry, bool select) = 0;
};

// The cue fade as the output sees it: frame traces are suppressed while it runs; a lost interface
// stops it.
class OutputFade {
 public:
  virtual ~OutputFade() = default;
  virtual bool fadeTimerActive() const = 0;
  virtual void stopFadeTimer() = 0;
};
