// The single-instance socket (the hand-off of a later start without a
// session bus): a socket left behind is replaced, a live player's is not
// taken over, and a request that never ends does not stay.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "shell/single_instance.h"

namespace lumo {
namespace {

using Paths = std::vector<std::string>;

class InstanceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No bus: the socket alone carries the files (set before this process
    // first asks for the bus).
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  }
  // A socket bound at `path` and closed without removing it, as a player
  // killed while running leaves it.
  static void LeaveStaleSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  // A later start's hand-off, on a thread of its own while this one serves.
  static bool HandOff(const Paths& files) {
    auto later = std::async(std::launch::async, [files] { return HandOffToRunningPlayer(files); });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      QTest::qWait(5);
    }
    return later.get();
  }
};

TEST_F(InstanceServerTest, ASocketLeftBehindIsReplaced) {
  QFile::remove(InstanceSocketPath());
  LeaveStaleSocket(InstanceSocketPath());
  Paths received;
  InstanceServer server([&](const Paths& files) { received = files; });
  server.Start();
  EXPECT_TRUE(HandOff({"/music/a.m4a", "/music/b.m4a"}));
  EXPECT_EQ(received, Paths({"/music/a.m4a", "/music/b.m4a"}));
}

TEST_F(InstanceServerTest, ALivePlayersSocketIsNotTakenOver) {
  Paths first, second;
  InstanceServer running([&](const Paths& files) { first = files; });
  running.Start();
  {
    InstanceServer later([&](const Paths& files) { second = files; });
    later.Start();
  }  // and gone again, leaving the socket to the running one
  EXPECT_TRUE(HandOff({"/music/c.m4a"}));
  EXPECT_EQ(first, Paths({"/music/c.m4a"}));
  EXPECT_TRUE(second.empty());
}

TEST_F(InstanceServerTest, ARequestThatNeverEndsIsDropped) {
  Paths received;
  InstanceServer server([&](const Paths& files) { received = files; });
  server.Start();
  auto flood = std::async(std::launch::async, [] {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(InstanceSocketPath());
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    const std::string line(4096, 'x');
    // Sends until the player closes the connection.
    bool closed = false;
    for (int i = 0; i < 4096 && !closed; ++i)
      closed = send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0;
    close(fd);
    return closed;
  });
  while (flood.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QTest::qWait(5);
  }
  EXPECT_TRUE(flood.get());
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(HandOff({"/music/d.m4a"}));
  EXPECT_EQ(received, Paths({"/music/d.m4a"}));
}

}  // namespace
}  // namespace lumo
