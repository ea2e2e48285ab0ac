// where: the folders the player uses, as start-up places them.
#include <cstdio>

#include "command.h"
#include "player_folder.h"
#include "settings/settings.h"

namespace lumo::tool {
namespace {

// Starts from the player's folder rather than the tool's own, since the two differ in a build
// tree. LocateSettingsOf works out the three paths from it; the settings themselves are not loaded
// here.
int RunWhere(const Args& args) {
  if (!args.empty()) return Usage("where");
  Settings settings;
  LocateSettingsOf(settings, PlayerFolder());
  std::printf("programDir=%s\niniPath=%s\nlyricsDir=%s\n", settings.programDir.c_str(),
              settings.iniPath.c_str(), settings.lyricsDir.c_str());
  return 0;
}

ToolCommand where{"where", "",
                  "print the program folder, the settings file and the lyrics folder of the "
                  "player beside this tool (beside the player when its folder is writable and "
                  "not installed, else in $XDG_CONFIG_HOME/lumo)",
                  RunWhere};

}  // namespace
}  // namespace lumo::tool
