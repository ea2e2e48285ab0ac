// Conversions with the real decoder and encoder: every kind of source
// becomes an HE-AAC v2 stereo M4A file, and nothing of the user's is ever
// replaced or left behind.
#include "convert/convert_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/conversion_paths.h"
#include "convert_support.h"
#include "engine/song_file.h"
#include "platform/process_info.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

using test::FolderNames;
using test::TempDir;

// Runs ConvertFile with the real programs on copies of shared media. The tests judge by the return
// value (1 for a written target, 0 for a failure explained in `error`), by what ProbeSong,
// ReadTags and ffprobe find in the target, and by the complete list of names in the test's own
// folder, where any extra name is a leftover. Jobs are mostly built by hand; one test goes through
// the queue, because there the choice of the target name matters.
class ConvertFileTest : public test::NoChildrenLeft {
 protected:
  // Copies a shared medium into the test's folder.
  std::string Copy(const std::string& medium, const std::string& name) {
    std::filesystem::copy_file(test::TestData(medium), dir / name);
    return dir / name;
  }
  TempDir dir;
};

std::string FfprobeEntry(const std::string& path, const std::string& entries) {
  // The output options drop the section lines and the key, leaving the bare value. Its newline
  // stays, so callers compare with "\n" at the end.
  return test::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", entries,
                    "-of", "default=nw=1:nk=1", path})
      .out;
}

double LengthSeconds(const StreamFormat& f) {
  // A frame holds 1024 samples, or 2048 at the output rate with SBR. At 44100 Hz, 130 SBR frames
  // last 130 * 2048 / 44100, about 6.04 s.
  return f.sampleCount * 1024.0 * (f.sbr ? 2 : 1) / f.sampleRate;
}

TEST_F(ConvertFileTest, EveryKindOfSourceBecomesHeAacV2Stereo) {
  struct Source {
    const char* medium;
    unsigned sampleRate;  // of the converted song
  } sources[] = {{"conv-stereo.mp3", 44100}, {"conv-mono.wav", 44100},  {"conv-stereo.flac", 44100},
                 {"conv-video.avi", 44100},  {"conv-float.wav", 44100}, {"conv-mono24.wav", 48000},
                 {"conv-8k.wav", 16000}};
  for (const auto& [medium, sampleRate] : sources) {
    SCOPED_TRACE(medium);
    std::string source = Copy(medium, medium);
    // The empty folder argument puts the target beside the source.
    ConversionJob job{source, M4aPathFor(source, ""), 32000};
    std::string error;
    ASSERT_EQ(ConvertFile(job, &error), 1) << error;
    StreamFormat f;
    ASSERT_EQ(ProbeSong(job.targetPath, &f), 0);
    EXPECT_EQ(f.sbr, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.sampleRate, sampleRate);
    // The encoder's priming and padding (a few 2048-sample frames) come on
    // top of the 6 s.
    EXPECT_GE(LengthSeconds(f), 6.0);
    // The allowance is a number of frames, so its time depends on the rate: about 0.28 s at 44100
    // Hz, but 0.77 s at 16000 Hz.
    EXPECT_LE(LengthSeconds(f), 6.0 + 6 * 2048.0 / sampleRate);
    EXPECT_EQ(FfprobeEntry(job.targetPath, "stream=profile"), "HE-AACv2\n");
    // The source is there, the target too, and no temporary file.
    std::vector<std::string> expected{StemOf(source) + ".m4a", medium};
    // Which name comes first depends on the source: ".flac" sorts before ".m4a", ".mp3" after it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(dir.path()), expected);
    // Both must go before the next round. conv-stereo.mp3 and conv-stereo.flac share the target
    // conv-stereo.m4a, and ConvertFile fails when its target exists.
    std::filesystem::remove(source);
    std::filesystem::remove(job.targetPath);
  }
}

TEST_F(ConvertFileTest, AStereo16BitWavGoesStraightToTheEncoder) {
  // Only the encoder can be found: a WAV file that it takes as it is
  // converts, anything else fails for want of the decoder.
  TempDir bin;
  // The encoder is looked up while PATH is still whole; afterwards this link is the only program
  // PATH leads to.
  std::filesystem::create_symlink(FindProgram("fdkaac"), bin / "fdkaac");
  // Copied into a string, since the pointer from getenv may no longer hold after setenv.
  std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", bin.path().c_str(), 1);
  std::string wav = Copy("conv-stereo.wav", "x.wav");
  std::string mp3 = Copy("conv-stereo.mp3", "y.mp3");
  std::string error;
  int wavResult = ConvertFile({wav, dir / "x.m4a", 32000}, &error);
  // The second call uses `error` again, so the first text is set aside. The checks wait until PATH
  // is restored.
  std::string wavError = error;
  int mp3Result = ConvertFile({mp3, dir / "y.m4a", 32000}, &error);
  ::setenv("PATH", oldPath.c_str(), 1);

  EXPECT_EQ(wavResult, 1) << wavError;
  // The encoder read the user's own file here, not a decoded copy, so its bytes are compared.
  EXPECT_EQ(test::ReadFile(wav), test::ReadFile(test::TestData("conv-stereo.wav")));
  EXPECT_EQ(mp3Result, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind("Unable to start ffmpeg ", 0), 0u) << error;
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"x.m4a", "x.wav", "y.mp3"}));
}

TEST_F(ConvertFileTest, TheUsersFilesBesideTheSourceStayUntouched) {
  std::string mp3 = Copy("conv-stereo.mp3", "song.mp3");
  std::string wav = Copy("conv-mono.wav", "song.wav");
  std::string m4a = Copy("conv-stereo.flac", "song.m4a");  // whatever the user keeps there
  std::string target = mp3;
  ASSERT_EQ(QueueConversion(&target, {}), 1);
  EXPECT_EQ(target, dir / "song (2).m4a");
  ConversionJob job;
  ASSERT_TRUE(TakeConversionJob(&job));
  std::string error;
  EXPECT_EQ(ConvertFile(job, &error), 1) << error;
  FinishConversionJob(job.targetPath);
  EXPECT_EQ(test::ReadFile(wav), test::ReadFile(test::TestData("conv-mono.wav")));
  EXPECT_EQ(test::ReadFile(m4a), test::ReadFile(test::TestData("conv-stereo.flac")));
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{"song (2).m4a", "song.m4a", "song.mp3", "song.wav"}));
}

TEST_F(ConvertFileTest, AFailedConversionLeavesNothing) {
  std::string bad = dir / "bad.mp3";
  test::WriteFile(bad, "this is not audio");
  std::string error;
  EXPECT_EQ(ConvertFile({bad, dir / "bad.m4a", 32000}, &error), 0);
  // The decoder did start and then gave up on the data, unlike the "Unable to start" failure
  // above.
  EXPECT_NE(error.find("exit status"), std::string::npos) << error;
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"bad.mp3"});
}

// A conversion that runs out of disk says so, whichever program ran out
// (the decoder, which names the fault, or the encoder, which does not),
// and leaves nothing but what was there.
TEST_F(ConvertFileTest, AFullDiskIsNamed) {
  const std::string folder = dir / "disk";
  test::SmallDisk disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  test::WriteFile(folder + "/filler", std::string(40000, 'x'));  // the encoder's 24 kB do not fit
  struct Case {
    const char* medium;
    const char* program;
  };
  const Case cases[] = {
      {.medium = "conv-stereo.wav", .program = "fdkaac"},
      // Decoded into the encoder through a pipe: only the encoder writes.
      {.medium = "conv-stereo.mp3", .program = "fdkaac"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ConvertFile({test::TestData(c.medium), folder + "/x.m4a", 32000}, &error), 0);
    EXPECT_EQ(error, FindProgram(c.program) + " failed: the disk is full (" + folder + ")");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"filler"});
  }
}

TEST_F(ConvertFileTest, ATargetThatAppearedMeanwhileIsKept) {
  std::string mp3 = Copy("conv-stereo.mp3", "a.mp3");
  test::WriteFile(dir / "a.m4a", "made while the job was queued");
  std::string error;
  // Choosing a free name when queueing is not enough, as a file can appear before the job runs.
  // The conversion then fails rather than replace it.
  EXPECT_EQ(ConvertFile({mp3, dir / "a.m4a", 32000}, &error), 0);
  EXPECT_EQ(test::ReadFile(dir / "a.m4a"), "made while the job was queued");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"a.m4a", "a.mp3"}));
}

TEST_F(ConvertFileTest, TheSourcesTagsArriveInTheM4a) {
  std::string mp3 = Copy("conv-stereo.mp3", "tagged.mp3");
  ASSERT_EQ(ConvertFile({mp3, dir / "tagged.m4a", 32000}), 1);
  struct Tag {
    const char* name;
    const char* value;
  } tags[] = {{"title", "Conversion Tune"}, {"artist", "Lumo Band"}, {"composer", "A. Composer"},
              {"album", "Test Album"},      {"date", "2021"},        {"genre", "Jazz"},
              {"comment", "made for tests"}};
  std::string all = test::Run({"ffprobe", "-v", "error", "-show_entries", "format_tags", "-of",
                               "default=nw=1", dir / "tagged.m4a"})
                        .out;
  for (const Tag& tag : tags) {
    // The "TAG:" in front keeps "artist" from matching inside a longer key, and the newline keeps
    // a longer value from passing.
    std::string line = std::string("TAG:") + tag.name + "=" + tag.value + "\n";
    EXPECT_NE(all.find(line), std::string::npos) << line << all;
  }
  // And the player's own tag reader sees them.
  TagRecord record;
  ASSERT_EQ(ReadTags(dir / "tagged.m4a", &record), 0);
  EXPECT_EQ(record.title, "Conversion Tune");
  EXPECT_EQ(record.artist, "Lumo Band");
  EXPECT_EQ(record.composer, "A. Composer");
  EXPECT_EQ(record.comment, "made for tests");
  // What ffprobe lists as "date" is the record's year.
  EXPECT_EQ(record.year, "2021");
  EXPECT_EQ(record.album, "Test Album");
  EXPECT_EQ(record.genre, "Jazz");
}

TEST_F(ConvertFileTest, TheJobsBitrateIsTheEncodersBitrate) {
  std::string mp3 = Copy("conv-stereo.mp3", "a.mp3");
  for (int bitrate : {16000, 64000}) {
    // Each bitrate gets its own target, because the second conversion would fail on the first
    // one's file.
    std::string target = dir / ("a" + std::to_string(bitrate) + ".m4a");
    ASSERT_EQ(ConvertFile({mp3, target, bitrate}), 1);
    StreamFormat f;
    ASSERT_EQ(ProbeSong(target, &f), 0);
    // Ten percent of the requested rate: 14400 to 17600 for 16000, and 57600 to 70400 for 64000.
    EXPECT_NEAR(f.averageBitrate, bitrate, bitrate * 0.1) << bitrate;
  }
}

TEST_F(ConvertFileTest, ProgressRisesToHundredFromWhereTheFirstStepStarts) {
  // A source the decoder streams into the encoder starts at 0; a WAV file
  // the encoder takes as it is starts at 5 (the decode step it skips).
  struct Case {
    const char* name;
    int seconds;  // long enough for figures between the first and the last
    float first;
  } cases[] = {{"long.flac", 300, 0.0f}, {"long.wav", 300, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = dir / c.name;
    test::MakeTone(source, c.seconds);
    std::atomic<float> progress{77.0f};  // what a previous job left
    // Every figure the job writes, as it writes it.
    std::mutex lock;
    std::vector<float> seen{progress.load()};
    auto watch = [&](float now) {
      std::lock_guard<std::mutex> hold(lock);
      if (now != seen.back()) seen.push_back(now);
    };
    ASSERT_EQ(ConvertFile({source, dir / "a.m4a", 32000}, nullptr, nullptr, watch, &progress), 1);
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[1], c.first);
    EXPECT_EQ(seen.back(), 100.0f);
    EXPECT_EQ(progress.load(), 100.0f);
    for (size_t i = 2; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [&](float p) { return p > c.first && p < 99; }));
    std::filesystem::remove(dir / "a.m4a");
  }
}

TEST_F(ConvertFileTest, ASourceConvertedBeforeIsReused) {
  std::string mp3 = Copy("conv-stereo.mp3", "made.mp3");
  ASSERT_EQ(ConvertFile({mp3, dir / "made.m4a", 32000}), 1);
  std::string shortTone = dir / "short.flac";
  test::MakeTone(shortTone, 3);
  ASSERT_EQ(ConvertFile({shortTone, dir / "short.m4a", 32000}), 1);
  namespace fs = std::filesystem;
  // What lies at the name the source would get (copied after the source,
  // so newer unless the case changes that), and whether it is reused.
  struct Case {
    const char* name = "";
    const char* m4a = nullptr;  // copied from `dir`; nullptr: a text file
    void (*change)(const std::string& source, const std::string& m4a) = nullptr;
    bool again = false;
    bool reused = false;
  } cases[] = {
      {.name = "as made", .m4a = "made.m4a", .reused = true},
      {.name = "asked again", .m4a = "made.m4a", .again = true},
      {.name = "source newer",
       .m4a = "made.m4a",
       .change =
           [](const std::string& source, const std::string&) {
             fs::last_write_time(source,
                                 fs::file_time_type::clock::now() + std::chrono::seconds(10));
           }},
      {.name = "another source's", .m4a = "short.m4a"},
      {.name = "cut short",
       .m4a = "made.m4a",
       .change = [](const std::string&,
                    const std::string& m4a) { fs::resize_file(m4a, fs::file_size(m4a) * 2 / 3); }},
      {.name = "no song", .m4a = nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    std::string source = work / "song.mp3", m4a = work / "song.m4a";
    fs::copy_file(mp3, source);
    if (c.m4a) {
      fs::copy_file(dir / c.m4a, m4a);
    } else {
      test::WriteFile(m4a, "not a song");
    }
    if (c.change) c.change(source, m4a);
    ConversionOptions options;
    options.again = c.again;
    std::string path = source;
    EXPECT_EQ(QueueConversion(&path, options), c.reused ? kReused : kQueued);
    EXPECT_EQ(path, c.reused ? m4a : work / "song (2).m4a");
    EXPECT_EQ(QueuedConversions().size(), c.reused ? 0u : 1u);
    ClearConversionQueue();
  }
}

}  // namespace
}  // namespace lumo
