// lumo.exe [FILE...]: the player. Exit status 0, or 1 when start-up failed.
// A player running in the session already takes the files, and this start
// ends.
#include <string>
#include <vector>

#include "shell/win32/player_shell_win32.h"
#include "shell/win32/single_instance_win32.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  lumo::SessionPlayer session;
  if (session.Running() && lumo::HandOffToRunningPlayer(files)) return 0;
  int status = 1;
  {
    lumo::Win32PlayerShell shell;
    if (shell.StartUp(files)) status = shell.Run();
    shell.ShutDown();
  }
  return status;
}
