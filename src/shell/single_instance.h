#pragma once
// One player per desktop: the running player takes the files of a later
// start, which then ends. The running player answers on the session bus
// (name org.lumo.Lumo, object /org/lumo/Lumo, method Open with a list of
// paths) and, for a start that has no bus, on a local socket in the user's
// runtime folder, one per display.
//
// User-interface thread only.
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace lumo {

// The running player's side.
class InstanceServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.lumo.Lumo")
 public:
  // `open` gets the paths a later start hands over (possibly none).
  explicit InstanceServer(std::function<void(const QStringList&)> open);
  ~InstanceServer() override;

  // Takes the bus name (when there is a session bus) and the socket.
  void Start();

 public Q_SLOTS:
  Q_SCRIPTABLE void Open(const QStringList& files);

 private:
  struct Connection;
  // The socket, listening; nothing when another player has it.
  void Listen();
  void OnConnection();
  void OnRequest(int fd);

  std::function<void(const QStringList&)> open_;
  int listenFd_ = -1;
  std::string socketPath_;
  std::unique_ptr<QSocketNotifier> listener_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  bool onBus_ = false;
};

// A later start's side: hands `files` (made absolute) to a running player,
// over the runtime folder's socket of this display, else over the session
// bus when there is one. True when one took them.
bool HandOffToRunningPlayer(const QStringList& files);

// The socket's path: the runtime folder, "lumo-" and the display's name.
QString InstanceSocketPath();

}  // namespace lumo
