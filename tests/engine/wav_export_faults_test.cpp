// "Save to wav" tells the truth: a WAV file that cannot be created or
// written is reported and nothing half-written is left; a song past the
// format's 4 GiB limit stops there with a correct header; exports that run
// at shut-down are let finish or cut, and a cut one leaves no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "engine/playback_engine.h"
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

// A small file system that fills up, where the system allows mounting one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(folder_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Where the WAV file cannot be made or written, the export and lumo-tool
// report it, and no WAV file is left (a folder of that name stays).
TEST_F(WavExportFaultTest, AFileThatCannotBeWrittenIsReportedAndRemoved) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder, const std::string& wav)> prepare;
  } cases[] = {
      {"folder", [](const std::string&,
                    const std::string& wav) { return std::filesystem::create_directory(wav); }},
      {"dev-full", [](const std::string&,
                      const std::string& wav) { return ::symlink("/dev/full", wav.c_str()) == 0; }},
      {"read-only folder",
       [](const std::string& folder, const std::string&) {
         return ::geteuid() != 0 && ::chmod(folder.c_str(), 0555) == 0;
       }},
  };
  for (const Case& c : cases) {
    for (bool viaTool : {false, true}) {
      const std::string folder = dir_ / (std::string(c.name) + (viaTool ? "-tool" : ""));
      std::filesystem::create_directory(folder);
      const std::string song = folder + "/song.m4a";
      std::filesystem::copy_file(TestData("short-lc.m4a"), song);
      const std::string wav = WavPathFor(song);
      if (!c.prepare(folder, wav)) continue;  // not possible here (root ignores permissions)
      if (viaTool) {
        CommandResult r = test::Run({ToolPath(), "export", song});
        EXPECT_EQ(r.status, 1) << c.name << r.out << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << c.name << r.err;
      } else {
        EXPECT_EQ(ExportSong(song), ExportResult::kWriteFailed) << c.name;
      }
      const bool isFolder = std::string(c.name) == "folder";
      EXPECT_EQ(std::filesystem::is_directory(wav), isFolder) << c.name;
      if (!isFolder) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(wav))) << c.name;
      }
      ::chmod(folder.c_str(), 0755);
    }
  }
}

TEST_F(WavExportFaultTest, AFullDiskLeavesNoFile) {
  const std::string folder = dir_ / "small";
  SmallDisk disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string song = folder + "/song.m4a";
  std::filesystem::copy_file(TestData("short-lc.m4a"), song);  // 2 s: 350 KB of PCM
  EXPECT_EQ(ExportSong(song), ExportResult::kWriteFailed);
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
  EXPECT_EQ(ExportSong(song, 10002), ExportResult::kLimitReached);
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
  PlaybackEngine::StartWavExport(song, [&done](ExportResult r) { done.set_value(r); });
  EXPECT_EQ(EndWavExports(std::chrono::minutes(5)), 0u);
  EXPECT_EQ(RunningWavExports(), 0u);
  EXPECT_EQ(done.get_future().get(), ExportResult::kDone);
  StreamFormat f;
  ASSERT_EQ(ProbeSong(song, &f), 0);
  const std::string wav = ReadFile(dir_ / "finish.wav");
  EXPECT_EQ(Le32(wav, 42), wav.size() - 46);
  EXPECT_GT(wav.size(), 46u + 60u * 44100 * 4);
}

// An export cut at shut-down leaves no file. The export writes into a pipe
// that nobody reads, so it cannot end before the cut: it is held in a
// write until the test drains the pipe.
TEST_F(WavExportFaultTest, ShutDownCutsAnExportAndRemovesItsFile) {
  const std::string song = Song("long-he1.m4a", "cut.m4a");
  const std::string wav = WavPathFor(song);
  ASSERT_EQ(::mkfifo(wav.c_str(), 0644), 0);
  const int reader = ::open(wav.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::promise<ExportResult> done;
  PlaybackEngine::StartWavExport(song, [&done](ExportResult r) { done.set_value(r); });
  EXPECT_EQ(RunningWavExports(), 1u);
  EXPECT_EQ(CutWavExports(), 1u);
  // Drain until the export lets go of its end of the pipe.
  ::fcntl(reader, F_SETFL, 0);
  char sink[65536];
  while (::read(reader, sink, sizeof sink) > 0) {
  }
  ::close(reader);
  EXPECT_TRUE(WaitWavExports(std::chrono::minutes(1)));
  EXPECT_EQ(done.get_future().get(), ExportResult::kCut);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(wav)));
  EXPECT_EQ(RunningWavExports(), 0u);
  EXPECT_EQ(EndWavExports(seconds(0)), 0u);  // nothing left to cut
}

}  // namespace
}  // namespace lumo::test
