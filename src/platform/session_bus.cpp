#include "platform/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lumo {

namespace {

// The user's bus socket as libdbus and the desktop's session bus service
// place it: a socket of this user in $XDG_RUNTIME_DIR.
bool UserBusSocketExists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

bool FindSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return std::string(address) != "disabled:";
  if (UserBusSocketExists()) return true;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  return false;
}

}  // namespace lumo
