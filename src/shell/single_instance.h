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
#include <memory>

class QLocalServer;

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
  void OnConnection();

  std::function<void(const QStringList&)> open_;
  std::unique_ptr<QLocalServer> server_;
  bool onBus_ = false;
};

// A later start's side: hands `files` (made absolute) to a running player.
// True when one took them.
bool HandOffToRunningPlayer(const QStringList& files);

// The socket's path: the runtime folder, "lumo-" and the display's name.
QString InstanceSocketPath();

}  // namespace lumo
