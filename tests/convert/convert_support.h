#pragma once
// Helpers of the conversion tests: the processes this test process has
// started, and a fixture that fails a test which leaves any behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lumo::test {

// The process ids whose parent is this process (running or zombie).
std::vector<int> ChildPids();
// True while a process with this id exists and is not a zombie.
bool ProcessAlive(int pid);

// Fails the test when a child process of this process remains after it.
class NoChildrenLeft : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(ChildPids(), std::vector<int>{}); }
};

// A tone of `seconds` made at test time at `path`, stereo at 44.1 kHz in
// the format the name's extension gives, with the given ffmpeg metadata
// options ("-metadata", "title=...").
void MakeTone(const std::string& path, int seconds, const std::vector<std::string>& metadata = {});

// Waits until `ready()` holds, checking every 2 ms; false after `limit`.
template <typename F>
bool Eventually(F ready, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace lumo::test
