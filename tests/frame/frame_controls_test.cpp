// Each control of the window under the pointer, pressed and released: its
// tooltip, cursor and highlight, whether the press drags the window, and
// what the release does. One table of cases over a list of eight entries.
#include <gtest/gtest.h>

#include <functional>

#include "engine/effect_values.h"
#include "frame_fixture.h"
#include "graphics/skin.h"
#include "settings/settings.h"

namespace lumo::test {
namespace {

using Calls = std::vector<std::string>;

// Adds two things to the fixture for the table's checks: a pixel comparison against the highlight
// image and short access to the frame's state. The check functions receive this object, so they
// can reach the playlist, settings and recorded services as well.
class FrameControlsTest : public FrameTest {
 public:
  // True when the composed window shows the highlight image's sprite at (x, y).
  bool ShowsSprite(int x, int y, const SpriteRect& s) const {
    // Compares the whole sprite pixel by pixel and stops at the first difference. Both surfaces
    // are read at the same offset (dx, dy), one from the window position and one from the sprite's
    // place in the image.
    for (int dy = 0; dy < s.h; ++dy)
      for (int dx = 0; dx < s.w; ++dx)
        if (skin.compositionSurface->PixelAt(x + dx, y + dy) !=
            skin.highlightSurface->PixelAt(s.x + dx, s.y + dy))
          return false;
    return true;
  }
  ShellState& State() { return frame_->state(); }
};

// One row of the table. The rows use designated initialisers, so a field left out takes the
// default given here, and the fields must be named in the order of this declaration.
struct ControlCase {
  const char* name;
  int x, y;
  const char16_t* tip;
  // Null skips the highlight check. A row that sets it must point at one of the five buttons the
  // test searches.
  const SpriteRect* lit = nullptr;  // shown at the control's corner under the pointer
  CursorShape cursor = CursorShape::kArrow;
  bool pressDrags = false;  // the press moves the window
  // Compared exactly, so the default empty list demands a release without any logged call.
  // Tooltip, cursor and lyric line clears are kept in separate fields of the fake and do not
  // appear here.
  Calls released = {};      // the window calls of the release
  // Runs after the frame of the release, for effects that leave no logged call.
  std::function<void(FrameControlsTest&)> check = nullptr;
};

// The positions are window pixels. The two bitrate rows expect all five menu checks cleared and
// then one set, 40013 plus the new index: index 4 gives 40017. Keep "stop" first: it expects a
// lyricLineClears of 1, and that counter is not reset between the rows.
const ControlCase kCases[] = {
    {.name = "stop",
     .x = 105,
     .y = 110,
     .tip = u"停止",
     .lit = &kStopLit,
     .check = [](auto& t) { EXPECT_EQ(t.services_.lyricLineClears, 1); }},
    {.name = "play",
     .x = 128,
     .y = 110,
     .tip = u"播放",
     .lit = &kPlayLit,
     .check = [](auto& t) { EXPECT_FALSE(t.State().songLineNotice.empty()); }},  // no such file
    {.name = "next",
     .x = 150,
     .y = 110,
     .tip = u"下一首",
     .lit = &kNextLit,
     .check = [](auto& t) { EXPECT_EQ(t.playlist_.currentSongNo, 2); }},
    {.name = "record", .x = 170, .y = 110, .tip = u"录音", .lit = &kRecordLit},
    {.name = "open",
     .x = 190,
     .y = 110,
     .tip = u"打开",
     .lit = &kOpenLit,
     .released = {"ChooseFiles"}},
    {.name = "song progress",
     .x = 20,
     .y = 9,
     .tip = u"歌曲进度",
     .check = [](auto& t) { EXPECT_EQ(t.State().seek.position, 0); }},  // the thumb at the start
    {.name = "song progress's tooltip over the bitrate button",
     .x = 20,
     .y = 14,
     .tip = u"歌曲进度",
     .released = {"Check 40013 0", "Check 40014 0", "Check 40015 0", "Check 40016 0",
                  "Check 40017 0", "Check 40017 1"}},
    {.name = "song information", .x = 100, .y = 18, .tip = u"歌曲资讯", .pressDrags = true},
    {.name = "bitrate",
     .x = 30,
     .y = 18,
     .tip = u"改变压缩率",
     .released = {"Check 40013 0", "Check 40014 0", "Check 40015 0", "Check 40016 0",
                  "Check 40017 0", "Check 40017 1"},
     .check = [](auto& t) { EXPECT_EQ(t.settings.bitrateIndex, 4); }},
    {.name = "lyrics", .x = 220, .y = 110, .tip = u"歌詞", .released = {"LyricMode 1"}},
    {.name = "equalizer",
     .x = 257,
     .y = 104,
     .tip = u"均衡器",
     .released = {"Check 40003 1", "Check 40005 0"}},
    {.name = "volume",
     .x = 257,
     .y = 114,
     .tip = u"音量调节",
     .check = [](auto& t) { EXPECT_EQ(t.settings.volume, 50); }},
    {.name = "version",
     .x = 50,
     .y = 105,
     .tip = u"LumoMP4's Homepage",
     .cursor = CursorShape::kHand},
    {.name = "minimise", .x = 255, .y = 8, .tip = u"", .released = {"MinimizeToTray"}},
    {.name = "close",
     .x = 275,
     .y = 8,
     .tip = u"",
     .check = [](auto& t) { EXPECT_EQ(t.State().frameStage, FrameStage::kClosing); }},
    {.name = "list row",
     .x = 100,
     .y = FrameTest::RowY(1),
     .tip = u"等待转档或档案损坏 !",
     .check = [](auto& t) { EXPECT_EQ(t.list().focusRow, 1); }},
    {.name = "scroll arrow down",
     .x = 268,
     .y = 83,
     .tip = u"",
     .check = [](auto& t) { EXPECT_EQ(t.list().scrollTop, 1); }},
    {.name = "scroll track below the thumb",
     .x = 268,
     .y = 74,
     .tip = u"",
     .check = [](auto& t) { EXPECT_EQ(t.list().scrollTop, 2); }},
    {.name = "face", .x = 5, .y = 60, .tip = u"", .pressDrags = true},
    {.name = "lyric panel while lyric mode is off",
     .x = 150,
     .y = 150,
     .tip = u"",
     .pressDrags = true},
};

// gtest has already run SetUp once, so each row first tears that down and builds a new frame. The
// move gets a frame of its own, so tooltip, cursor and highlight are checked before the button
// goes down.
TEST_F(FrameControlsTest, HoverPressAndReleaseOfEachControl) {
  for (const ControlCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    FillPlaylist(8);
    // A value other than the 50 that the volume row expects, so that row proves a change.
    settings.volume = 70;
    MoveTo(c.x, c.y);
    Frame();
    EXPECT_EQ(services_.tooltip, c.tip);
    EXPECT_EQ(services_.cursor, c.cursor);
    if (c.lit != nullptr) {
      const LayoutRect* area = nullptr;
      // The sprite is drawn from the button's corner, not from the pointer, so the button that
      // holds the point has to be found first.
      for (const LayoutRect* r :
           {&kStopButton, &kPlayButton, &kNextButton, &kRecordButton, &kOpenButton})
        if (r->Contains(c.x, c.y)) area = r;
      // Ends the whole test, not just this row, because area is dereferenced next.
      ASSERT_NE(area, nullptr);
      EXPECT_TRUE(ShowsSprite(area->left, area->top, *c.lit));
    }
    frame_->OnLeftDown();
    Frame();
    const Calls pressed = services_.Take();
    // A drag counts only as a single call that begins with "Drag "; its coordinates are not
    // compared here. The Take above also empties the log, so the one after the release sees the
    // release's calls alone.
    EXPECT_EQ(pressed.size() == 1 && pressed[0].rfind("Drag ", 0) == 0, c.pressDrags);
    Release();
    EXPECT_EQ(services_.Take(), c.released);
    if (c.check) c.check(*this);
  }
}

}  // namespace
}  // namespace lumo::test
