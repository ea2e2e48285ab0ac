#pragma once
// The user's D-Bus session bus, looked for before anything connects to it.
//
// A desktop session gives its programs the bus's address
// (DBUS_SESSION_BUS_ADDRESS) or runs it on the user's bus socket
// ($XDG_RUNTIME_DIR/bus). Without either (a bare X session, a container, a
// test), libdbus would start a bus of its own through dbus-launch: two
// processes that outlive the player. The player does without the bus there.

namespace lumo {

// True when a session bus address is set or the user's bus socket exists.
// Otherwise sets DBUS_SESSION_BUS_ADDRESS to "disabled:", so that nothing in
// this process (nor its children) starts a bus, and returns false. Call it
// before any thread starts, before the toolkit.
bool FindSessionBus();

}  // namespace lumo
