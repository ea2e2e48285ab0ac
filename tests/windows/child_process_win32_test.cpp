// ChildProcess on Windows against the stand-in program: arguments that
// reach the program as they were given, output and exit codes, programs
// that do not end and what they leave behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace lumo {
namespace {

class Recorder final : public ChildProcess {
 public:
  ~Recorder() override { Close(); }
  std::string Out() {
    std::lock_guard<std::mutex> hold(lock_);
    return out_;
  }
  std::string Err() {
    std::lock_guard<std::mutex> hold(lock_);
    return err_;
  }

 protected:
  void OnStdout(std::string_view chunk) override { Append(chunk, &out_); }
  void OnStderr(std::string_view chunk) override { Append(chunk, &err_); }

 private:
  void Append(std::string_view chunk, std::string* to) {
    std::lock_guard<std::mutex> hold(lock_);
    to->append(chunk);
  }
  std::mutex lock_;
  std::string out_, err_;
};

const std::string kStandIn = LUMO_STAND_IN;

TEST(Win32ChildProcess, ArgumentsArriveAsGiven) {
  const std::vector<std::string> args = {
      "plain",
      "two words",
      "",
      "quote\"inside",
      "trailing\\",
      "back\\\"slash",
      "歌曲 文件.m4a",
      "a&b|c%PATH%",
      "-leading",
      "\\\\server\\share\\",
  };
  std::vector<std::string> argv = {kStandIn, "args"};
  argv.insert(argv.end(), args.begin(), args.end());
  Recorder child;
  ASSERT_TRUE(child.Start(argv));
  ASSERT_TRUE(child.WaitForExit(10000));
  child.Close();
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";
  EXPECT_EQ(child.Out(), expected);
  EXPECT_EQ(child.ExitStatus(), 0);
}

TEST(Win32ChildProcess, OutputAndExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {.name = "progress",
       .args = {"progress"},
       .status = 0,
       .out = "done\n",
       .err = "\r[10%]\r[50%]\r[100%]\n"},
      {.name = "exit-7", .args = {"exit", "7"}, .status = 7, .out = "", .err = ""},
      {.name = "exit-0", .args = {"exit", "0"}, .status = 0, .out = "", .err = ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kStandIn};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Recorder child;
    ASSERT_TRUE(child.Start(argv)) << c.name;
    ASSERT_TRUE(child.WaitForExit(10000)) << c.name;
    child.Close();
    EXPECT_EQ(child.ExitStatus(), c.status) << c.name;
    EXPECT_EQ(child.Out(), c.out) << c.name;
    EXPECT_EQ(child.Err(), c.err) << c.name;
  }
}

TEST(Win32ChildProcess, MissingProgramIsReported) {
  Recorder child;
  EXPECT_FALSE(child.Start({"C:/no/such/ffmpeg.exe", "-i", "a b.wav"}));
  // The failure text comes through the same output path as a program's own. Only the argument with
  // a blank is quoted in it.
  EXPECT_EQ(child.Out(), "Unable to start C:/no/such/ffmpeg.exe -i \"a b.wav\"\n");
  EXPECT_FALSE(child.IsRunning());
}

TEST(Win32ChildProcess, CloseEndsAProgramThatNeverEnds) {
  Recorder child;
  ASSERT_TRUE(child.Start({kStandIn, "hang"}));
  // A wait that runs out returns false and leaves the program running; ending it is left to Close.
  EXPECT_FALSE(child.WaitForExit(100));
  EXPECT_TRUE(child.IsRunning());
  child.Close();
  EXPECT_FALSE(child.IsRunning());
  // A program ended by Close has no exit code of its own, so the status is -1.
  EXPECT_EQ(child.ExitStatus(), -1);
}

TEST(Win32ChildProcess, CloseEndsWhatTheProgramLeftHoldingItsPipes) {
  Recorder child;
  ASSERT_TRUE(child.Start({kStandIn, "spawn-hang"}));
  ASSERT_TRUE(child.WaitForExit(10000));
  EXPECT_EQ(child.ExitStatus(), 0);
  auto start = std::chrono::steady_clock::now();
  child.Close();
  // The program has exited, but its own child still holds the pipes; a Close that waited for them
  // to end would hang here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  DWORD pid = std::stoul(child.Out());
  HANDLE left = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // A null handle means the process could not be opened, as when it is already gone; otherwise it
  // gets five seconds to end.
  if (left != nullptr) {
    EXPECT_EQ(WaitForSingleObject(left, 5000), WAIT_OBJECT_0) << "the grandchild still runs";
    CloseHandle(left);
  }
}

}  // namespace
}  // namespace lumo
