// Saves a settings file over and over until it is killed, alternating
// between versions: version v has "Main" Version=v and TotalSongNo=N and N
// "List" entries "/music/song-<i>-v<v>.m4a". Used by the kill-during-save
// test. Usage: settings_save_loop FILE ENTRIES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/ini_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string path = argv[1];
  int entries = std::atoi(argv[2]);
  for (int version = 1;; ++version) {
    lumo::IniFile ini;
    ini.SetInt("Main", "Version", version);
    ini.SetInt("Main", "TotalSongNo", entries);
    for (int i = 0; i < entries; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "File%04d", i);
      ini.SetString("List", key,
                    "/music/song-" + std::to_string(i) + "-v" + std::to_string(version) + ".m4a");
    }
    ini.modified = 1;
    if (ini.Save(path) != 1) return 3;
  }
}
