#pragma once

// The fixture map held in memory and what it says of each channel: its warm-up level, whether its
// output is raw, direct or a mover's pan or tilt, the bump tags of its description, and the hints
// its cells show. The engine reads the map, the fixture library and the fixtures' channel tables
// and keeps the facts; the window shows the hints and the problems, in the order they were met.

#include <QString>
#include <optional>
#include <vector>

#include "console/engine/console_state.h"
#include "console/patch/fixture_library.h"

struct PatchGrid;

struct ChannelHint {
  // An unpatched channel of a fixture: the window names the fixture in its hints (`fixhint`).
  bool namesFixture = false;
  QString editTip;   // the channel's level cell
  QString panelTip;  // the channel's panel
  // The colour of the channel's number: red for a direct channel, -1 for the style's colour; unset
  // where the channel's first address lies beyond the channel count.
  std::optional<int> labelColour;
  // What was wrong, in the order it was met.
  enum class Problem {
    FixtureList,  // "Fixture list problem ": `text`, once per load
    FixtureFile,  // "Fixture file problem": `text`, once per load
    BumpTime,     // "Softpatch syntax problem": a timed bump is not described correctly
  };
  std::vector<std::pair<Problem, QString>> problems;
};

struct ChannelHints {
  bool mapExists = false;  // false: nothing was changed
  bool mapRead = false;    // false: the bump tags and the hints are cleared, nothing else
  FixtureLibrary library;  // as read (empty when unreadable)
  std::vector<ChannelHint> channels;  // index i: channel i + 1, up to the channel count and `cells`
};

// Loads the hints and the channel facts from S.FixtureMapFile (a map of three records gains its
// fourth, all zero), S.FixtureLibraryFile and the fixtures' channel tables in `programFolder`, for
// the first `cells` channels (at most the channel count). `grid` holds the soft patch's descriptions.
ChannelHints loadChannelHints(ConsoleState& S, const PatchGrid& grid, int cells, const QString& programFolder);

// Takes S.FixtureMapFile into S.Fixtures again after a tool changed it. False (nothing taken) when
// the file cannot be read.
bool reloadFixtureMap(ConsoleState& S);
