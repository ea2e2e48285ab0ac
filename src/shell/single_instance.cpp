/*
 * Passes the file paths of a later start to the player already running, over a local stream
 * socket, with the session bus as a second way in. The sending side connects, writes its whole
 * request and waits, within deadlines, for the answer. On the listening side socket notifiers
 * drive the work from the event loop: each connection gathers bytes in its own buffer until the
 * request is complete, and the paths then go to open_. The destructor gives back only what this
 * object managed to take.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/session_bus.h"


namespace lumo {

namespace {

const QString kServiceName = QStringLiteral("org.lumo.Lumo");
const QString kObjectPath = QStringLiteral("/org/lumo/Lumo");
constexpr int kAnswerMs = 5000;

// Over the socket: the paths as their bytes, one a line, then an empty
// line; the running player answers "ok\n".
QByteArray Encode(const std::vector<std::string>& files) {
  // "/a" and "/b" become "/a\n/b\n\n"; no files at all become a single "\n", which OnRequest also
  // takes as complete.
  QByteArray bytes;
  for (const std::string& f : files) bytes += QByteArray::fromStdString(f) + '\n';
  return bytes + '\n';
}

// A local stream socket's address; false when the path does not fit.
bool SocketAddress(const QString& path, sockaddr_un* address) {
  const QByteArray bytes = QFile::encodeName(path);
  *address = {};
  address->sun_family = AF_UNIX;
  // A path that just fills sun_path is refused too: one byte must stay zero from the clearing
  // above, because Listen reads sun_path back as a C string.
  if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof address->sun_path)
    return false;
  std::memcpy(address->sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Worked out again on each turn, so a signal that interrupts poll does not lengthen the whole
    // wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A hang-up or an error counts as ready: the caller's next socket call then reports what
    // happened.
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

// A connected socket to the player listening at `path`, -1 when none
// answers within `ms`.
int ConnectTo(const QString& path, int ms) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  // A full backlog: the connection completes once the player accepts.
  int error = 0;
  socklen_t length = sizeof error;
  if ((errno == EAGAIN || errno == EINPROGRESS) && WaitFor(fd, POLLOUT, deadline) &&
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
    return fd;
  }
  ::close(fd);
  return -1;
}

bool HandOffOverSocket(const std::vector<std::string>& files) {
  int fd = ConnectTo(InstanceSocketPath(), kAnswerMs);
  if (fd < 0) return false;
  // Connecting had its own kAnswerMs; this deadline is shared by sending and waiting for the
  // answer, so the waits can add up to about 10 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  const QByteArray request = Encode(files);
  bool answered = false;
  for (qsizetype sent = 0; sent < request.size();) {
    // The socket may take only part of the request, so sending goes on from `sent`. MSG_NOSIGNAL
    // makes a vanished peer an error return instead of a SIGPIPE, which would end the process.
    ssize_t n = ::send(fd, request.constData() + sent, static_cast<size_t>(request.size() - sent),
                       MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno != EINTR && (errno != EAGAIN || !WaitFor(fd, POLLOUT, deadline))) {
      ::close(fd);
      return false;
    }
  }
  QByteArray reply;
  while (!reply.contains('\n')) {
    char buffer[64];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reply.append(buffer, n);
    } else if (n == 0 || (errno != EINTR && (errno != EAGAIN || !WaitFor(fd, POLLIN, deadline)))) {
      break;
    }
  }
  // Also reached when the peer closed or time ran out; a missing or different answer then counts
  // as not handed over.
  answered = reply.startsWith("ok\n");
  ::close(fd);
  return answered;
}

// How much a later start may send before its request is refused.
constexpr qsizetype kMostRequestBytes = 1 << 20;

}  // namespace

// Both sides work out the path here, so they must see the same environment to meet. With the
// runtime folder /run/user/1000 and DISPLAY ":0" it is /run/user/1000/lumo-_0. WAYLAND_DISPLAY
// counts only when DISPLAY is unset or empty.
QString InstanceSocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QStringLiteral("/tmp");
  QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
  // Replacing a slash also keeps the name a single file in the folder.
  for (QChar& c : display)
    if (!c.isLetterOrNumber() && c != '.' && c != '-') c = '_';
  return folder + QStringLiteral("/lumo-") + display;
}

InstanceServer::InstanceServer(std::function<void(const std::vector<std::string>&)> open)
    : open_(std::move(open)) {}

InstanceServer::~InstanceServer() {
  if (onBus_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kObjectPath);
    bus.unregisterService(kServiceName);
  }
  // The notifiers are switched off or deleted before the listening descriptor closes, so none
  // watches a closed one.
  connections_.clear();
  listener_.reset();
  // Set only when this object is listening, so another player's socket file is never unlinked
  // here.
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
  }
}

void InstanceServer::Start() { Listen(); }

void InstanceServer::StartOnBus() {
  if (onBus_ || !FindSessionBus()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.registerService(kServiceName)) {
    // The name is given back when the object cannot be registered, so onBus_ means that both are
    // held.
    onBus_ = bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!onBus_) bus.unregisterService(kServiceName);
  }
}

// The members are set only once the socket listens. On every earlier way out listenFd_ stays -1,
// and the destructor leaves the path alone.
void InstanceServer::Listen() {
  sockaddr_un address;
  if (!SocketAddress(InstanceSocketPath(), &address)) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  auto bindTo = [&] {
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  };
  if (!bindTo()) {
    // A socket left by a player that ended without closing it answers
    // nobody: it is replaced. One that answers belongs to a live player.
    int probe = ConnectTo(QFile::decodeName(address.sun_path), 200);
    if (probe >= 0) ::close(probe);
    // ENOENT is no failure: the file went away by itself after the first bind. The second bind is
    // the last try.
    if (probe >= 0 || (::unlink(address.sun_path) != 0 && errno != ENOENT) || !bindTo()) {
      ::close(fd);
      return;
    }
  }
  // Only this user may hand files over.
  if (::chmod(address.sun_path, S_IRWXU) != 0 || ::listen(fd, 16) != 0) {
    ::unlink(address.sun_path);
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  socketPath_ = address.sun_path;
  listener_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(listener_.get(), &QSocketNotifier::activated, this, &InstanceServer::OnConnection);
}

void InstanceServer::Open(const QStringList& files) {
  std::vector<std::string> paths;
  // The bus carries text; encoding it as file names gives open_ the same byte form as the socket
  // does.
  for (const QString& f : files) paths.push_back(QFile::encodeName(f).toStdString());
  if (open_) open_(paths);
}

// One later start's connection: its request is read as it comes, then
// answered and closed.
struct InstanceServer::Connection {
  Connection(int socket, QObject* owner)
      : fd(socket), notifier(new QSocketNotifier(socket, QSocketNotifier::Read, owner)) {}
  // Also from inside the notifier's own signal: it goes once that is over.
  ~Connection() {
    // Deletion waits for the event loop, so the notifier is silenced now, before its descriptor
    // closes and the number can be used again.
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(fd);
  }
  // A copy would close the same descriptor twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int fd;
  QSocketNotifier* notifier;
  QByteArray request;
};

void InstanceServer::OnConnection() {
  // One signal may stand for several waiting starts, so all are accepted until accept4 fails; the
  // non-blocking listener is what ends the loop.
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    auto connection = std::make_unique<Connection>(fd, this);
    // The lambda keeps the number, not the Connection, and OnRequest looks it up, so a connection
    // already erased is simply not found.
    connect(connection->notifier, &QSocketNotifier::activated, this, [this, fd] { OnRequest(fd); });
    connections_[fd] = std::move(connection);
  }
}

void InstanceServer::OnRequest(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Connection& c = *found->second;
  bool ended = false;  // the other end went, or sent more than a request holds
  for (;;) {
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0 || c.request.size() + n > kMostRequestBytes) {
      ended = true;
      break;
    }
    c.request.append(buffer, n);
  }
  const QByteArray all = c.request;
  // "/a\n" waits for more, "/a\n\n" is complete. A complete request is taken even if the sender
  // has already hung up.
  if (!all.endsWith("\n\n") && all != "\n") {  // not all there yet
    if (ended) connections_.erase(found);
    return;
  }
  std::vector<std::string> files;
  for (const QByteArray& line : all.split('\n'))
    if (!line.isEmpty()) files.push_back(line.toStdString());
  // Answered and closed before open_ runs, so the later start does not wait for the files to be
  // opened.
  [[maybe_unused]] ssize_t sent = ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
  connections_.erase(found);
  if (open_) open_(files);
}

bool HandOffToRunningPlayer(const std::vector<std::string>& files) {
  std::vector<std::string> absolute;
  // The running player may have another current folder, so relative paths are resolved here.
  for (const std::string& f : files) absolute.push_back(AbsolutePathBytes(f));
  return HandOffOverSocket(absolute);
}

// Only puts the folder in front: "../b.mp3" in /music/a gives "/music/a/../b.mp3". An empty path,
// or any path when the folder cannot be read, comes back unchanged.
std::string AbsolutePathBytes(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  std::string absolute = folder;
  // The root folder already ends in a slash.
  if (absolute.back() != '/') absolute += '/';
  return absolute + path;
}

}  // namespace lumo
