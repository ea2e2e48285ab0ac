// The worker thread and lumo-tool convert: jobs in order, the hooks around
// each job, and ending with a job in progress.
#include "convert/conversion_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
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

// The finished hook's reports, "TARGET RESULT ERROR", as they came.
class ResultLog {
 public:
  // The returned function keeps a pointer to this log, so the log has to outlive each call of the
  // hook. An empty error still leaves the blank before it: a success reads "a.m4a 1 " with a
  // trailing blank, and the comparisons below count on that.
  std::function<void(const ConversionJob&, int, const std::string&)> Hook() {
    return [this](const ConversionJob& job, int result, const std::string& error) {
      std::lock_guard<std::mutex> hold(lock_);
      lines_.push_back(job.targetPath + " " + std::to_string(result) + " " + error);
    };
  }
  // Returns a copy made under the lock, so a test can read it while jobs are still reporting.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Stops the worker before the base class looks for leftover child processes; in the other order
// the programs of a job still running would fail the test.
class WorkerTest : public test::NoChildrenLeft {
 protected:
  void TearDown() override {
    StopConversionWorker();
    NoChildrenLeft::TearDown();
  }
  // Copies a test medium into the folder and queues it. QueueConversion overwrites the path it is
  // given with the target, so the returned string names the M4A file to come, not the copied
  // source.
  std::string Queue(const std::string& medium, const std::string& name) {
    std::filesystem::copy_file(test::TestData(medium), dir / name);
    std::string path = dir / name;
    EXPECT_EQ(QueueConversion(&path, {}), 1);
    return path;
  }
  TempDir dir;
};

TEST_F(WorkerTest, JobsRunInOrderWithTheHooksAroundEach) {
  std::string first = Queue("conv-stereo.mp3", "a.mp3");
  std::string second = Queue("conv-mono.wav", "b.wav");
  // The hooks run on the worker's side while the test thread polls, so both take this lock before
  // they touch the events.
  std::mutex lock;
  std::vector<std::string> events;
  auto record = [&](const std::string& event) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(event);
  };
  ConversionHooks hooks;
  // Asks for the current target at the moment of the call: a name when a job begins, an empty
  // string once it is over.
  hooks.listChanged = [&] { record("list " + ConversionTarget()); };
  hooks.releaseTarget = [&](const std::string& target) {
    // Playback stops before anything is written to the target.
    record("release " + target + (test::FileExists(target) ? " exists" : " absent"));
  };
  hooks.finished = [&](const ConversionJob& job, int result, const std::string& error) {
    // The error follows the digit with no blank between, so a success ends in "1" and any error
    // text would break the exact comparison below.
    record("finished " + job.targetPath + " " + std::to_string(result) + error);
  };
  ASSERT_TRUE(StartConversionWorker(hooks));
  // A second start while the worker runs is refused.
  EXPECT_FALSE(StartConversionWorker());
  // Two jobs with four events each (list, release, list, finished) make eight.
  ASSERT_TRUE(test::Eventually([&] {
    std::lock_guard<std::mutex> hold(lock);
    return events.size() == 8;
  }));
  // The exact sequence shows that the jobs do not overlap, that the target is released while its
  // file is still absent, and that the current target is cleared before the finished hook reports.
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
  // The length keeps the job busy well past the first polls, so that stopping meets it still in
  // progress.
  test::MakeTone(path, 600);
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
    // A folder of its own for the long source, apart from the fixture's, lets the listing after
    // the stop be compared with exactly one name.
    TempDir work;
    std::string source = LongSource(work, c.name);
    auto sourceSize = std::filesystem::file_size(source);
    // QueueConversion turns this copy into the target's path; the source's path is still needed
    // for the checks at the end.
    std::string running = source;
    ASSERT_EQ(QueueConversion(&running, {}), 1);
    // Waits behind the long job. The case's name is part of the file name because both cases copy
    // into the same fixture folder, where a repeated name would make the copy fail.
    std::string dropped = Queue("conv-stereo.mp3", std::string("next-") + c.name + ".mp3");
    ResultLog results;
    ConversionHooks hooks;
    hooks.finished = results.Hook();
    ASSERT_TRUE(StartConversionWorker(hooks));
    // Stopping is only telling once the first job is the one running, its step has passed the
    // threshold and a child process exists. The FLAC source counts from 0, the WAV source from 5.
    ASSERT_TRUE(test::Eventually([&] {
      auto jobs = RunningConversions();
      return jobs.size() == 1 && jobs[0].targetPath == running &&
             jobs[0].percent > c.progressAbove && !test::ChildPids().empty();
    }));
    StopConversionWorker();
    // The job ended unfinished: nothing but the untouched source is left,
    // and no program of it runs on.
    EXPECT_EQ(results.Lines(), std::vector<std::string>{running + " 0 cancelled"});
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

// Lengths, tags and formats of the converted songs.
std::string Probe(const std::string& path, const std::string& entries) {
  // Prints bare values, one to a line without key or section, which is why the expected texts end
  // in a newline. Only the standard output is returned; a failing ffprobe shows up as a mismatch.
  return test::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", entries,
                    "-of", "default=nw=1:nk=1", path})
      .out;
}

// The jobs in progress at their most, seen from the hooks and the polls.
struct Peak {
  // Called from the hooks and from the polling test thread, hence the lock; keeps the largest
  // count seen so far.
  void See(const std::vector<RunningConversion>& jobs) {
    std::lock_guard<std::mutex> hold(lock);
    most = std::max(most, jobs.size());
  }
  std::mutex lock;
  size_t most = 0;
};

TEST_F(WorkerTest, SixFilesWithThreeJobsRunSideBySide) {
  // Each length and title differs from the others, so a song or tag that ended up in another job's
  // file would be noticed. Some titles are not ASCII, to check that they arrive unchanged.
  struct Source {
    const char* name;
    int seconds;
    const char* title;
  } sources[] = {{"a.flac", 150, "甲"},  {"b.mp3", 120, "Bee"},  {"c.flac", 170, "丙"},
                 {"d.flac", 130, "Dee"}, {"e.mp3", 110, "戊 E"}, {"f.flac", 160, "Eff"}};
  std::vector<std::string> targets;
  for (const Source& s : sources) {
    std::string path = dir / s.name;
    test::MakeTone(path, s.seconds, {"-metadata", std::string("title=") + s.title});
    ASSERT_EQ(QueueConversion(&path, {}), kQueued);
    targets.push_back(path);
  }
  Peak peak;
  ResultLog results;
  ConversionHooks hooks;
  hooks.listChanged = [&] { peak.See(RunningConversions()); };
  hooks.finished = results.Hook();
  ASSERT_TRUE(StartConversionWorker(hooks, 3));
  // The first three run at once, oldest first, each with its own percent
  // under way.
  ASSERT_TRUE(test::Eventually([&] {
    auto jobs = RunningConversions();
    peak.See(jobs);
    if (jobs.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
      // The bounds leave out jobs that have not begun or are about to end, so one snapshot has to
      // show all three under way together, in the order they were queued.
      if (jobs[i].targetPath != targets[i] || jobs[i].percent <= 0 || jobs[i].percent >= 99)
        return false;
    }
    return true;
  }));
  // Six encodings can outlast the default limit of 20 seconds, so this wait gets 60.
  ASSERT_TRUE(
      test::Eventually([&] { return results.Lines().size() == 6; }, std::chrono::seconds(60)));
  EXPECT_EQ(peak.most, 3u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(sources[i].name);
    std::vector<std::string> lines = results.Lines();
    // Searched for rather than compared by position, since jobs side by side may finish in any
    // order.
    EXPECT_NE(std::find(lines.begin(), lines.end(), targets[i] + " 1 "), lines.end());
    EXPECT_EQ(Probe(targets[i], "stream=profile"), "HE-AACv2\n");
    EXPECT_EQ(Probe(targets[i], "format_tags=title"), std::string(sources[i].title) + "\n");
    StreamFormat f;
    ASSERT_EQ(ProbeSong(targets[i], &f), 0);
    // For a.flac this is 150 * 44100 = 6615000 frames.
    EXPECT_EQ(f.frames, uint64_t(sources[i].seconds) * 44100);  // the encoder's own count
  }
  // Holds as soon as the sixth report is in, so a job has to leave the running list before its
  // finished hook is called.
  EXPECT_TRUE(RunningConversions().empty());
}

TEST_F(WorkerTest, StoppingEndsEveryRunningJobAndLeavesNoPartialFile) {
  TempDir work;
  std::vector<std::string> sources, targets;
  // One source more than the three jobs allowed, so that d.flac is still queued when the worker
  // stops.
  for (const char* name : {"a.flac", "b.flac", "c.flac", "d.flac"}) {
    std::string path = LongSource(work, name);
    sources.push_back(path);
    ASSERT_EQ(QueueConversion(&path, {}), kQueued);
    targets.push_back(path);
  }
  ResultLog results;
  ConversionHooks hooks;
  hooks.finished = results.Hook();
  ASSERT_TRUE(StartConversionWorker(hooks, 3));
  ASSERT_TRUE(test::Eventually([&] {
    auto jobs = RunningConversions();
    return jobs.size() == 3 &&
           std::all_of(jobs.begin(), jobs.end(), [](auto& j) { return j.percent > 0; });
  }));
  // The decoded songs go from program to program: beside the sources only
  // the three M4A files being written, no decoded copy.
  std::vector<std::string> names = test::FolderNames(work.path());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.ends_with(".m4a"); }),
            3);
  // Four sources and three targets in the making; an eighth name would be a temporary file.
  EXPECT_EQ(names.size(), 7u) << ::testing::PrintToString(names);
  StopConversionWorker();
  std::vector<std::string> lines = results.Lines();
  // The cancelled jobs report in no fixed order. Sorting gives a, b, c, and the absence of d shows
  // that a queued job is dropped silently.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines,
            (std::vector<std::string>{targets[0] + " 0 cancelled", targets[1] + " 0 cancelled",
                                      targets[2] + " 0 cancelled"}));
  EXPECT_EQ(test::FolderNames(work.path()),
            (std::vector<std::string>{"a.flac", "b.flac", "c.flac", "d.flac"}));
  EXPECT_EQ(test::ChildPids(), std::vector<int>{});
  EXPECT_TRUE(RunningConversions().empty());
  EXPECT_TRUE(QueuedConversions().empty());
}

class ToolTest : public test::NoChildrenLeft {
 protected:
  TempDir dir;
};

TEST_F(ToolTest, ConvertShowsProgressAndTheResult) {
  std::filesystem::copy_file(test::TestData("conv-stereo.mp3"), dir / "a b.mp3");
  // The blank in the first name must survive the way to the programs. The second argument is
  // already an M4A name, so it is turned down without making the exit status a failure.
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
  // Allows ten percent either way, 21600 to 26400.
  EXPECT_NEAR(f.averageBitrate, 24000, 2400);
}

TEST_F(ToolTest, ASecondConversionReusesTheFirstUnlessAskedAgain) {
  std::string source = dir / "a.mp3";
  std::filesystem::copy_file(test::TestData("conv-stereo.mp3"), source);
  // The steps build on each other: the first makes a.m4a, the second finds it and reuses it, and
  // the third is told to convert again and takes the next free name instead of replacing it.
  struct Step {
    std::vector<std::string> options;
    std::string line;  // what the tool says of the source
  } steps[] = {
      {{"--jobs", "2"}, "queued: " + source + " -> " + dir / "a.m4a"},
      {{}, "reused: " + source + " -> " + dir / "a.m4a"},
      {{"--again"}, "queued: " + source + " -> " + dir / "a (2).m4a"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> argv{test::ToolPath(), "convert", source};
    argv.insert(argv.end(), step.options.begin(), step.options.end());
    auto result = test::Run(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(step.line + "\n"), std::string::npos) << result.out;
  }
  // The blank sorts before the dot, so "a (2).m4a" comes first.
  EXPECT_EQ(test::FolderNames(dir.path()),
            (std::vector<std::string>{"a (2).m4a", "a.m4a", "a.mp3"}));
}

TEST_F(ToolTest, ConvertRefusals) {
  test::WriteFile(dir / "bad.mp3", "not audio");
  // Status 2 stands for a command line that is refused, 3 for an accepted one whose conversion
  // fails.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"convert"}, 2},
      {{"convert", dir / "a.mp3", "--bitrate", "44100"}, 2},
      {{"convert", dir / "a.mp3", "--bitrate", "48000x"}, 2},
      {{"convert", dir / "a.mp3", "--loud"}, 2},
      {{"convert", dir / "a.mp3", "--jobs", "0"}, 2},
      {{"convert", dir / "bad.mp3"}, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{test::ToolPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(test::Run(argv).status, c.status) << c.args.back();
  }
  // Neither the refused calls nor the failed conversion may leave a file behind.
  EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"bad.mp3"});
}

}  // namespace
}  // namespace lumo
