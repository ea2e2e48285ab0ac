// The list under the user's hand, on the frame's own clock: the view
// follows a song change only after the hand has left the list alone for a
// few seconds; the removal of the current song stops it and empties the
// song line.
#include <gtest/gtest.h>

#include <functional>

#include "frame_fixture.h"
#include "playlist/playlist.h"
#include "shell/frame/key_codes.h"
#include "support/play_button.h"

namespace lumo::test {
namespace {

class ListHandTest : public FrameTest {
 public:
  void DoWheel(int d) { Wheel(d); }
  void DoMove(int x, int y) { MoveTo(x, y); }
  void DoFrames(int ms) { Frames(ms); }
  void Leave() { frame_->OnMouseLeave(); }
};

struct FollowCase {
  const char* name;
  std::function<void(ListHandTest&)> hand;  // what the hand did before the song change
  int scrollTopAfter;
};

const FollowCase kFollowCases[] = {
    {"an untouched list follows", [](ListHandTest& t) { t.Leave(); }, 8},
    {"a list scrolled a moment ago stays",
     [](ListHandTest& t) {
       t.DoMove(100, 40);
       t.DoWheel(-1);
       t.Leave();
       t.DoFrames(2000);
     },
     1},
    {"a list scrolled long ago follows",
     [](ListHandTest& t) {
       t.DoMove(100, 40);
       t.DoWheel(-1);
       t.Leave();
       t.DoFrames(6000);
     },
     8},
    {"a pointer resting on the list keeps it",
     [](ListHandTest& t) {
       t.DoMove(100, 40);
       t.DoFrames(6000);
     },
     0},
};

TEST_F(ListHandTest, TheViewFollowsTheSongOnlyWhenTheHandIsAway) {
  for (const FollowCase& c : kFollowCases) {
    SCOPED_TRACE(c.name);
    FillPlaylist(20);
    playlist_.currentSongNo = 10;
    Frames(6000);  // start-up's own moves are long past
    c.hand(*this);
    frame_->NextCommand();  // song 11
    EXPECT_EQ(list().scrollTop, c.scrollTopAfter);
    TearDown();
    services_ = FakeServices();
    SetUp();
  }
}

TEST_F(ListHandTest, RemovingThePlayingSongStopsItAndEmptiesTheSongLine) {
  playlist_.AddEntry(Song("he2-stereo.m4a"), "a.m4a", "");
  playlist_.AddEntry(Song("short-lc.m4a"), "b.m4a", "");
  playlist_.currentSongNo = 1;
  frame_->StartSong();
  Frames(200);
  ASSERT_TRUE(engine_->IsOpen());
  ASSERT_TRUE(PlayButtonShowsPauseSymbol(skin));
  const auto songLine = [&] {
    std::vector<uint32_t> pixels;
    for (int y = 14; y <= 23; ++y)
      for (int x = 72; x <= 279; ++x) pixels.push_back(skin.compositionSurface->PixelAt(x, y));
    return pixels;
  };
  std::vector<uint32_t> empty;
  for (int y = 14; y <= 23; ++y)
    for (int x = 72; x <= 279; ++x) empty.push_back(skin_[y * kWindowWidth + x]);
  ASSERT_NE(songLine(), empty);
  list().selection = {0};
  list().focusRow = 0;
  Key(xkey::kDelete);
  Frames(200);
  EXPECT_FALSE(engine_->IsOpen());
  EXPECT_FALSE(PlayButtonShowsPauseSymbol(skin));
  EXPECT_EQ(songLine(), empty) << "the song line shows the bare skin";
  EXPECT_EQ(Order(), "b");
}

}  // namespace
}  // namespace lumo::test
