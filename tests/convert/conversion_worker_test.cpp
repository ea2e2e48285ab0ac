// The worker thread and lumo-tool convert: jobs in order, the hooks around
// each job, and ending with a job in progress.
#include "convert/conversion_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert_support.h"
#include "engine/song_file.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

// Runs the worker thread inside the test process, and lumo-tool as a program of its own. For the
// worker, files are queued first, then StartConversionWorker is given hooks that note what happens
// under a mutex, while the test polls with Eventually until enough has been seen. The tool tests
// judge by printed lines, exit status and the files left in the folder.
class WorkerTest : public test::NoChildrenLeft {
 protected:
  void TearDown() override {
    // The worker has to stop before the base class looks for remaining children, and before the
    // folder it works in is deleted.
    StopConversionWorker();
    NoChildrenLeft::TearDown();
  }
  std::string Queue(const std::string& medium, const std::string& name) {
    std::filesystem::copy_file(test::TestData(medium), dir / name);
    std::string path = dir / name;
    EXPECT_EQ(QueueConversion(&path, {}), 1);
    // This is the target, not the source: QueueConversion has replaced the path, so "a.mp3" comes
    // back as "a.m4a".
    return path;
  }
  TempDir dir;
};

TEST_F(WorkerTest, JobsRunInOrderWithTheHooksAroundEach) {
  std::string first = Queue("conv-stereo.mp3", "a.mp3");
  std::string second = Queue("conv-mono.wav", "b.wav");
  std::mutex lock;
  std::vector<std::string> events;
  auto record = [&](const std::string& event) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(event);
  };
  ConversionHooks hooks;
  // Reading the target inside the hook tells the two calls of a job apart: its name when the job
  // begins, empty once it is over.
  hooks.listChanged = [&] { record("list " + ConversionTarget()); };
  hooks.releaseTarget = [&](const std::string& target) {
    // Playback stops before anything is written to the target.
    record("release " + target + (test::FileExists(target) ? " exists" : " absent"));
  };
  hooks.finished = [&](const ConversionJob& job, int result, const std::string& error) {
    record("finished " + job.targetPath + " " + std::to_string(result) + error);
  };
  ASSERT_TRUE(StartConversionWorker(hooks));
  // A second start is refused while the worker runs.
  EXPECT_FALSE(StartConversionWorker());
  ASSERT_TRUE(test::Eventually([&] {
    std::lock_guard<std::mutex> hold(lock);
    // Four events for each of the two jobs: list, release, list, finished.
    return events.size() == 8;
  }));
  EXPECT_EQ(events, (std::vector<std::string>{"list " + first, "release " + first + " absent",
                                              "list ", "finished " + first + " 1", "list " + second,
                                              "release " + second + " absent", "list ",
                                              "finished " + second + " 1"}));
  StreamFormat f;
  EXPECT_EQ(ProbeSong(first, &f), 0);
  EXPECT_EQ(ProbeSong(second, &f), 0);
  EXPECT_EQ(ConversionTarget(), "");
}

// A long source (ten minutes of a tone) made at test time; its format
// follows the name's extension.
std::string LongSource(const TempDir& dir, const std::string& name) {
  std::string path = dir / name;
  auto made = test::Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100:duration=600", "-ac", "2", path});
  // Does not stop the test; a failed ffmpeg run shows up here with its error text, before the
  // conversion is blamed.
  EXPECT_EQ(made.status, 0) << made.err;
  return path;
}

TEST_F(WorkerTest, StoppingEndsTheRunningJobAndDropsTheQueuedOnes) {
  // Stopped while the decoder runs, and while the encoder runs (a WAV file
  // the encoder takes as it is has no decode step).
  struct Case {
    const char* name;
    float progressAbove;  // the step is under way once the progress passes this
  } cases[] = {{"long.flac", 0.0f}, {"long.wav", 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the long source apart from the second job's file in `dir`, so the listing below shows
    // only what the stopped job left.
    TempDir work;
    std::string source = LongSource(work, c.name);
    auto sourceSize = std::filesystem::file_size(source);
    std::string running = source;
    ASSERT_EQ(QueueConversion(&running, {}), 1);
    // The case name is part of the file name because `dir` serves both rounds and copy_file fails
    // on an existing file.
    std::string dropped = Queue("conv-stereo.mp3", std::string("next-") + c.name + ".mp3");
    std::mutex lock;
    std::vector<std::string> results;
    std::atomic<float> progress{0.0f};
    ConversionHooks hooks;
    hooks.progress = &progress;
    hooks.finished = [&](const ConversionJob& job, int result, const std::string& error) {
      std::lock_guard<std::mutex> hold(lock);
      results.push_back(job.targetPath + " " + std::to_string(result) + " " + error);
    };
    ASSERT_TRUE(StartConversionWorker(hooks));
    // All three are needed: the right job is current, its step has passed the threshold, and a
    // program is running that the stop has to end.
    ASSERT_TRUE(test::Eventually([&] {
      return ConversionTarget() == running && progress.load() > c.progressAbove &&
             !test::ChildPids().empty();
    }));
    // The results are read below without the lock, so no hook may run after this returns. Only the
    // running job reports an end; the queued one is dropped without a finished call.
    StopConversionWorker();
    // The job ended unfinished: nothing but the untouched source is left,
    // and no program of it runs on.
    EXPECT_EQ(results, std::vector<std::string>{running + " 0 cancelled"});
    EXPECT_EQ(test::FolderNames(work.path()), std::vector<std::string>{c.name});
    EXPECT_EQ(std::filesystem::file_size(source), sourceSize);
    EXPECT_EQ(test::ChildPids(), std::vector<int>{});
    EXPECT_FALSE(test::FileExists(dropped));
    EXPECT_TRUE(QueuedConversions().empty());
    EXPECT_EQ(ConversionTarget(), "");
  }
  // A stopped worker starts again.
  EXPECT_TRUE(StartConversionWorker());
}

class ToolTest : public test::NoChildrenLeft {
 protected:
  TempDir dir;
};

TEST_F(ToolTest, ConvertShowsProgressAndTheResult) {
  std::filesystem::copy_file(test::TestData("conv-stereo.mp3"), dir / "a b.mp3");
  // The second source does not exist, but its extension alone rules it out. Being skipped does not
  // spoil the exit status, which stays 0.
  auto result = test::Run(
      {test::ToolPath(), "convert", dir / "a b.mp3", dir / "c.M4A", "--bitrate", "24000"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string target = dir / "a b.m4a";
  EXPECT_NE(result.out.find("queued: " + dir / "a b.mp3" + " -> " + target + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("not converted: " + dir / "c.M4A"), std::string::npos);
  EXPECT_NE(result.out.find("progress: " + target + " "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("converted: " + dir / "a b.mp3" + " -> " + target + "\n"),
            std::string::npos);
  StreamFormat f;
  ASSERT_EQ(ProbeSong(target, &f), 0);
  // Ten percent either way: 21600 to 26400.
  EXPECT_NEAR(f.averageBitrate, 24000, 2400);
}

TEST_F(ToolTest, ConvertRefusals) {
  // Bad arguments give status 2: a number that is not an accepted bitrate, a number with trailing
  // characters, an unknown option or no file. A conversion that was tried and failed gives 3.
  test::WriteFile(dir / "bad.mp3", "not audio");
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"convert"}, 2},
      {{"convert", dir / "a.mp3", "--bitrate", "44100"}, 2},
      {{"convert", dir / "a.mp3", "--bitrate", "48000x"}, 2},
      {{"convert", dir / "a.mp3", "--loud"}, 2},
      {{"convert", dir / "bad.mp3"}, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{test::ToolPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(test::Run(argv).status, c.status) << c.args.back();
  }
  EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"bad.mp3"});
}

}  // namespace
}  // namespace lumo
