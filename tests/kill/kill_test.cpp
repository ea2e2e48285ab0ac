// Files survive the program being killed while it writes them: after each
// kill a song, a lyric file or an export is the old file or the new one,
// never a cut one, and what the killed writer left goes with the next
// write in the folder once it is old.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/song_file.h"
#include "engine/wav_export.h"
#include "platform/code_page.h"
#include "support/test_support.h"
#include "tags/tag_record.h"
#include "text/lyric_store.h"
#include "write_loop/versions.h"

namespace lumo::test {
namespace {

constexpr int kKills = 6;  // per kind of file

// Waits until the writer is in the middle of a write: a temporary file of
// at least `bytes` in the folder, or `target` itself written in place
// (grown to `bytes` but not to `whole`); false when none came in time.
bool WaitForAWriteUnderWay(const std::string& folder, const std::string& target, uintmax_t bytes,
                           uintmax_t whole) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& [name, size] : TemporaryFiles(folder)) {
      if (size >= bytes) return true;
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(target, error);
    if (!error && size >= bytes && size < whole) return true;
  }
  return false;
}

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

WavExportReport Export(const std::string& song) {
  EffectValues effects;
  std::promise<WavExportReport> done;
  StartWavExport(effects, song, [&done](const WavExportReport& report) { done.set_value(report); });
  return done.get_future().get();
}

// One kind of file written by the write loop.
struct Kind {
  const char* mode;
  std::string file;                      // what the loop is given, in the test's folder
  std::string target;                    // the file it writes
  uintmax_t bytes;                       // about the size of one whole version
  std::function<bool()> whole = {};      // the file (or files) left are whole
  std::function<bool()> writeOnce = {};  // one write in-process
};

void KillWhileWriting(const Kind& kind, std::mt19937& random) {
  const std::string folder = std::filesystem::path(kind.file).parent_path().string();
  int underWay = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(std::string(kind.mode) + " round " + std::to_string(round));
    BackgroundProcess writer({LUMO_WRITE_LOOP, kind.mode, kind.file});
    ASSERT_TRUE(writer.started());
    // Killed at a point of the write chosen by the size its file has grown to.
    const uintmax_t at = kind.bytes * (random() % 100) / 100;
    underWay += WaitForAWriteUnderWay(folder, kind.target, at, kind.bytes);
    writer.Kill();
    EXPECT_TRUE(kind.whole());
    AgeTemporaryFiles(folder);
    ASSERT_TRUE(kind.writeOnce());
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    EXPECT_TRUE(kind.whole());
  }
  EXPECT_GE(underWay, kKills / 2) << kind.mode << ": too few kills met a write";
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageUtf8); }
  void TearDown() override { SetAnsiCodePage(0); }
  std::string Copy(const std::string& medium, const std::string& name) {
    std::filesystem::copy_file(TestData(medium), dir_ / name);
    return dir_ / name;
  }
  TempDir dir_;
  std::mt19937 random_{20270104};
};

TEST_F(KillTest, ATagWriteLeavesTheOldSongOrTheNew) {
  const std::string song = Copy("long-he1.m4a", "song.m4a");
  StreamFormat format;
  ASSERT_EQ(ProbeSong(song, &format), 0);
  const uint32_t samples = format.sampleCount;
  Kind kind{
      .mode = "tags", .file = song, .target = song, .bytes = std::filesystem::file_size(song)};
  kind.whole = [&] {
    TagRecord record;
    StreamFormat now;
    return ReadTags(song, &record) == 0 && ProbeSong(song, &now) == 0 &&
           now.sampleCount == samples &&
           (record.title == TitleOf(0) || record.title == TitleOf(1) || record.title.empty());
  };
  kind.writeOnce = [&] {
    TagRecord record;
    record.title = TitleOf(0);
    return WriteTagFields(song, record, 1u) == 0;
  };
  KillWhileWriting(kind, random_);
}

TEST_F(KillTest, ALyricStoreLeavesTheOldFileOrTheNew) {
  const std::string file = dir_ / "song.lrc";
  Kind kind{.mode = "lyric", .file = file, .target = file, .bytes = LyricOf(0).size()};
  kind.whole = [&] {
    if (!FileExists(file)) return true;  // before the first store
    const std::string text = ReadFile(file);
    return text == LyricOf(0) || text == LyricOf(1);
  };
  kind.writeOnce = [&] { return StoreLyricText(LyricOf(0), file) == LyricStoreResult::kWritten; };
  KillWhileWriting(kind, random_);
}

TEST_F(KillTest, AnExportLeavesAWholeFileOrNone) {
  const std::string song = Copy("long-he1.m4a", "song.m4a");
  const WavExportReport first = Export(song);
  ASSERT_EQ(first.result, ExportResult::kDone);
  const uintmax_t wavBytes = std::filesystem::file_size(first.path);
  std::filesystem::remove(first.path);
  Kind kind{.mode = "export", .file = song, .target = first.path, .bytes = wavBytes};
  // Every WAV file in the folder is a whole export.
  kind.whole = [&] {
    for (const std::string& name : FolderNames(dir_.path())) {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".wav") continue;
      const std::string wav = ReadFile(dir_ / name);
      if (wav.size() != wavBytes || Le32(wav, 4) != wavBytes - 8 || Le32(wav, 42) != wavBytes - 46)
        return false;
    }
    return true;
  };
  kind.writeOnce = [&] {
    const WavExportReport report = Export(song);
    return report.result == ExportResult::kDone && std::filesystem::remove(report.path);
  };
  KillWhileWriting(kind, random_);
}

}  // namespace
}  // namespace lumo::test
