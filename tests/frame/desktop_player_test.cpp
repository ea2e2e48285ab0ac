// What the desktop's media controls are told about the current song.
#include "shell/frame/desktop_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "playlist/playlist.h"
#include "settings/settings.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

TEST(DesktopPlayerTest, TheSongsTagsFollowItsFileAsItIsRetagged) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::TempDir dir;
  const std::string song = dir / "song.m4a";
  std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song);
  TagRecord tags;
  tags.title = "First";
  tags.artist = "Somebody";
  ASSERT_EQ(WriteTags(song, tags), 0);
  Playlist playlist;
  playlist.AddEntry(song, "song.m4a", "");
  playlist.currentSongNo = 1;
  EffectValues effects;
  PlaybackEngine engine(effects, nullptr, nullptr);
  Settings settings;
  DesktopPlayer player(&engine, PlayerCommands{}, playlist, settings);

  MprisMetadata m = player.Metadata();
  EXPECT_EQ(m.title, "First");
  EXPECT_EQ(m.artist, "Somebody");
  EXPECT_EQ(player.Metadata().title, "First");  // asked again: the same

  // The file is rewritten (the tag editor's way): the new tags are told.
  tags.title = "Second, a longer title";
  tags.artist.clear();
  ASSERT_EQ(WriteTags(song, tags), 0);
  m = player.Metadata();
  EXPECT_EQ(m.title, "Second, a longer title");
  EXPECT_EQ(m.artist, "");

  // Without tags the entry's title stands.
  ASSERT_EQ(WriteTags(song, TagRecord{}), 0);
  EXPECT_EQ(player.Metadata().title, "song");
}

}  // namespace
}  // namespace lumo
