// A list row's tooltip tells what the song file is, as the decoder found
// it: AAC-LC, HE-AAC (SBR) or HE-AAC v2 (SBR and parametric stereo), its
// output rate and channels. Files made by fdkaac and ffmpeg; ffprobe says
// what each one is.
#include <gtest/gtest.h>

#include <map>

#include "frame_fixture.h"
#include "platform/code_page.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

struct Probed {
  std::string codec, rate, channels;
};

// ffprobe's profile, rate and channels in the tooltip's words.
Probed Probe(const std::string& path) {
  auto r = Run({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                "stream=profile,sample_rate,channels", "-of", "csv=p=0", path});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = r.out.substr(0, r.out.find('\n'));
  const size_t a = out.find(','), b = out.find(',', a + 1);
  static const std::map<std::string, std::string> names = {
      {"LC", "AAC-LC"}, {"HE-AAC", "HE-AAC"}, {"HE-AACv2", "HE-AAC v2"}};
  const auto name = names.find(out.substr(0, a));
  return {name == names.end() ? "?" + out : name->second, out.substr(a + 1, b - a - 1),
          out.substr(b + 1) == "1" ? "mono" : "stereo"};
}

TEST_F(FrameTest, TheRowTooltipNamesTheCodecTheDecoderFound) {
  struct Case {
    const char* media;  // made by
    const char* codec;
  } cases[] = {
      {"lc-stereo.m4a", "AAC-LC"},      // fdkaac -p 2
      {"lc-mono.m4a", "AAC-LC"},        // fdkaac -p 2, one channel
      {"he1-stereo.m4a", "HE-AAC"},     // fdkaac -p 5
      {"he2-stereo.m4a", "HE-AAC v2"},  // fdkaac -p 29
      {"ff-fast.m4a", "AAC-LC"},        // ffmpeg -c:a aac
  };
  for (const Case& c : cases) {
    if (!FileExists(Song(c.media))) GTEST_SKIP() << "no test media";
    playlist_.Clear();
    playlist_.AddEntry(Song(c.media), "曲目 001.m4a", "");
    frame_->OnMouseLeave();
    Frame();
    MoveTo(100, RowY(0));
    Frame();
    const Probed probed = Probe(Song(c.media));
    EXPECT_EQ(probed.codec, c.codec) << c.media;
    const std::string expected =
        "\r\n编码\t= " + probed.codec + " " + probed.rate + "Hz " + probed.channels + " ";
    const std::string tooltip = Utf16ToUtf8(services_.tooltip);
    EXPECT_NE(tooltip.find(expected), std::string::npos) << c.media << ":\n" << tooltip;
    EXPECT_NE(tooltip.find("\r\n档名\t= " + Song(c.media)), std::string::npos) << tooltip;
  }
}

// The file name line shows the path as the row does: a GBK name in a GBK
// locale decoded, never its raw bytes.
TEST_F(FrameTest, TheRowTooltipShowsTheFileNameDecoded) {
  if (!FileExists(Song("lc-stereo.m4a"))) GTEST_SKIP() << "no test media";
  TempDir dir;
  std::string gbk;
  ASSERT_TRUE(ConvertCodePage(kCodePageUtf8, kCodePageGbk, "曲目 002.m4a", &gbk));
  const std::string song = dir / gbk;
  WriteFile(song, ReadFile(Song("lc-stereo.m4a")));
  SetLocaleCodePage(kCodePageGbk);
  playlist_.AddEntry(song, gbk, "");
  MoveTo(100, RowY(0));
  Frame();
  SetLocaleCodePage(0);
  const std::string tooltip = Utf16ToUtf8(services_.tooltip);
  EXPECT_NE(tooltip.find("\r\n档名\t= " + dir.path() + "/曲目 002.m4a"), std::string::npos)
      << tooltip;
  EXPECT_EQ(playlist_.EntryAt(0)->path, song);
}

}  // namespace
}  // namespace lumo::test
