#pragma once

// What the fixtures window's live preview reads of the output buffer (it writes through its host).

#include <vector>

#include "console/patch/fixture_colour_mix.h"

struct ConsoleState;

// The byte at an index of DmxOutBuffer (0 outside it).
uint8_t previewByteAt(const ConsoleState& state, int index);
