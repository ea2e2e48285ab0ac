#pragma once
// A desktop of its own for the window tests: a virtual X server, a private
// session bus and a stand-in notification area on it (fake_sni_watcher.py),
// so the player's tray icon works. The environment (DISPLAY, the bus,
// xcb, SDL's disk audio driver into a file of this desktop) is set for the
// process and the programs it starts. Everything ends with the object.
#include <string>

#include "support/test_support.h"

namespace lumo::test {

class VirtualDesktop {
 public:
  VirtualDesktop();
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // Empty when all is up; else what failed.
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  // Where SDL's disk driver writes what the player plays.
  std::string audioFile() const { return dir_ / "audio.raw"; }

 private:
  struct Child {
    int pid = -1;
  };
  // Starts argv with its standard output on a pipe and returns the first
  // line it writes there (empty on failure or after `seconds`).
  std::string StartAndReadLine(const std::vector<std::string>& argv, Child* child,
                               int seconds = 20);
  void Stop(Child* child);

  TempDir dir_;
  Child xvfb_, bus_, watcher_;
  std::string display_;
  std::string error_;
};

}  // namespace lumo::test
