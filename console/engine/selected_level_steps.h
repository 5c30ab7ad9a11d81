#pragma once

// The level keys (Up/Down, PgUp/PgDn, Home/End) and the mouse wheel move every selected channel's
// level at once. A fixture's channel moves its fixture's intensity channel; the live level
// (CurrentLevels, in DMX units) follows so that recording takes it; the changes count as unrecorded.
// The caller sends the output afterwards. Both take the whole console state: they write the
// session's Unrecorded, and the wheel reads its step from the settings.

#include "console/engine/console_state.h"

class ChannelLevels;

// A level key: each selected channel's level moves by `delta` (an empty level starts from 0),
// clamped to 0..100 (0..255 for a raw channel). What was being typed is dropped.
void stepSelectedLevels(ConsoleState& S, ChannelLevels& levels, int delta);

// A notch of the wheel: each selected, patched channel's level moves by the wheel step (S.Wheel) up
// to 100 (255 raw) or down to 0; an empty level goes to 1 turning up, to 0 turning down.
void wheelSelectedLevels(ConsoleState& S, ChannelLevels& levels, bool up);
