#include "shell/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lumo {

namespace {

const QString kServiceName = QStringLiteral("org.lumo.Lumo");
const QString kObjectPath = QStringLiteral("/org/lumo/Lumo");
constexpr int kAnswerMs = 5000;

// Over the socket: the paths in UTF-8, one a line, then an empty line;
// the running player answers "ok\n".
QByteArray Encode(const QStringList& files) {
  QByteArray bytes;
  for (const QString& f : files) bytes += f.toUtf8() + '\n';
  return bytes + '\n';
}

bool HandOffOverBus(const QStringList& files) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  if (!bus.interface()->isServiceRegistered(kServiceName).value()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceName,
                                                     QStringLiteral("Open"));
  call << files;
  return bus.call(call, QDBus::Block, kAnswerMs).type() == QDBusMessage::ReplyMessage;
}

bool HandOffOverSocket(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(InstanceSocketPath());
  if (!socket.waitForConnected(kAnswerMs)) return false;
  socket.write(Encode(files));
  if (!socket.waitForBytesWritten(kAnswerMs)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMs)) return false;
  }
  return socket.readLine() == "ok\n";
}

}  // namespace

QString InstanceSocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QStringLiteral("/tmp");
  QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
  for (QChar& c : display)
    if (!c.isLetterOrNumber() && c != '.' && c != '-') c = '_';
  return folder + QStringLiteral("/lumo-") + display;
}

InstanceServer::InstanceServer(std::function<void(const QStringList&)> open)
    : open_(std::move(open)) {}

InstanceServer::~InstanceServer() {
  if (onBus_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kObjectPath);
    bus.unregisterService(kServiceName);
  }
  if (server_) server_->close();
}

void InstanceServer::Start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.registerService(kServiceName)) {
    onBus_ = bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!onBus_) bus.unregisterService(kServiceName);
  }
  const QString path = InstanceSocketPath();
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    // A socket left by a player that ended without closing it answers
    // nobody: it is replaced. One that answers belongs to a live player.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) return;
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::OnConnection);
}

void InstanceServer::Open(const QStringList& files) {
  if (open_) open_(files);
}

void InstanceServer::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QByteArray all = socket->peek(socket->bytesAvailable());
      if (!all.endsWith("\n\n") && all != "\n") return;  // not all there yet
      socket->readAll();
      QStringList files;
      for (const QByteArray& line : all.split('\n'))
        if (!line.isEmpty()) files << QString::fromUtf8(line);
      socket->write("ok\n");
      socket->flush();
      Open(files);
    });
  }
}

bool HandOffToRunningPlayer(const QStringList& files) {
  QStringList absolute;
  for (const QString& f : files) absolute << QFileInfo(f).absoluteFilePath();
  return HandOffOverBus(absolute) || HandOffOverSocket(absolute);
}

}  // namespace lumo
