#pragma once

// A typed gel or designer colour code applied to the selected LED fixtures: each fixture's colour
// channels take the levels the code stands for, tuned for its type where the designer kept them.

#include <QString>

#include "console/engine/console_state.h"

class ChannelLevels;

// What became of a code: applied (the caller sends the output), refused (`title` and `text` tell the
// operator why, as an error), or nothing to apply it to (the show's fixture map cannot be read).
struct ColourCodeOutcome {
  enum class Kind { Applied, Refused, NoFixtureMap } kind = Kind::Applied;
  QString title;
  QString text;
};

// Applies `code` (as typed, any case) to every selected channel that names an installed fixture of
// the show's fixture map: its colour channels' edits take the code's levels and go out at once.
// Every fixture is checked first: a code that fails for one leaves all as they were and says why.
ColourCodeOutcome applyFixtureColourCode(const ConsoleState& S, ChannelLevels& levels,
                                         const QString& programFolder, const QString& code);
