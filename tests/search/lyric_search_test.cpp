// The lyric search through the library: limits, outcomes and the worker.
#include "lyrics/lyric_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "lyric_server.h"
#include "lyrics/lyric_search_worker.h"
#include "platform/code_page.h"
#include "platform/https_client.h"
#include "platform/result_dialog.h"

namespace lumo {
namespace {

using test::LyricServer;
using test::Route;
using test::ServerKind;

const std::string kSunnyA = "/search?q=%E6%99%B4%E5%A4%A9";

class LyricSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageUtf8); }
  void TearDown() override { SetAnsiCodePage(0); }

  LyricSiteConfig Config(const std::string& siteA, const std::string& siteB = "") {
    LyricSiteConfig config;
    config.siteA = siteA;
    config.siteB = siteB;
    config.caFile = test::Authorities().caFile;
    config.errorLogPath = dir_ / "Error.log";
    return config;
  }
  std::string Log() {
    return test::FileExists(dir_ / "Error.log") ? test::ReadFile(dir_ / "Error.log") : "";
  }

  test::TempDir dir_;
};

TEST_F(LyricSearchTest, SilentServerGivesUpInTime) {
  LyricServer silent({}, ServerKind::kSilent);
  LyricSiteConfig config = Config(silent.base());
  config.connectTimeoutMs = 300;
  config.totalTimeoutMs = 600;
  auto start = std::chrono::steady_clock::now();
  bool chooserCalled = false;
  LyricSearchOutcome outcome =
      RunLyricSearch("/m/晴天.m4a", dir_ / "晴天.lrc", config, [&](const std::vector<LyricHit>&) {
        chooserCalled = true;
        return -1;
      });
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(outcome, LyricSearchOutcome::kUnreachable);
  EXPECT_LT(seconds, 10.0);  // only a hang fails this
  EXPECT_FALSE(chooserCalled);
  EXPECT_FALSE(test::FileExists(dir_ / "晴天.lrc"));
  EXPECT_EQ(Log(), "HttpSendRequest Error=28\n");  // CURLE_OPERATION_TIMEDOUT
}

// A site that does not answer is asked once per search, not once per
// word; and one deadline caps the whole search: sources after it are not
// even asked.
TEST_F(LyricSearchTest, ASilentSiteIsAskedOnceAndTheSearchHasOneDeadline) {
  LyricServer silentA({}, ServerKind::kSilent), silentB({}, ServerKind::kSilent);
  LyricServer silentService({}, ServerKind::kSilent);
  struct Case {
    const char* name;
    long connectMs, searchMs;
    size_t connectsA, connectsB, connectsService;
  } cases[] = {
      // Three words, two sites and the service, each given its own time-out.
      {"per site", 300, 60000, 1, 1, 1},
      // The first request uses up the search's time; nothing else is asked.
      {"per search", 60000, 300, 0, 0, 1},
  };
  size_t seenA = 0, seenB = 0, seenService = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyricSiteConfig config = Config(silentA.base(), silentB.base());
    config.sources = {"lrclib", "siteA", "siteB"};
    config.lrclib = silentService.base();
    config.connectTimeoutMs = c.connectMs;
    config.searchTimeoutMs = c.searchMs;
    EXPECT_EQ(RunLyricSearch("/m/月亮 - 晴天 (live).m4a", dir_ / "x.lrc", config, nullptr),
              LyricSearchOutcome::kUnreachable);
    EXPECT_EQ(silentA.Requests().size() - seenA, c.connectsA);
    EXPECT_EQ(silentB.Requests().size() - seenB, c.connectsB);
    EXPECT_EQ(silentService.Requests().size() - seenService, c.connectsService);
    seenA = silentA.Requests().size();
    seenB = silentB.Requests().size();
    seenService = silentService.Requests().size();
    EXPECT_FALSE(test::FileExists(dir_ / "x.lrc"));
  }
}

TEST_F(LyricSearchTest, BodyLimitIsExact) {
  LyricServer site(
      {{200, "/exact", std::string(1000, 'x')}, {200, "/over", std::string(1001, 'x')}});
  HttpsOptions options;
  options.caFile = test::Authorities().caFile;
  options.errorLogPath = dir_ / "Error.log";
  options.maxBodyBytes = 1000;
  HttpsClient client(options);
  ASSERT_TRUE(client.Connect(site.base()));
  HttpsResponse response;
  EXPECT_TRUE(client.Get(site.base() + "/exact", false, &response));
  EXPECT_EQ(response.body.size(), 1000u);
  EXPECT_FALSE(client.Get(site.base() + "/over", false, &response));
  EXPECT_TRUE(response.body.empty());
  EXPECT_TRUE(client.Get(site.base() + "/missing", false, &response));  // any status is a response
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(Log(), "pDownloadData 2\n");
}

TEST_F(LyricSearchTest, NothingListeningLeavesNoFile) {
  std::string closedPort;
  {
    LyricServer gone({});
    closedPort = gone.base();
  }
  EXPECT_EQ(RunLyricSearch("/m/晴天.m4a", dir_ / "晴天.lrc", Config(closedPort), nullptr),
            LyricSearchOutcome::kUnreachable);
  EXPECT_FALSE(test::FileExists(dir_ / "晴天.lrc"));
  EXPECT_EQ(Log(), "HttpSendRequest Error=7\n");  // CURLE_COULDNT_CONNECT
}

// Only the user's own "none" marks the song as searched: a chooser taken
// down without an answer (the program quitting under the result dialog)
// and an answer beyond the hits write nothing.
TEST_F(LyricSearchTest, OnlyTheUsersNoneWritesTheMarker) {
  LyricServer a(
      {{200, kSunnyA, "<a href=\"{BASE}/song/1\">晴天</a><a href=\"{BASE}/singer/2\">J</a>"}});
  struct Case {
    int answer;
    LyricSearchOutcome outcome;
    bool marker;
  } cases[] = {
      {kResultDialogAbandoned, LyricSearchOutcome::kCancelled, false},
      {1, LyricSearchOutcome::kNoSuchHit, false},
      {-1, LyricSearchOutcome::kNothingChosen, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string target = dir_ / "晴天.lrc";
    std::remove(target.c_str());
    auto choose = [&](const std::vector<LyricHit>& hits) {
      EXPECT_EQ(hits.size(), 1u);
      return c.answer;
    };
    EXPECT_EQ(RunLyricSearch("/m/晴天.m4a", target, Config(a.base()), choose), c.outcome);
    EXPECT_EQ(test::FileExists(target), c.marker);
  }
}

// The worker with a chooser that answers from the test.
class WorkerTest : public LyricSearchTest {
 protected:
  void TearDown() override {
    StopLyricSearchWorker();
    LyricSearchTest::TearDown();
  }
};

TEST_F(WorkerTest, SearchesInOrderStoresAndReports) {
  LyricServer a(
      {{200, kSunnyA, "<a href=\"{BASE}/song/1\">晴天</a><a href=\"{BASE}/singer/2\">J</a>"},
       {200, "/download/lrc/1", "[00:01.00]x\n"}});
  std::mutex mutex;
  std::vector<size_t> shown;
  int stored = 0;
  LyricSearchHooks hooks;
  hooks.choose = [&](const std::vector<LyricHit>& hits) {
    std::lock_guard<std::mutex> lock(mutex);
    shown.push_back(hits.size());
    return shown.size() == 1 ? 0 : -1;  // the first song picks its hit, the second closes the list
  };
  hooks.onStored = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++stored;
  };
  StartLyricSearchWorker(hooks);
  LyricSiteConfig config = Config(a.base());
  EXPECT_TRUE(QueueLyricSearch("/m/晴天.m4a", dir_ / "one.lrc", config));
  EXPECT_TRUE(QueueLyricSearch("/m/晴天 live.m4a", dir_ / "two.lrc", config));
  EXPECT_FALSE(QueueLyricSearch("/m/晴天 live.m4a", dir_ / "two.lrc", config));  // waits already
  EXPECT_FALSE(QueueLyricSearch("/m/x.m4a", dir_ / "x.lrc", Config("")));        // no site
  ASSERT_TRUE(WaitForLyricSearchIdle(std::chrono::seconds(60)));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(shown, (std::vector<size_t>{1, 1}));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(test::ReadFile(dir_ / "one.lrc"), "[00:01.00]x\n");
  EXPECT_EQ(test::ReadFile(dir_ / "two.lrc"), "");  // the marker: searched, nothing picked
  EXPECT_FALSE(test::FileExists(dir_ / "x.lrc"));
  // The last search's outcome, for the notice: only for its own song.
  LyricSearchOutcome outcome = LyricSearchOutcome::kStored;
  EXPECT_TRUE(LastLyricSearchOutcome("/m/晴天 live.m4a", &outcome));
  EXPECT_EQ(outcome, LyricSearchOutcome::kNothingChosen);
  EXPECT_FALSE(LastLyricSearchOutcome("/m/晴天.m4a", &outcome));
}

// A result dialog the user leaves open: it answers only when the worker
// cancels it.
std::atomic<bool> dialogOpen{false};
int DialogLeftOpen(const std::string&, const std::vector<ResultDialogRow>&,
                   const std::atomic<bool>* cancel) {
  dialogOpen = true;
  while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return 0;  // even a pick made while closing does not count
}

TEST_F(WorkerTest, StopClosesAnOpenDialogAndWritesNothing) {
  LyricServer a(
      {{200, kSunnyA, "<a href=\"{BASE}/song/1\">晴天</a><a href=\"{BASE}/singer/2\">J</a>"},
       {200, "/download/lrc/1", "[00:01.00]x\n"}});
  ResultDialogHandler previous = SetResultDialogHandler(&DialogLeftOpen);
  StartLyricSearchWorker();
  ASSERT_TRUE(QueueLyricSearch("/m/晴天.m4a", dir_ / "one.lrc", Config(a.base())));
  for (int i = 0; i < 6000 && !dialogOpen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(dialogOpen);
  StopLyricSearchWorker();  // returns: the dialog was told to close
  SetResultDialogHandler(previous);
  EXPECT_FALSE(test::FileExists(dir_ / "one.lrc"));
  EXPECT_EQ(a.Requests().size(), 1u);  // no download
  EXPECT_FALSE(QueueLyricSearch("/m/晴天.m4a", dir_ / "one.lrc", Config(a.base())));
}

// The player moves on: searches waiting for songs it left are dropped,
// and a song left while its search runs gets no dialog and no file (it
// stays searchable).
TEST_F(WorkerTest, SearchesForSongsLeftBehindAreDropped) {
  LyricServer a(
      {{200, kSunnyA, "{GATE}<a href=\"{BASE}/song/1\">晴天</a><a href=\"{BASE}/singer/2\">J</a>"},
       {200, "/search?q=moon",
        "<a href=\"{BASE}/song/3\">moon</a><a href=\"{BASE}/singer/4\">K</a>"},
       {200, "/download/lrc/3", "[00:01.00]moon\n"}});
  std::mutex mutex;
  std::vector<std::string> shown;
  int finished = 0;
  LyricSearchHooks hooks;
  hooks.choose = [&](const std::vector<LyricHit>& hits) {
    std::lock_guard<std::mutex> lock(mutex);
    shown.push_back(hits.empty() ? "" : hits[0].title);
    return 0;
  };
  hooks.onFinished = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++finished;
  };
  StartLyricSearchWorker(hooks);
  LyricSiteConfig config = Config(a.base());
  SetCurrentLyricSong("/m/晴天.m4a");
  ASSERT_TRUE(QueueLyricSearch("/m/晴天.m4a", dir_ / "sunny.lrc", config));
  EXPECT_FALSE(QueueLyricSearch("/m/other.m4a", dir_ / "other.lrc", config));  // not playing
  // The search is under way: the site holds its answer back.
  for (int i = 0; i < 6000 && a.Requests().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(a.Requests().size(), 1u);
  EXPECT_TRUE(LyricSearchUnderWay("/m/晴天.m4a"));
  SetCurrentLyricSong("/m/moon.m4a");
  a.OpenGate();
  ASSERT_TRUE(QueueLyricSearch("/m/moon.m4a", dir_ / "moon.lrc", config));
  ASSERT_TRUE(WaitForLyricSearchIdle(std::chrono::seconds(60)));
  EXPECT_FALSE(LyricSearchUnderWay("/m/moon.m4a"));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(shown, std::vector<std::string>{"moon"});
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(test::FileExists(dir_ / "sunny.lrc"));
  EXPECT_EQ(test::ReadFile(dir_ / "moon.lrc"), "[00:01.00]moon\n");
}

// A site that does not answer holds no other song's search: leaving the
// song ends its search at once, not after the request's time-out.
TEST_F(WorkerTest, LeavingASongEndsItsWaitOnASilentSite) {
  LyricServer silent({}, ServerKind::kSilent);
  StartLyricSearchWorker();
  LyricSiteConfig config = Config(silent.base());
  config.connectTimeoutMs = config.totalTimeoutMs = config.searchTimeoutMs = 600000;
  SetCurrentLyricSong("/m/晴天.m4a");
  ASSERT_TRUE(QueueLyricSearch("/m/晴天.m4a", dir_ / "sunny.lrc", config));
  for (int i = 0; i < 6000 && silent.Requests().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(silent.Requests().size(), 1u);
  SetCurrentLyricSong("/m/moon.m4a");
  EXPECT_TRUE(WaitForLyricSearchIdle(std::chrono::seconds(60)));  // only a hang fails this
  EXPECT_FALSE(test::FileExists(dir_ / "sunny.lrc"));
}

}  // namespace
}  // namespace lumo
