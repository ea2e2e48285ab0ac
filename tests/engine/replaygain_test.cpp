// Even loudness: ReplayGain and Sound Check values read from the song's
// items, turned into a factor with clipping prevention, and applied to
// what is exported and played.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/song_file.h"
#include "engine/song_loudness.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

// Expected values are in dB, so cases read like the tags. With +12 dB the factor would be 3.98,
// and a peak of 0.5 would reach 1.99 of full scale; it is held to 1 / 0.5 = 2, or 6.02 dB. Sound
// Check's hex FA0 is 4000, a power ratio of 4, giving -6.02 dB. The upper-case item name must be
// found as well, and its -6 dB plus a pre-amp of 2 gives -4.
TEST(LoudnessTest, ValuesAndFactors) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> items;
    int mode;
    double preamp;
    double expectDb;  // 20 log10 of the factor
    // True when reading must report something. A bad gain then counts as 0 dB, while a bad peak is
    // dropped alone and the gain still applies.
    bool problem;
  } cases[] = {
      {"track gain", {{"replaygain_track_gain", "-6.00 dB"}}, kReplayGainTrack, 0, -6.0, false},
      {"mode off", {{"replaygain_track_gain", "-6.00 dB"}}, kReplayGainOff, 0, 0, false},
      {"album gain wins in album mode",
       {{"replaygain_track_gain", "-6 dB"}, {"replaygain_album_gain", "-3 dB"}},
       kReplayGainAlbum,
       0,
       -3.0,
       false},
      {"album mode without album gain: track",
       {{"replaygain_track_gain", "-6 dB"}},
       kReplayGainAlbum,
       0,
       -6.0,
       false},
      {"pre-amp added",
       {{"REPLAYGAIN_TRACK_GAIN", "-6.00 dB"}},
       kReplayGainTrack,
       2.0,
       -4.0,
       false},
      {"peak holds full scale",
       {{"replaygain_track_gain", "+12.00 dB"}, {"replaygain_track_peak", "0.5"}},
       kReplayGainTrack,
       0,
       20 * std::log10(2.0),
       false},
      {"sound check: 1000 x power ratio",
       {{"iTunNORM", " 00000FA0 00000FA0 00000000 00000000"}},
       kReplayGainTrack,
       0,
       -10 * std::log10(4.0),
       false},
      {"malformed gain ignored", {{"replaygain_track_gain", "loud"}}, kReplayGainTrack, 0, 0, true},
      {"absurd gain ignored", {{"replaygain_track_gain", "-400 dB"}}, kReplayGainTrack, 0, 0, true},
      {"malformed peak ignored, gain kept",
       {{"replaygain_track_gain", "-6 dB"}, {"replaygain_track_peak", "-1"}},
       kReplayGainTrack,
       0,
       -6.0,
       true},
      {"no values", {}, kReplayGainTrack, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::string problems;
    SongLoudness l = ReadLoudness(c.items, &problems);
    // Taking the logarithm needs a factor above zero, so even "off" and missing values must yield
    // 1, not 0.
    EXPECT_NEAR(20 * std::log10(LoudnessFactor(l, c.mode, c.preamp)), c.expectDb, 1e-6) << c.what;
    EXPECT_EQ(!problems.empty(), c.problem) << c.what << ": " << problems;
  }
}

// Squares are summed as double because one can reach 2^30, and a few of those would overflow an
// int. An empty vector divides by 1 and gives 0.
double Rms(const std::vector<int16_t>& pcm) {
  double sum = 0;
  for (int16_t s : pcm) sum += double(s) * s;
  return std::sqrt(sum / std::max<size_t>(pcm.size(), 1));
}

// Writes the items as iTunes free-form atoms through a generated Python script. Names and values
// are pasted between single quotes, so they must be plain ASCII without quotes or backslashes.
// With no items the file is still saved again, so the untagged song takes the same path.
void Tag(const std::string& song, const std::vector<std::pair<std::string, std::string>>& items) {
  std::string script =
      "import sys\nfrom mutagen.mp4 import MP4, MP4FreeForm\nm = MP4(sys.argv[1])\n";
  for (const auto& [name, value] : items) {
    script += "m['----:com.apple.iTunes:" + name + "'] = [MP4FreeForm(b'" + value + "')]\n";
  }
  script += "m.save()\n";
  ASSERT_EQ(test::Run({"/usr/bin/python3", "-c", script, song}).status, 0);
}

// A song tagged -6 dB exports 6 dB quieter than the same song untagged; a
// +12 dB tag with a peak of 0.5 stops at +6 dB; "off" leaves it alone.
TEST(ReplayGainTest, TaggedSongsExportAtTheirGain) {
  TempDir dir;
  const std::string wav = dir / "tone.wav";
  // The tone peaks at a quarter of full scale, so even the doubled case stays near half. Clipping
  // therefore cannot disturb the RMS ratio that measures the gain.
  ASSERT_EQ(test::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2.0",
                       "sine", "1000", "vol", "0.25"})
                .status,
            0);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;
    const char* mode;
    double expectDb;
  } cases[] = {
      {"plain", {}, "track", 0},
      {"minus6", {{"replaygain_track_gain", "-6.00 dB"}}, "track", -6.0},
      {"minus6off", {{"replaygain_track_gain", "-6.00 dB"}}, "off", 0},
      {"plus12",
       {{"replaygain_track_gain", "+12.00 dB"}, {"replaygain_track_peak", "0.5"}},
       "track",
       6.02},
      {"broken", {{"replaygain_track_gain", "much louder"}}, "track", 0},
  };
  // Zero means no reference yet. The first case sets it, so "plain" must stay first; every later
  // level is measured against it.
  double plainRms = 0;
  for (const Case& c : cases) {
    // The case name also names the exported WAV, so no case may be called "tone", which is the
    // source file.
    const std::string song = dir / (std::string(c.name) + ".m4a");
    // Each case encodes the same source afresh, leaving the tag and the mode as the only
    // differences.
    ASSERT_EQ(test::Run({"fdkaac", "-S", "-b", "128", "-o", song, wav}).status, 0);
    Tag(song, c.items);
    CommandResult r = test::Run({ToolPath(), "export", song, "--replaygain", c.mode});
    ASSERT_EQ(r.status, 0) << r.err;
    const double rms = Rms(WavSamples(dir / (std::string(c.name) + ".wav")));
    if (plainRms == 0) plainRms = rms;
    // The tolerance is 0.1 dB, since this measures 16-bit samples after a lossy encode, not the
    // bare factor.
    EXPECT_NEAR(20 * std::log10(rms / plainRms), c.expectDb, 0.1) << c.name;
  }
}

}  // namespace
}  // namespace lumo::test
