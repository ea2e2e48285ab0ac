// A playlist entry's title and tag texts are cut at their exact byte
// limits: 259 bytes of title, 40 of title tag (ASCII: no character to
// respect, so the cut is exactly at the limit).
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "support/test_support.h"

namespace lumo {
namespace {

TEST(EntryCutTest, AsciiTitlesAndTagsStopAtTheirByteLimits) {
  SetAnsiCodePage(kCodePageGbk);
  Playlist playlist;
  const std::string at(kTitleMaxBytes, 't'), past(kTitleMaxBytes + 1, 'u');
  playlist.AddEntry("/m/" + at + ".m4a", at + ".m4a", "");
  playlist.AddEntry("/m/" + past + ".m4a", past + ".m4a", "");
  EXPECT_EQ(playlist.EntryAt(0)->title, at);
  EXPECT_EQ(playlist.EntryAt(1)->title, past.substr(0, 259));

  test::TempDir dir;
  struct Case {
    std::string tag, kept;
  } cases[] = {
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(39, 'b') + "cd", std::string(39, 'b') + "c"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string song = dir / ("song" + std::to_string(n++) + ".m4a");
    ASSERT_EQ(test::Run({"ffmpeg", "-v", "error", "-i", test::TestData("short-lc.m4a"), "-c",
                         "copy", "-metadata", "title=" + c.tag, song})
                  .status,
              0);
    playlist.Clear();
    playlist.AddEntry(song, "song.m4a", "");
    ASSERT_EQ(ReadEntryInfo(playlist.EntryAt(0)), 0);
    EXPECT_EQ(playlist.EntryAt(0)->tagTitle, c.kept) << c.tag.size();
  }
  SetAnsiCodePage(0);
}

}  // namespace
}  // namespace lumo
