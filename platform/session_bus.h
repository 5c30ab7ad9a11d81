#pragma once

// Where no session bus runs, libdbus starts one of its own (dbus-launch --autolaunch, on the X
// display) the first time anything in the process asks for the bus: Qt's accessibility bridge does
// so while the first window is being built, which costs about half a second of start-up and leaves
// a bus daemon behind. The console uses no bus service; where none is running, this points the
// process (and what it starts) at an address that is refused at once, so nothing is started. A bus
// that runs (named by DBUS_SESSION_BUS_ADDRESS, or the usual socket in XDG_RUNTIME_DIR) is used as
// before. Call before the application object is made.
void keepFromStartingSessionBus();
