// ChildProcess against real programs: start failures, chunked output,
// ending programs that do not want to end, and nothing left behind.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert_support.h"

namespace lumo {
namespace {

using test::NoChildrenLeft;

// Starts real programs through ChildProcess and checks what its callbacks delivered. Recorder
// supplies the callbacks: they collect output under one lock, and the tests read copies taken
// under the same lock, so they may look while a program is still running. The usual path is Start,
// WaitForExit, Close and then the checks. WaitForExit tells only that the program ended; output
// may still be on its way, so the tests that compare it whole call Close first or poll for it.
class Recorder final : public ChildProcess {
 public:
  // Close has to run here, not only in the base class: once this destructor is done, the overrides
  // and the members they write to are gone. It also ends the program when a failed ASSERT leaves a
  // test early.
  ~Recorder() override { Close(); }

  std::string Out() {
    std::lock_guard<std::mutex> hold(lock_);
    return out_;
  }
  std::string Err() {
    std::lock_guard<std::mutex> hold(lock_);
    return err_;
  }
  std::vector<size_t> ErrChunks() {
    std::lock_guard<std::mutex> hold(lock_);
    return errChunks_;
  }
  bool AllTerminated() {
    std::lock_guard<std::mutex> hold(lock_);
    return allTerminated_;
  }
  // Not under the lock: the tests read it as soon as Start has returned, so OnStarted must have
  // run by then.
  std::string started;
  std::atomic<int> terminated{0};

 protected:
  void OnStarted(std::string_view commandLine) override { started = commandLine; }
  void OnStdout(std::string_view chunk) override { Record(chunk, &out_, nullptr); }
  void OnStderr(std::string_view chunk) override { Record(chunk, &err_, &errChunks_); }
  void OnTerminated() override { ++terminated; }

 private:
  void Record(std::string_view chunk, std::string* text, std::vector<size_t>* sizes) {
    std::lock_guard<std::mutex> hold(lock_);
    // Reads the byte just behind the view, which a plain string_view does not promise to exist. It
    // relies on ChildProcess ending each chunk with a NUL in its buffer. One chunk without it
    // turns the flag false for good.
    if (chunk.data()[chunk.size()] != '\0') allTerminated_ = false;
    text->append(chunk);
    if (sizes) sizes->push_back(chunk.size());
  }
  std::mutex lock_;
  std::string out_, err_;
  std::vector<size_t> errChunks_;
  // Stays true when no chunk arrives at all, so a test has to check the amount of output as well.
  bool allTerminated_ = true;
};

class ChildProcessTest : public NoChildrenLeft {};

TEST_F(ChildProcessTest, MissingProgramReportsUnableToStart) {
  Recorder child;
  EXPECT_FALSE(child.Start({"/nonexistent/ffmpeg", "-i", "my song.mp3"}));
  // The failure text comes through OnStdout, not OnStderr. Only the argument with a space is
  // quoted.
  EXPECT_EQ(child.Out(), "Unable to start /nonexistent/ffmpeg -i \"my song.mp3\"\n");
  EXPECT_FALSE(child.IsRunning());
  EXPECT_EQ(child.ExitStatus(), -1);
  EXPECT_EQ(child.started, "");
  child.Close();
  EXPECT_EQ(child.terminated.load(), 0);  // no thread was started
}

TEST_F(ChildProcessTest, DeliversAllOutputAndTheExitStatus) {
  Recorder child;
  // "tail" has no newline, so an unfinished last line must be delivered too. Status 7 differs from
  // both success (0) and the -1 of a program without an exit status.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo out; echo err >&2; printf tail; exit 7"}));
  EXPECT_EQ(child.started, "/bin/sh -c \"echo out; echo err >&2; printf tail; exit 7\"");
  EXPECT_TRUE(child.WaitForExit(60000));
  EXPECT_FALSE(child.IsRunning());
  child.Close();
  EXPECT_EQ(child.Out(), "out\ntail");
  EXPECT_EQ(child.Err(), "err\n");
  EXPECT_EQ(child.ExitStatus(), 7);
  EXPECT_EQ(child.terminated.load(), 1);
}

TEST_F(ChildProcessTest, LargeWriteArrivesInNulTerminatedChunksOfAtMost4096) {
  Recorder child;
  // One write(2) of 10000 bytes; the pipe holds 64 KiB, so it goes at once.
  ASSERT_TRUE(
      child.Start({"/usr/bin/python3", "-c", "import os; os.write(2, b'x' * 9999 + b'y')"}));
  child.WaitForExit(60000);
  child.Close();
  std::string err = child.Err();
  EXPECT_EQ(err.size(), 10000u);
  // The only 'y' is the last byte sent, at index 9999, so finding it there shows that the chunks
  // were joined in order with nothing lost.
  EXPECT_EQ(err.find_first_not_of('x'), 9999u);
  std::vector<size_t> chunks = child.ErrChunks();
  // 10000 bytes in pieces of at most 4096 need three chunks at least (4096 + 4096 + 1808); short
  // reads may make more.
  EXPECT_GE(chunks.size(), 3u);
  for (size_t size : chunks) EXPECT_LE(size, ChildProcess::kChunkBytes);
  EXPECT_TRUE(child.AllTerminated());
}

TEST_F(ChildProcessTest, CloseEndsAProgramThatIgnoresSigterm) {
  Recorder child;
  // An ignored signal stays ignored across exec, so sleep ignores SIGTERM.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "trap '' TERM; echo ready; exec sleep 60"}));
  // Waits until the trap is surely set. A SIGTERM sent earlier would end the shell at once, and
  // the lower time bound below would fail.
  ASSERT_TRUE(test::Eventually([&] { return child.Out() == "ready\n"; }));
  EXPECT_TRUE(child.IsRunning());
  auto start = std::chrono::steady_clock::now();
  child.Close();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(child.IsRunning());
  EXPECT_EQ(child.ExitStatus(), -1);                           // killed
  EXPECT_GE(seconds, ChildProcess::kGraceMs / 1000.0 - 0.05);  // the grace was given
  EXPECT_LT(seconds, 60.0);                                    // only catches a hang
}

TEST_F(ChildProcessTest, CloseEndsAPoliteProgramAtOnce) {
  Recorder child;
  ASSERT_TRUE(child.Start({"/bin/sleep", "60"}));
  auto start = std::chrono::steady_clock::now();
  child.Close();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(child.IsRunning());
  // It ended on the polite signal: no waiting out the grace before a kill.
  EXPECT_LT(seconds, ChildProcess::kGraceMs / 1000.0);
}

TEST_F(ChildProcessTest, CloseEndsWhatTheProgramLeftRunning) {
  Recorder child;
  // The shell ends at once; the sleep it started keeps the output pipe.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "sleep 60 & echo $!"}));
  // Returns although the sleep still holds the pipe open: the wait is for the program, not for the
  // end of its output.
  ASSERT_TRUE(child.WaitForExit(60000));
  ASSERT_TRUE(test::Eventually([&] { return !child.Out().empty(); }));
  int orphan = std::stoi(child.Out());
  EXPECT_TRUE(test::ProcessAlive(orphan));
  child.Close();
  EXPECT_TRUE(test::Eventually([&] { return !test::ProcessAlive(orphan); }));
}

TEST_F(ChildProcessTest, CloseTwiceAndCloseUnstartedAreHarmless) {
  Recorder never;
  never.Close();
  never.Close();
  Recorder child;
  ASSERT_TRUE(child.Start({"/bin/true"}));
  child.WaitForExit();
  child.Close();
  child.Close();
  EXPECT_EQ(child.ExitStatus(), 0);
  // The second Close must not report the end again.
  EXPECT_EQ(child.terminated.load(), 1);
  // A closed object starts again.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "exit 3"}));
  child.WaitForExit();
  child.Close();
  EXPECT_EQ(child.ExitStatus(), 3);
}

TEST_F(ChildProcessTest, StandardInputReadsAsEnded) {
  Recorder child;
  ASSERT_TRUE(child.Start({"/bin/cat"}));
  EXPECT_TRUE(child.WaitForExit(60000));  // cat would wait forever for input
  child.Close();
  // Status 0 means cat ended by itself at end of input; a killed program would give -1.
  EXPECT_EQ(child.ExitStatus(), 0);
}

TEST_F(ChildProcessTest, AKeptInputCarriesWhatIsWrittenUntilItIsClosed) {
  // More than a pipe holds, so that the writes wait for the reader.
  const std::string data(1 << 20, 'x');
  Recorder child;
  child.KeepInputOpen();
  ASSERT_TRUE(child.Start({"/usr/bin/wc", "-c"}));
  EXPECT_TRUE(child.WriteInput(data));
  EXPECT_FALSE(child.WaitForExit(0));  // the input is still open
  child.CloseInput();
  EXPECT_FALSE(child.WriteInput("late"));
  ASSERT_TRUE(child.WaitForExit(60000));
  child.Close();
  EXPECT_EQ(child.Out(), std::to_string(data.size()) + "\n");
  // A program that is gone refuses the writes; this process lives on.
  Recorder gone;
  gone.KeepInputOpen();
  ASSERT_TRUE(gone.Start({"/bin/true"}));
  ASSERT_TRUE(gone.WaitForExit(60000));
  EXPECT_FALSE(gone.WriteInput(data));
  gone.Close();
}

TEST_F(ChildProcessTest, FileNamesAreNeverReadByAShell) {
  Recorder child;
  ASSERT_TRUE(child.Start({"/bin/echo", "a; echo injected", "$(echo no)", "`id`"}));
  child.WaitForExit();
  child.Close();
  // echo joins its arguments with single spaces, so this exact line shows each one arrived
  // unchanged. A shell would have split at the semicolon and replaced the substitutions.
  EXPECT_EQ(child.Out(), "a; echo injected $(echo no) `id`\n");
}

TEST(ChildPids, SeesAChildUntilItIsReaped) {
  // The check the other tests rely on can fail: a started, unreaped
  // program is seen.
  Recorder child;
  ASSERT_TRUE(child.Start({"/bin/sleep", "60"}));
  std::vector<int> children = test::ChildPids();
  // Exactly one, so this holds only while the test process has no other child.
  EXPECT_EQ(children.size(), 1u);
  child.Close();
  EXPECT_EQ(test::ChildPids(), std::vector<int>{});
}

}  // namespace
}  // namespace lumo
