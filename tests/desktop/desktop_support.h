#pragma once
// What the desktop tests share: waiting for a condition, a private session
// bus, a virtual X server.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumo::test {

// Polls `done` until it is true or `timeout` has passed (a timeout that
// only catches hangs); true when it became true.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::seconds timeout = std::chrono::seconds(20));

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

// A private D-Bus session bus for this process and its children
// (DBUS_SESSION_BUS_ADDRESS), ended with the object.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  bool ok() const { return pid_ > 0; }

 private:
  int pid_ = -1;
  std::string oldAddress_;
};

// A virtual X server (Xvfb) for this process and its children (DISPLAY),
// ended with the object.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  bool ok() const { return pid_ > 0; }
  // Kills the server (SIGKILL), as a crash of it would end it.
  void Kill();
  // Stops the server (SIGSTOP): its clients' requests wait for answers
  // until it is killed.
  void Pause();

 private:
  int pid_ = -1;
};

// Copies the test song `media` to `name` in `dir`; the copy's path.
std::string CopyMedia(const TempDir& dir, const std::string& media, const std::string& name);

// playerctl's answer about the player on the session bus
// (org.mpris.MediaPlayer2.lumo), trimmed.
std::string PlayerCtl(std::vector<std::string> args);
// True once playerctl's answer to `query` is `value`.
bool PlayerCtlBecomes(const std::vector<std::string>& query, const std::string& value);

// Trims white space (a trailing newline) off a program's output.
std::string Trim(const std::string& text);

}  // namespace lumo::test
