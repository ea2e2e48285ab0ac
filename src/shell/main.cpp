// lumo [FILE...]: the player. Exit status 0, or 1 when start-up failed.
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "shell/player_shell.h"

namespace {

// Picks the window system before Qt starts: X11 (xcb) whenever there is an
// X display, since the global keys need it (Wayland sessions have
// XWayland); Qt's own choice otherwise. False when no display can be
// reached at all, which Qt would answer by aborting.
bool ChooseWindowSystem() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (platform && *platform) return true;
  if (display && *display) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reachable = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    if (reachable) {
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      return true;
    }
    if (!(wayland && *wayland)) {
      std::fprintf(stderr, "Lumo: cannot open the X display \"%s\"\n", display);
      return false;
    }
    return true;
  }
  if (wayland && *wayland) return true;
  std::fprintf(stderr, "Lumo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ChooseWindowSystem()) return 1;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QStringList files = QApplication::arguments();
  files.removeFirst();
  int status = 1;
  {
    lumo::PlayerShell shell;
    if (shell.StartUp(files)) status = QApplication::exec();
    shell.ShutDown();
  }
  return status;
}
