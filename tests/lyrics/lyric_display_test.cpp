// The lyric panel and the desktop lyric line, drawn for real: the panel
// into a composition surface with the font renderer, the line into an
// overlay window kept in memory.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "lyrics/lyric_line_renderer.h"
#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/overlay_window_memory.h"
#include "settings/settings.h"

namespace lumo {
namespace {

constexpr OverlayScreen kScreen{0, 1920, 1039};

class LyricDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCodePage(kCodePageUtf8);
    surface_ = Surface::Create(300, 220, kFormat32);
    GameToolInit(tool_, surface_.get());
    SetFontSurface(surface_.get(), &tool_);
    FontInit(kLatinFace, 9, FrameChineseFace(9).c_str(), 9);
    tool_.surfaceMemory = surface_->Lock();
    SetLyricPanelRestorer([this] {
      for (int y = kLyricPanelTop; y <= kLyricPanelBottom; ++y)
        for (int x = 0; x < 300; ++x) surface_->SetPixel(x, y, 0);
    });
    SetOverlayWindowSystem(&overlays_);
  }
  void TearDown() override {
    DestroyLyricWindow(lyrics_);
    SetOverlayWindowSystem(nullptr);
    SetMainWindowReshaper(nullptr);
    SetLyricPanelRestorer(nullptr);
    tool_.surfaceMemory = nullptr;
    surface_->Unlock();
    FontFree();
    GameToolFree(tool_);
    SetAnsiCodePage(0);
  }

  // The colours of a panel row's pixels (0x00BBGGRR), by how many pixels
  // have each; of its columns from x0 up to x1 only when given.
  std::map<uint32_t, int> RowColours(int row, int x0 = 0, int x1 = 300) const {
    std::map<uint32_t, int> colours;
    int top = kLyricPanelTop + row * kLyricRowStep;
    for (int y = top; y < top + kLyricRowStep; ++y) {
      for (int x = x0; x < x1; ++x) {
        Rgb c = surface_->ColourAt(x, y);
        if (c.r || c.g || c.b) ++colours[uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r];
      }
    }
    return colours;
  }
  // The colour drawn at full coverage: the row's brightest colour (the
  // glyphs' edges blend it with the black background).
  uint32_t RowColour(int row) const {
    uint32_t best = 0;
    int bestSum = -1;
    for (auto [colour, n] : RowColours(row)) {
      int sum = int(colour & 0xFF) + int(colour >> 8 & 0xFF) + int(colour >> 16);
      if (sum > bestSum) best = colour, bestSum = sum;
    }
    return best;
  }
  // A panel row's pixels.
  std::vector<uint32_t> RowPixels(int row) const {
    std::vector<uint32_t> pixels;
    int top = kLyricPanelTop + row * kLyricRowStep;
    for (int y = top; y < top + kLyricRowStep; ++y) {
      for (int x = 0; x < 300; ++x) pixels.push_back(surface_->PixelAt(x, y));
    }
    return pixels;
  }
  MemoryOverlayWindow* Window() {
    return overlays_.windows.empty() ? nullptr : overlays_.windows[0];
  }

  std::unique_ptr<Surface> surface_;
  GameTool tool_;
  MemoryOverlayWindowSystem overlays_{kScreen};
  LyricState lyrics_;
  Settings settings_;
  std::string lyricFile_;
};

TEST_F(LyricDisplayTest, FadesAcrossFramesAfterALineChange) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText(
      "[00:10.00]first line\n[00:20.00]second line\n[00:30.00]third\n[00:40.00]x\n");
  // Right after the start: the first line in row 2, the next two below.
  RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);
  EXPECT_TRUE(RowColours(0).empty());
  EXPECT_TRUE(RowColours(1).empty());
  EXPECT_EQ(RowColour(3), kLyricNormalColour);
  EXPECT_EQ(RowColour(4), kLyricNormalColour);
  for (int i = 0; i < 6; ++i) RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);

  // The line changes: the current row fades in over five frames, the row
  // before it back to normal over nine.
  const int levels[] = {0, 64, 127, 191, 254, 254, 254, 254, 254, 254};
  uint64_t redrawsBefore = LyricWindowRedraws();
  for (int frame = 0; frame < 10; ++frame) {
    int g = 16 - 4 * frame, f = 16 - 2 * frame;
    RunLyricStep(lyrics_, settings_, 1960, "", &lyricFile_, 33);
    EXPECT_EQ(RowColour(2), CurrentLineColour(g < 0 ? -4 : g)) << "frame " << frame;
    EXPECT_EQ(RowColour(1), PreviousLineColour(f < 0 ? -2 : f)) << "frame " << frame;
    EXPECT_EQ(lyrics_.windowLevel, levels[frame]) << "frame " << frame;
    EXPECT_EQ(lyrics_.windowText, "second line");
  }
  EXPECT_EQ(RowColour(2), kLyricHighlightColour);
  EXPECT_EQ(RowColour(1), kLyricNormalColour);
  // One redraw per level, none while nothing changes.
  EXPECT_EQ(LyricWindowRedraws() - redrawsBefore, 5u);
  // The fade colours at their ends are the two named colours.
  EXPECT_EQ(CurrentLineColour(16), kLyricNormalColour);
  EXPECT_EQ(PreviousLineColour(16), kLyricHighlightColour);
  EXPECT_EQ(CurrentLineColour(8), 0xAF925Eu);  // 248-73, 226-80, 172-78
}

TEST_F(LyricDisplayTest, NoLyricsNoticeOnceAndEmptyLine) {
  ToggleLyricMode(lyrics_);
  lyrics_.windowText = "old";
  lyrics_.timeline.LoadText("");
  RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);
  int y0 = kLyricPanelTop + (kLyricPanelBottom - kLyricPanelTop - 32) / 2;
  int lit = 0;
  for (int y = y0; y < y0 + 32; ++y)
    for (int x = 0; x < 300; ++x) lit += surface_->ColourAt(x, y) == Rgb{0xAC, 0xE2, 0xF8};
  EXPECT_GT(lit, 20);
  EXPECT_EQ(lyrics_.windowText, "");
  EXPECT_EQ(lyrics_.timeline.currentLineFade, 0);
  // Later frames draw nothing.
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 300; ++x) surface_->SetPixel(x, y, 0);
  RunLyricStep(lyrics_, settings_, 100, "", &lyricFile_, 33);
  EXPECT_TRUE(RowColours(2).empty());
}

TEST_F(LyricDisplayTest, WindowPictureIsBlueWithAWhiteOutline) {
  ToggleLyricMode(lyrics_);
  MemoryOverlayWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->x, 0);
  EXPECT_EQ(w->width, 1920);
  EXPECT_GE(w->height, 120);  // the character height, and the face's ascent and descent
  EXPECT_EQ(w->y + w->height - 1, kScreen.availableBottom);
  EXPECT_TRUE(w->visible());
  lyrics_.windowText = "Moon gjy 月亮";
  lyrics_.windowLevel = 200;
  DrawLyricWindow(lyrics_);
  // No ink in the first or the last row: the line is not cut at either edge.
  for (int x = 0; x < w->width; ++x) {
    ASSERT_EQ(w->pixels[x], 0u) << x;
    ASSERT_EQ(w->pixels[static_cast<size_t>(w->height - 1) * w->width + x], 0u) << x;
  }
  int outline = 0, text = 0;
  for (uint32_t p : w->pixels) {
    uint32_t a = p >> 24, r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    ASSERT_EQ(a, b);
    ASSERT_LE(r, a);
    ASSERT_EQ(r, g);
    if (a == 200 && r == 200) ++outline;
    if (a == 200 && r == 0) ++text;
  }
  EXPECT_GT(outline, 200);
  EXPECT_GT(text, 200);
}

TEST_F(LyricDisplayTest, ToggleMakesOneWindowAndReshapes) {
  std::vector<bool> shapes;
  SetMainWindowReshaper([&](bool tall) { shapes.push_back(tall); });
  for (int i = 0; i < 4; ++i) ToggleLyricMode(lyrics_);
  EXPECT_EQ(overlays_.windows.size(), 1u);
  EXPECT_EQ(LyricWindowFontCount(), 1);
  EXPECT_EQ(shapes, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(Window()->visible());
  EXPECT_EQ(lyrics_.lyricMode, 0);
}

TEST_F(LyricDisplayTest, LongLinesTakeANarrowerFont) {
  ToggleLyricMode(lyrics_);
  lyrics_.windowLevel = 254;
  lyrics_.windowText = std::string(40, 'W') + "很长很长很长的一行歌词很长很长很长";
  DrawLyricWindow(lyrics_);
  EXPECT_GT(LyricWindowFontUsed(), 0);
  EXPECT_EQ(LyricWindowFontCount(), LyricWindowFontUsed() + 1);
  lyrics_.windowText = "short";
  DrawLyricWindow(lyrics_);
  EXPECT_EQ(LyricWindowFontUsed(), 0);
}

TEST_F(LyricDisplayTest, TransientMessageHoldsForOneSecond) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText("[00:00.00]line\n");
  for (int i = 0; i < 8; ++i) RunLyricStep(lyrics_, settings_, 100, "", &lyricFile_, 33);
  EXPECT_EQ(PitchMessageText(-3), "降调-3");
  EXPECT_EQ(PitchMessageText(0), "原调");
  EXPECT_EQ(TempoMessageText(20), "升速+20");
  EXPECT_EQ(TempoMessageText(-5), "降速-5");
  ShowPitchMessage(lyrics_, 1);
  std::string gbk;
  ConvertCodePage(kCodePageUtf8, kCodePageGbk, "升调+1", &gbk);
  EXPECT_EQ(lyrics_.windowText, gbk);
  int elapsed = 0;
  while (lyrics_.windowText != "line" && elapsed < 5000) {
    RunLyricStep(lyrics_, settings_, 100, "", &lyricFile_, 33);
    elapsed += 33;
  }
  EXPECT_GE(elapsed, 1000);
  EXPECT_LE(elapsed, 1100);
}

// Without a restorer the captured background comes back into the captured
// surface before each drawing.
TEST_F(LyricDisplayTest, PanelRestoresTheCapturedBackground) {
  SetLyricPanelRestorer(nullptr);
  tool_.surfaceMemory = nullptr;
  surface_->Unlock();
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 300; ++x) surface_->SetPixel(x, y, 0x123456);
  CaptureLyricPanelBackground(*surface_, tool_);
  tool_.surfaceMemory = surface_->Lock();
  lyrics_.timeline.LoadText("[00:00]WWWWWWWWWWWWWWWWWWWWWWWWW\n[00:05]i\n");
  RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);
  RunLyricStep(lyrics_, settings_, 500, "", &lyricFile_, 33);
  // Row 1 now shows the first line, row 2 a short one: the long line's
  // pixels at the edges of row 2 are background again.
  int top = kLyricPanelTop + 2 * kLyricRowStep;
  int background = 0;
  for (int y = top; y < top + kLyricRowStep; ++y)
    for (int x = 0; x < 60; ++x) background += surface_->PixelAt(x, y) == 0x123456;
  EXPECT_EQ(background, 60 * kLyricRowStep);
  EXPECT_EQ(tool_.surfaceMemory, surface_->Row(0));
}

// A step repaints only the rows whose text or colour changed: a mark left
// in a row survives while its row stays as it is.
TEST_F(LyricDisplayTest, AStepRepaintsOnlyTheRowsThatChange) {
  SetLyricPanelRestorer(nullptr);
  tool_.surfaceMemory = nullptr;
  surface_->Unlock();
  CaptureLyricPanelBackground(*surface_, tool_);
  tool_.surfaceMemory = surface_->Lock();
  lyrics_.timeline.LoadText(
      "[00:00]zero\n[00:05]one\n[00:10]two\n[00:15]three\n[00:20]four\n[00:25]five\n");
  auto step = [&](int32_t position) {
    RunLyricStep(lyrics_, settings_, position, "", &lyricFile_, 33);
  };
  const uint32_t mark = 0x123456;
  auto markRows = [&] {
    for (int row = 0; row < 5; ++row)
      surface_->SetPixel(1, kLyricPanelTop + row * kLyricRowStep + 8, mark);
  };
  auto marked = [&] {
    std::vector<int> rows;
    for (int row = 0; row < 5; ++row)
      if (surface_->PixelAt(1, kLyricPanelTop + row * kLyricRowStep + 8) == mark)
        rows.push_back(row);
    return rows;
  };
  for (int i = 0; i < 10; ++i) step(1000);  // "two" current, every fade done
  markRows();
  step(1000);  // nothing changed: nothing drawn
  EXPECT_EQ(marked(), (std::vector<int>{0, 1, 2, 3, 4}));
  step(1460);  // "three": every row shows another line
  EXPECT_TRUE(marked().empty());
  markRows();
  step(1460);  // the fades: the row before the current one and the current one
  EXPECT_EQ(marked(), (std::vector<int>{0, 3, 4}));
  for (int i = 0; i < 4; ++i) step(1460);  // the current row's fade is done
  markRows();
  step(1460);
  EXPECT_EQ(marked(), (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(LyricDisplayTest, NothingDrawnWithoutAWindowSystem) {
  SetOverlayWindowSystem(nullptr);
  ToggleLyricMode(lyrics_);
  EXPECT_FALSE(LyricWindowExists());
  uint64_t before = LyricWindowRedraws();
  lyrics_.windowText = "x";
  DrawLyricWindow(lyrics_);
  EXPECT_EQ(LyricWindowRedraws(), before);
}

// While the song's lyrics are searched for, the panel says so in one
// line; when the search ends without lines, the notice replaces it.
TEST_F(LyricDisplayTest, SearchLineThenTheNotice) {
  ToggleLyricMode(lyrics_);
  auto panel = [this] {
    std::vector<Rgb> pixels;
    for (int y = kLyricPanelTop; y <= kLyricPanelBottom; ++y)
      for (int x = 0; x < 300; ++x) pixels.push_back(surface_->ColourAt(x, y));
    return pixels;
  };
  auto clear = [this] {
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 300; ++x) surface_->SetPixel(x, y, 0);
  };
  lyrics_.timeline.LoadText("");
  RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);
  const std::vector<Rgb> notice = panel();
  clear();
  lyrics_.timeline.LoadText("");
  RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33, true);
  const std::vector<Rgb> searching = panel();
  EXPECT_FALSE(RowColours(2).empty());
  EXPECT_NE(searching, notice);
  // Drawn once while nothing changes.
  clear();
  RunLyricStep(lyrics_, settings_, 100, "", &lyricFile_, 33, true);
  EXPECT_TRUE(RowColours(2).empty());
  // The search ends: the notice.
  RunLyricStep(lyrics_, settings_, 200, "", &lyricFile_, 33, false);
  EXPECT_EQ(panel(), notice);
  EXPECT_EQ(lyrics_.windowText, "");
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// A line with word times, drawn at the middle of each word: the panel's
// current row is in the highlight colour up to there and in the normal
// colour after it (full-coverage pixels have exactly the colour drawn).
TEST_F(LyricDisplayTest, KaraokeFillsTheCurrentLineWordByWord) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText(
      "[00:10.00]<00:10.00>one <00:11.00>two <00:12.00>three<00:13.00>\n[00:20.00]next\n");
  const std::string text = "one two three";
  // Where each byte of the text starts, in the current row's font.
  FontSelect(kLatinFace, 14, FrameChineseFace(14).c_str(), 14);
  const int left = (300 - MeasureText(text, -1).width) / 2;
  std::vector<int> starts;
  for (int bytes = 0; bytes <= 13; ++bytes) starts.push_back(left + MeasureText(text, bytes).width);
  auto at = [&](int bytes) { return starts[bytes]; };
  struct Case {
    const char* word;
    int32_t position;  // the middle of the word's time
    int from, to;      // its bytes
  } cases[] = {{"one", 1050, 0, 4}, {"two", 1150, 4, 8}, {"three", 1250, 8, 13}};
  int lastSung = -1;
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) RunLyricStep(lyrics_, settings_, c.position, "", &lyricFile_, 33);
    // The desktop line: its text's pixels (blue is the opacity, red and
    // green 0 in the line colour) left of the fill are in the highlight
    // colour (red below green), those right of it not.
    ASSERT_NE(Window(), nullptr);
    const MemoryOverlayWindow& w = *Window();
    int sungRight = -1, unsungLeft = w.width;
    for (int y = 0; y < w.height; ++y) {
      for (int x = 0; x < w.width; ++x) {
        uint32_t p = w.pixels[size_t(y) * w.width + x];
        uint32_t a = p >> 24, r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
        if (a == 254 && r < g) sungRight = std::max(sungRight, x);
        if (a == 254 && r == 0 && g == 0) unsungLeft = std::min(unsungLeft, x);
      }
    }
    EXPECT_LT(sungRight, unsungLeft) << c.word;
    EXPECT_GT(sungRight, lastSung) << c.word;
    lastSung = sungRight;
    const int middle = (at(c.from) + at(c.to)) / 2;
    auto sung = RowColours(2, left, middle - 1), unsung = RowColours(2, middle + 1, at(13));
    EXPECT_TRUE(sung.count(kLyricHighlightColour)) << c.word;
    EXPECT_FALSE(sung.count(kLyricNormalColour)) << c.word;
    EXPECT_TRUE(unsung.count(kLyricNormalColour)) << c.word;
    EXPECT_FALSE(unsung.count(kLyricHighlightColour)) << c.word;
  }
  // The frame wakes for the fill while a word is sung, and for the first
  // word's start before it.
  EXPECT_EQ(lyrics_.timeline.NextMoment(kDefaultLyricLead, 1250), 1250 + kFillStepCs);
  lyrics_.timeline.Advance(960, kDefaultLyricLead);
  EXPECT_EQ(lyrics_.timeline.NextMoment(kDefaultLyricLead, 960), 1000);
}

// A line's translation takes the row under it; hidden, the next line does.
TEST_F(LyricDisplayTest, TranslationUnderItsLineUnlessHidden) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText(
      "[00:10.00]first\n[00:10.00]第一行\n[00:20.00]second\n[00:20.00]第二行\n"
      "[00:30.00]third\n");
  struct Case {
    const char* name;
    int translations;
    int lines[5];  // the line each row shows, from the current one
  } cases[] = {{"shown", 1, {-1, -1, 0, 0, 1}}, {"hidden", 0, {-2, -1, 0, 1, 2}}};
  std::map<std::string, std::vector<std::vector<uint32_t>>> rows;
  for (const Case& c : cases) {
    settings_.lyricTranslations = c.translations;
    for (int i = 0; i < 6; ++i) RunLyricStep(lyrics_, settings_, 1500, "", &lyricFile_, 33);
    for (int row = 2; row < 5; ++row) {
      EXPECT_EQ(LyricPanelRowLine(row), c.lines[row]) << c.name << " row " << row;
      rows[c.name].push_back(RowPixels(row));
    }
  }
  // "second" shows in row 4 under the translation, in row 3 without it.
  EXPECT_EQ(rows["shown"][2], rows["hidden"][1]);
  EXPECT_NE(rows["shown"][1], rows["hidden"][1]);
  EXPECT_EQ(rows["shown"][0], rows["hidden"][0]);
}

// A message (the offset keys') takes the middle row while the desktop line
// holds it, and the line comes back when the second is over.
TEST_F(LyricDisplayTest, MessageInTheMiddleRowForASecond) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText("[00:10.00]first\n[00:20.00]second\n");
  for (int i = 0; i < 6; ++i) RunLyricStep(lyrics_, settings_, 1500, "", &lyricFile_, 33);
  const std::vector<uint32_t> line = RowPixels(2);
  ShowLyricMessageUtf8(lyrics_, "歌词提前 0.5 秒");
  lyrics_.panelMessage = "歌词提前 0.5 秒";
  RunLyricStep(lyrics_, settings_, 1500, "", &lyricFile_, 400);
  EXPECT_NE(RowPixels(2), line);
  EXPECT_EQ(RowColour(2), kLyricHighlightColour);
  RunLyricStep(lyrics_, settings_, 1500, "", &lyricFile_, 400);
  EXPECT_NE(RowPixels(2), line);
  RunLyricStep(lyrics_, settings_, 1500, "", &lyricFile_, 400);  // the second is over
  EXPECT_EQ(RowPixels(2), line);
  EXPECT_TRUE(lyrics_.panelMessage.empty());
}

// The no-lyrics notice says what happened, and a change of it is drawn
// at the next step.
TEST_F(LyricDisplayTest, NoticeSaysWhatHappened) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText("");
  const LyricNotice notices[] = {LyricNotice::kNoLyrics, LyricNotice::kNothingFound,
                                 LyricNotice::kUnreachable, LyricNotice::kSearchOff};
  std::set<std::vector<uint32_t>> pictures;
  for (LyricNotice notice : notices) {
    lyrics_.notice = notice;
    RunLyricStep(lyrics_, settings_, 0, "", &lyricFile_, 33);
    std::vector<uint32_t> picture;
    for (int row = 0; row < 5; ++row) {
      std::vector<uint32_t> pixels = RowPixels(row);
      picture.insert(picture.end(), pixels.begin(), pixels.end());
    }
    pictures.insert(picture);
  }
  EXPECT_EQ(pictures.size(), 4u);
}

// With a translation the desktop line shows the line smaller and the
// translation under it at the window's bottom; hidden, the line alone as
// before. A karaoke fill still reaches the window through the composition.
TEST_F(LyricDisplayTest, DesktopLineShowsTheTranslationUnderIt) {
  ToggleLyricMode(lyrics_);
  lyrics_.timeline.LoadText(
      "[00:10.00]<00:10.00>first <00:11.00>line<00:12.00>\n[00:10.00]第一行\n[00:20.00]x\n");
  ASSERT_NE(Window(), nullptr);
  const MemoryOverlayWindow& w = *Window();
  auto picture = [&](const char* text, int percent, double sung, int* height) {
    LyricLineRenderer renderer("黑体", 120 * percent / 100);
    *height = percent == 100 ? w.height : renderer.LineHeight();
    renderer.Render(CodePointsOf(Utf8ToUtf16(text)), 254, w.width, *height, sung);
    return renderer.picture();
  };
  struct Case {
    const char* name;
    int translations;
    int32_t position;
    double sung;  // characters of "first line" sung
  } cases[] = {{"shown", 1, 1050, 3},
               {"hidden", 0, 1050, 3},
               {"shown again", 1, 1150, 6 + 2},
               {"the fill moves on", 1, 1175, 6 + 3}};
  for (const Case& c : cases) {
    settings_.lyricTranslations = c.translations;
    for (int i = 0; i < 6; ++i) RunLyricStep(lyrics_, settings_, c.position, "", &lyricFile_, 33);
    int lineHeight = 0, translationHeight = 0;
    if (!c.translations) {
      EXPECT_TRUE(w.pixels == picture("first line", 100, c.sung, &lineHeight)) << c.name;
      continue;
    }
    std::vector<uint32_t> line = picture("first line", 55, c.sung, &lineHeight);
    std::vector<uint32_t> translation = picture("第一行", 35, -1, &translationHeight);
    const size_t lineAt = size_t(w.height - lineHeight - translationHeight) * w.width;
    const size_t translationAt = size_t(w.height - translationHeight) * w.width;
    EXPECT_TRUE(std::equal(line.begin(), line.end(), w.pixels.begin() + lineAt)) << c.name;
    EXPECT_TRUE(std::equal(translation.begin(), translation.end(),
                           w.pixels.begin() + translationAt))
        << c.name;
  }
}

}  // namespace
}  // namespace lumo
