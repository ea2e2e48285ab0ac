// The picture the frame composes, checked against the skin art and the
// layout: what must stay as the skin drew it, where the sprites go, and
// the colours of the list, the scroll bar and the seek bar.
#include <gtest/gtest.h>

#include "convert/conversion_queue.h"
#include "frame_fixture.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "settings/settings.h"

namespace lumo::test {
namespace {

class FramePictureTest : public FrameTest {
 protected:
  uint32_t At(int x, int y) const { return skin.compositionSurface->PixelAt(x, y); }
  uint32_t Colour(uint32_t bgr) const {
    return skin.compositionSurface->PixelOf(Rgb{static_cast<uint8_t>(bgr),
                                                static_cast<uint8_t>(bgr >> 8),
                                                static_cast<uint8_t>(bgr >> 16)});
  }
  uint32_t Skin(int x, int y) const { return skin_[y * kWindowWidth + x]; }
  // True when the w x h block at (x, y) shows the highlight image's block at (sx, sy).
  bool ShowsSprite(int x, int y, int w, int h, int sx, int sy) const {
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx)
        if (At(x + dx, y + dy) != skin.highlightSurface->PixelAt(sx + dx, sy + dy)) return false;
    return true;
  }
  bool ShowsSkin(const Rect& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != Skin(x, y)) return false;
    return true;
  }
  // The number of pixels in r with exactly this colour.
  int CountColour(const Rect& r, uint32_t bgr) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == Colour(bgr);
    return n;
  }
};

TEST_F(FramePictureTest, TheFirstFramesShowTheSkinWithVersionBitrateIndicatorsAndSeekBar) {
  // Drawn areas: the version text, the seek bar, the bitrate text and the
  // volume bar; everything else is the skin as composed.
  const Rect version{14, 101, 93, 116}, seek{8, 1, 247, 13}, bitrate{21, 14, 55, 24},
      volumeBar{247, 111, 267, 118};
  int changedOutside = 0, changedInVersion = 0;
  for (int y = 0; y < kWindowHeight; ++y) {
    for (int x = 0; x < kWindowWidth; ++x) {
      if (At(x, y) == Skin(x, y)) continue;
      auto in = [&](const Rect& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      };
      if (in(version))
        ++changedInVersion;
      else if (!in(seek) && !in(bitrate) && !in(volumeBar))
        ++changedOutside;
    }
  }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInVersion, 40);
  // Volume 100: the whole 20-pixel fill.
  EXPECT_EQ(settings.volume, 100);
  EXPECT_TRUE(ShowsSprite(247, 111, 20, 7, 152, 7));
  // Equalizer and lyric mode off: the skin.
  EXPECT_TRUE(ShowsSkin({247, 101, 267, 108}));
  EXPECT_TRUE(ShowsSkin({211, 100, 229, 119}));
  // "48kb" in white.
  EXPECT_GE(CountColour(bitrate, 0xFFFFFF), 3);
  // The seek bar at 0: the thumb at the left, the empty channel beside it.
  EXPECT_TRUE(ShowsSprite(8, 3, 33, 10, 119, 0));
  EXPECT_EQ(At(100, 6), Colour(0x000000));
  EXPECT_EQ(At(100, 7), Colour(0x17120A));
  EXPECT_EQ(At(100, 8), Colour(0x433B2F));
  EXPECT_EQ(At(100, 9), Colour(0x8F8779));
  EXPECT_EQ(At(229, 7), Colour(0x8F8779));
  EXPECT_EQ(services_.presents, 2);  // the first frame and the first pass
}

TEST_F(FramePictureTest, ListRowsSelectionAndScrollBar) {
  FillPlaylist(6);
  playlist_.currentSongNo = 1;
  Click(100, RowY(1));
  // With six entries the rows use the narrow list and the scroll bar shows.
  const int L = 25, R = 262;
  EXPECT_EQ(At(R, 45), Colour(0x6D5C42));  // row 1's band right of the text
  EXPECT_EQ(At(R - 5, 52), Colour(0x6D5C42));
  EXPECT_EQ(At(L - 2, 29), Skin(L - 2, 29));            // row 0 has none
  EXPECT_GT(CountColour({L, 30, R, 42}, 0x00FFFF), 5);  // the current song in yellow
  EXPECT_GT(CountColour({L, 42, R, 54}, 0x00FF00), 5);  // the selected row in green
  EXPECT_EQ(CountColour({L, 54, R, 90}, 0x00FF00), 0);  // the others in white
  EXPECT_GT(CountColour({L, 54, R, 66}, 0xFFFFFF), 5);
  // The focus frame of row 1 around the band.
  EXPECT_EQ(At(L - 1, 41), Colour(0x574A35));
  EXPECT_EQ(At(L - 1, 53), Colour(0x574A35));
  EXPECT_EQ(At(L - 2, 45), Colour(0x574A35));
  EXPECT_EQ(At(R + 1, 45), Colour(0x574A35));
  // Scroll bar: thumb 36 pixels from y 41, arrows above and below.
  EXPECT_EQ(At(266, 43), Colour(0x57472B));
  EXPECT_EQ(At(266, 74), Colour(0x57472B));
  EXPECT_EQ(At(266, 80), Colour(0x57472B));  // down arrow's face
  EXPECT_EQ(At(269, 33), Colour(0xC0B2A8));  // up arrow's glyph tip (R - 5, T - 8)
  EXPECT_EQ(list().thumbTop, 41);
  EXPECT_EQ(list().thumbHeight, 36);
  Wheel(-1);
  EXPECT_EQ(list().thumbTop, 42);
}

TEST_F(FramePictureTest, FiveEntriesUseTheWideRowsWithoutScrollBar) {
  FillPlaylist(5);
  Click(100, RowY(0));
  EXPECT_EQ(At(274, 33), Colour(0x6D5C42));  // the band reaches the wide rows' end
  EXPECT_EQ(At(274 + 1, 33), Colour(0x574A35));
  EXPECT_TRUE(list().scrollTrack.IsUnset());
  EXPECT_TRUE(ShowsSkin({23, 91, 277, 95}));
}

TEST_F(FramePictureTest, AConvertingRowIsDarkenedBeyondItsPercent) {
  FillPlaylist(3);
  SetConversionTarget("/m/s1.m4a");  // the worker writes entry 1
  conversionProgress_ = 40.0f;
  Frames(120);
  const int L = 25, R = 274, width = R - L + 4;  // five entries or fewer: the wide rows
  const int f = width * 40 / 100;
  EXPECT_EQ(At(L - 2 + f, 42), Colour(0x695945));
  EXPECT_EQ(At(L - 2 + width - 1, 42), Colour(0x695945));
  EXPECT_NE(At(L - 2 + f - 1, 42), Colour(0x695945));
  conversionProgress_ = 90.0f;
  Frames(120);  // the band follows the percent without other changes
  EXPECT_NE(At(L - 2 + f, 42), Colour(0x695945));
  conversionProgress_ = 0.0f;
}

TEST_F(FramePictureTest, EachConvertingRowShowsItsOwnPercent) {
  FillPlaylist(4);
  struct Row {
    int entry;
    float percent;
  } rows[] = {{0, 30.0f}, {2, 70.0f}, {3, 5.0f}};
  SetConversionSource([&] {
    std::vector<ConvertingFile> files;
    for (const Row& r : rows)
      files.push_back({"/m/s" + std::to_string(r.entry) + ".m4a", r.percent});
    return files;
  });
  Frames(120);
  const int L = 25, R = 274, width = R - L + 4;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    const int y = 30 + kRowHeight * r.entry;
    const int f = static_cast<int>(width * r.percent / 100);
    EXPECT_EQ(At(L - 2 + f, y), Colour(0x695945));
    EXPECT_NE(At(L - 2 + f - 1, y), Colour(0x695945));
  }
  EXPECT_NE(At(L - 2 + width - 1, 30 + kRowHeight), Colour(0x695945));  // entry 1 is not converting
  rows[1].percent = 90.0f;
  Frames(120);  // one job's band follows its percent, the others stay
  EXPECT_NE(At(L - 2 + static_cast<int>(width * 0.7f), 30 + 2 * kRowHeight), Colour(0x695945));
  EXPECT_EQ(At(L - 2 + static_cast<int>(width * 0.3f), 30), Colour(0x695945));
}

TEST_F(FramePictureTest, HoverHighlightsAndTooltips) {
  MoveTo(105, 110);
  Frame();
  EXPECT_TRUE(ShowsSprite(99, 100, 17, 20, 0, 0));
  EXPECT_EQ(services_.tooltip, u"停止");
  MoveTo(150, 110);
  Frame();
  EXPECT_TRUE(ShowsSkin({99, 100, 116, 120}));
  EXPECT_TRUE(ShowsSprite(141, 100, 17, 20, 34, 0));
  EXPECT_EQ(services_.tooltip, u"下一首");
  MoveTo(50, 105);
  Frame();
  EXPECT_EQ(services_.cursor, CursorShape::kHand);
  EXPECT_EQ(services_.tooltip, u"LumoMP4's Homepage");
  EXPECT_EQ(At(50, 111), Colour(0xB9874E));
  MoveTo(170, 110);  // the record button: another text although both once shared an id
  Frame();
  EXPECT_EQ(services_.tooltip, u"录音");
  EXPECT_EQ(services_.cursor, CursorShape::kArrow);
  FillPlaylist(2);
  MoveTo(100, RowY(1));
  Frame();
  EXPECT_EQ(services_.tooltip, u"等待转档或档案损坏 !");
  frame_->OnMouseLeave();
  Frame();
  EXPECT_EQ(services_.tooltip, u"");
}

// A song whose folder is away is dimmed and its tooltip says why.
TEST_F(FramePictureTest, ASongAwayIsDimmedAndSaysWhy) {
  FillPlaylist(3);
  playlist_.currentSongNo = 3;
  playlist_.EntryAt(1)->absent = true;  // its /m folder is not there
  frame_->state().flags.listDirty = true;
  Frame();
  const int L = 25, R = 274;
  EXPECT_GT(CountColour({L, 42, R, 54}, 0x808080), 5);
  EXPECT_EQ(CountColour({L, 42, R, 54}, 0xFFFFFF), 0);
  EXPECT_GT(CountColour({L, 30, R, 42}, 0xFFFFFF), 5);  // the others as they were
  MoveTo(100, RowY(1));
  Frame();
  EXPECT_EQ(services_.tooltip,
            u"档案所在的文件夹不在 (磁盘或网络共享未连接 ?)\r\n档名\t= /m/s1.m4a");
}

TEST_F(FramePictureTest, AClickBesideTheSeekThumbMovesItThere) {
  Click(200, 7);
  const int position = frame_->state().seek.position;
  EXPECT_NEAR(position, (200 - 16 - 8) * 1000 / 206, 1);
  const int left = 8 + position * 206 / 1000;
  EXPECT_TRUE(ShowsSprite(left, 3, 33, 10, 119, 0));
  EXPECT_EQ(At(left - 1, 7), Colour(0xBCA176));  // the played part
  EXPECT_EQ(engine_->pendingSeek(), -1.0);       // no song: nothing to seek
}

}  // namespace
}  // namespace lumo::test
