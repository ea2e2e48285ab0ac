/*
 * Takes the tool's own folder if "lumo" exists there, else maps the tool's build folder to the
 * player's.
 */
#include "player_folder.h"

#include "platform/file_system.h"

namespace lumo::tool {

std::string PlayerFolder() {
  const std::string own = ExecutableDir();
  if (PathExists(own + "/lumo")) return own;
#if defined(LUMO_TOOL_BUILD_DIR) && defined(LUMO_PLAYER_BUILD_DIR)
  if (own == LUMO_TOOL_BUILD_DIR) return LUMO_PLAYER_BUILD_DIR;
#endif
  return own;
}

}  // namespace lumo::tool
