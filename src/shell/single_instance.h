#pragma once
// One player per desktop: the running player takes the files of a later
// start, which then ends. A later start asks the local socket in the
// user's runtime folder, one per display (so a player on another display
// of the same user, which may share the session bus, is not the one asked,
// and a start never waits for the bus before its window). Scripts may also
// hand files over on the session bus: name org.lumo.Lumo, object
// /org/lumo/Lumo, method Open with a list of paths.
//
// User-interface thread only.
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace lumo {

// The running player's side.
class InstanceServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.lumo.Lumo")
 public:
  // `open` gets the paths a later start hands over (possibly none), as
  // their bytes.
  explicit InstanceServer(std::function<void(const std::vector<std::string>&)> open);
  ~InstanceServer() override;

  // Takes the socket (at once: a later start a moment after this one must
  // find it).
  void Start();
  // Takes the bus name, when there is a session bus (behind the window).
  void StartOnBus();

 public Q_SLOTS:
  Q_SCRIPTABLE void Open(const QStringList& files);

 private:
  struct Connection;
  // The socket, listening; nothing when another player has it.
  void Listen();
  void OnConnection();
  void OnRequest(int fd);

  std::function<void(const std::vector<std::string>&)> open_;
  int listenFd_ = -1;
  std::string socketPath_;
  std::unique_ptr<QSocketNotifier> listener_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  bool onBus_ = false;
};

// A later start's side: hands `files` (made absolute, their bytes as
// given) to the player running on this display. True when it took them.
bool HandOffToRunningPlayer(const std::vector<std::string>& files);
// `path` after the current folder when it is relative; its bytes kept.
std::string AbsolutePathBytes(const std::string& path);

// The socket's path: the runtime folder, "lumo-" and the display's name.
QString InstanceSocketPath();

}  // namespace lumo
