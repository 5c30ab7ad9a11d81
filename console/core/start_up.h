#pragma once

// What a run of the console starts from: the engine's values derived from the settings just read
// (channel count, interface, fade timing) and the flags every run starts with. The main window's
// start-up takes each step at its place among its own, so the parts made in between see what they
// always saw.

struct ConsoleState;

namespace startup {

// After the settings are read: the channel count within what the per-channel tables hold, the
// interface of the settings' menu index (none for an index beyond the menu) on the settings' port,
// and the fade timing. The interval divides a second into fade steps (kept within 1..1000 ms; 50 ms
// on the Velleman interface), the bump fade is the settings' tenths of a second, and the channel
// count is capped for the interface.
void takeSettings(ConsoleState& S);

// Every run starts with the interface not yet open, cue changes allowed and live, the first
// activation's work still to do and no cue changing.
void beginRun(ConsoleState& S);

// The first activation of the window with a show loaded: auto advance is on. True only once.
bool firstActivation(ConsoleState& S);

}  // namespace startup
