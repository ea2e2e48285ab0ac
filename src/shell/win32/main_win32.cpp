// lumo.exe [FILE...]: the player. Exit status 0, or 1 when start-up failed.
#include <string>
#include <vector>

#include "shell/win32/player_shell_win32.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  int status = 1;
  {
    lumo::Win32PlayerShell shell;
    if (shell.StartUp(files)) status = shell.Run();
    shell.ShutDown();
  }
  return status;
}
