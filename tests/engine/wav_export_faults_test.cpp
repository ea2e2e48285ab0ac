// "Save to wav" tells the truth: a WAV file that cannot be created or
// written is reported and nothing half-written is left; a song past the
// format's 4 GiB limit stops there with a correct header; exports that run
// at shut-down are let finish or cut, and a cut one leaves no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "engine/playback_engine.h"
#include "engine/wav_export.h"
#include "engine/wav_exports.h"
#include "engine/wav_file.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

using std::chrono::seconds;

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

using WavExportFaultTest = ExportTest;

// Where the WAV file cannot be made, the export and lumo-tool report it
// and no WAV file is left; a name that is taken (here by a folder, which
// stays) is never written into: the export takes the next free name.
TEST_F(WavExportFaultTest, AFileThatCannotBeWrittenIsReportedAndRemoved) {
  for (bool viaTool : {false, true}) {
    const std::string folder = dir_ / (viaTool ? "locked-tool" : "locked");
    std::filesystem::create_directory(folder);
    const std::string song = folder + "/song.m4a";
    std::filesystem::copy_file(TestData("short-lc.m4a"), song);
    const std::string wav = WavPathFor(song);
    test::LockedFolder lock(folder);
    if (!lock.locked()) GTEST_SKIP() << "cannot lock a folder here";
    if (viaTool) {
      CommandResult r = test::Run({ToolPath(), "export", song});
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(ExportSong(effects_, song), ExportResult::kWriteFailed);
    }
    EXPECT_EQ(test::FolderNames(folder), std::vector<std::string>{"song.m4a"});
  }
  for (bool viaTool : {false, true}) {
    const std::string folder = dir_ / (viaTool ? "taken-tool" : "taken");
    std::filesystem::create_directory(folder);
    const std::string song = folder + "/song.m4a";
    std::filesystem::copy_file(TestData("short-lc.m4a"), song);
    ASSERT_TRUE(std::filesystem::create_directory(WavPathFor(song)));
    if (viaTool) {
      CommandResult r = test::Run({ToolPath(), "export", song});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, folder + "/song (2).wav\n");
    } else {
      EXPECT_EQ(ExportSong(effects_, song), ExportResult::kDone);
    }
    EXPECT_TRUE(std::filesystem::is_directory(WavPathFor(song)));
    EXPECT_TRUE(FileExists(folder + "/song (2).wav"));
  }
}

TEST_F(WavExportFaultTest, AFullDiskLeavesNoFile) {
  const std::string folder = dir_ / "small";
  SmallDisk disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string song = folder + "/song.m4a";
  std::filesystem::copy_file(TestData("short-lc.m4a"), song);  // 2 s: 350 KB of PCM
  EXPECT_EQ(ExportSong(effects_, song), ExportResult::kWriteFailed);
  EXPECT_FALSE(FileExists(WavPathFor(song)));
  CommandResult r = test::Run({ToolPath(), "export", song});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_FALSE(FileExists(WavPathFor(song)));
}

// With a limit of 10002 bytes (rounded to whole stereo frames: 10000) the
// file holds the first 10000 bytes of the song's PCM and says so.
TEST_F(WavExportFaultTest, ASongPastTheLimitStopsThereWithACorrectHeader) {
  const std::string song = Song("lc-stereo.m4a", "long.m4a");
  std::vector<uint8_t> reference = ReferencePcm(song);
  ASSERT_GT(reference.size(), 20000u);
  EXPECT_EQ(ExportSong(effects_, song, 10002), ExportResult::kLimitReached);
  const std::string wav = ReadFile(dir_ / "long.wav");
  ASSERT_EQ(wav.size(), 46u + 10000u);
  EXPECT_EQ(Le32(wav, 4), 38u + 10000u);
  EXPECT_EQ(Le32(wav, 42), 10000u);
  EXPECT_EQ(wav.substr(46), std::string(reference.begin(), reference.begin() + 10000));
  // The real limit: a RIFF size of 38 + data still fits in 32 bits.
  EXPECT_EQ(38ull + kWavMaxDataBytes, 0xFFFFFFFFull);
}

TEST(WavFileTest, AppendStopsAtTheLimit) {
  TempDir dir;
  WavFile file;
  ASSERT_TRUE(file.Open(dir / "a.wav", 1, 8000, 7));  // mono frames: 6 bytes
  const char pcm[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(file.Append(pcm, 4), 4u);
  EXPECT_FALSE(file.Full());
  EXPECT_EQ(file.Append(pcm, 4), 2u);
  EXPECT_TRUE(file.Full());
  EXPECT_EQ(file.Append(pcm, 4), 0u);
  EXPECT_TRUE(file.Finish());
  const std::string wav = ReadFile(dir / "a.wav");
  EXPECT_EQ(wav.size(), 46u + 6u);
  EXPECT_EQ(Le32(wav, 4), 44u);
  EXPECT_EQ(Le32(wav, 42), 6u);
  EXPECT_FALSE(file.Finish());  // nothing open any more
}

// Shut-down with an export running: given time it finishes whole.
TEST_F(WavExportFaultTest, ShutDownLetsAnExportFinish) {
  const std::string song = Song("long-he1.m4a", "finish.m4a");
  std::promise<ExportResult> done;
  StartWavExport(effects_, song, [&done](ExportResult r) { done.set_value(r); });
  EXPECT_EQ(EndWavExports(std::chrono::minutes(5)), 0u);
  EXPECT_EQ(RunningWavExports(), 0u);
  EXPECT_EQ(done.get_future().get(), ExportResult::kDone);
  StreamFormat f;
  ASSERT_EQ(ProbeSong(song, &f), 0);
  const std::string wav = ReadFile(dir_ / "finish.wav");
  EXPECT_EQ(Le32(wav, 42), wav.size() - 46);
  EXPECT_GT(wav.size(), 46u + 60u * 44100 * 4);
}

// A long song's export cut right after its start (the program's end) ends
// as cut and leaves no file.
TEST_F(WavExportFaultTest, ShutDownCutsAnExportAndRemovesItsFile) {
  const std::string song = Song("long-he1.m4a", "cut.m4a");
  std::promise<ExportResult> done;
  StartWavExport(effects_, song, [&done](ExportResult r) { done.set_value(r); });
  EXPECT_EQ(RunningWavExports(), 1u);
  EXPECT_EQ(CutWavExports(), 1u);
  EXPECT_TRUE(WaitWavExports(std::chrono::minutes(1)));
  EXPECT_EQ(done.get_future().get(), ExportResult::kCut);
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"cut.m4a"});
  EXPECT_EQ(RunningWavExports(), 0u);
  EXPECT_EQ(EndWavExports(seconds(0)), 0u);  // nothing left to cut
}

// An export is an object of its own: listed while it runs and waited for by
// the shut-down; one destroyed while it runs is cut and leaves no file; one
// that cannot start says why at once and is never listed.
TEST_F(WavExportFaultTest, AnExportIsAnObjectThatIsWaitedFor) {
  const std::string song = Song("long-he1.m4a", "own.m4a");
  std::promise<WavExportReport> done;
  WavExport exporter(effects_, song);
  ASSERT_TRUE(exporter.Start([&done](const WavExportReport& r) { done.set_value(r); }));
  EXPECT_EQ(RunningWavExports(), 1u);
  EXPECT_EQ(EndWavExports(std::chrono::minutes(5)), 0u);
  EXPECT_EQ(RunningWavExports(), 0u);
  const WavExportReport report = done.get_future().get();
  EXPECT_EQ(report.result, ExportResult::kDone);
  EXPECT_EQ(report.path, dir_ / "own.wav");
  exporter.Wait();
  EXPECT_TRUE(exporter.Ended());
  const std::string wav = ReadFile(dir_ / "own.wav");
  EXPECT_EQ(Le32(wav, 42), wav.size() - 46);

  {
    WavExport dropped(effects_, Song("long-he1.m4a", "dropped.m4a"));
    ASSERT_TRUE(dropped.Start(nullptr));
    EXPECT_EQ(RunningWavExports(), 1u);
  }
  EXPECT_EQ(RunningWavExports(), 0u);
  EXPECT_EQ(FolderNames(dir_.path()),
            (std::vector<std::string>{"dropped.m4a", "own.m4a", "own.wav"}));

  WavExport missing(effects_, dir_ / "missing.m4a");
  ExportResult refused = ExportResult::kDone;
  EXPECT_FALSE(missing.Start([&refused](const WavExportReport& r) { refused = r.result; }));
  EXPECT_EQ(refused, ExportResult::kUnplayable);
  EXPECT_TRUE(missing.Ended());
  EXPECT_EQ(RunningWavExports(), 0u);
}

}  // namespace
}  // namespace lumo::test
