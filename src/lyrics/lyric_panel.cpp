#include "lyrics/lyric_panel.h"

#include <iterator>

#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "text/chinese_conversion.h"

namespace lumo {

namespace {

std::function<void()> restorer;
std::unique_ptr<Surface> panelBackground;
Surface* panelSurface = nullptr;  // the surface the background came from

constexpr Rect kPanelRect{kLyricPanelLeft, kLyricPanelTop, kLyricPanelRight, kLyricPanelBottom + 1};

void RestorePanel() {
  if (restorer) {
    restorer();
    return;
  }
  if (!panelBackground || panelSurface == nullptr) return;
  bool locked = panelSurface->locked();
  if (locked) {
    surfaceMemory = nullptr;
    panelSurface->Unlock();
  }
  panelSurface->Blt(kPanelRect, *panelBackground,
                    Rect{0, 0, kPanelRect.width(), kPanelRect.height()});
  if (locked) surfaceMemory = panelSurface->Lock();
}

uint32_t Colour(int blue, int green, int red) {
  return static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 |
         static_cast<uint32_t>(red);
}

void DrawCentred(int y, const std::string& text, uint32_t colour) {
  int width = MeasureText(text, -1).width;
  int x = kLyricPanelLeft + (kLyricPanelRight - kLyricPanelLeft - width) / 2;
  DrawTextGlyphs(x, y, 0, text, -1, colour, -1);
}

void SelectPanelFont(int size) {
  FontSelect(kLatinFace, size, FrameChineseFace(size).c_str(), size);
}

// A text of the program (UTF-8 here) for the current code page; in
// traditional mode through GBK and the GBK-to-BIG5 table.
std::string ProgramText(const char* utf8) {
  if (AnsiCodePage() != kCodePageBig5) return Utf8ToAnsi(utf8);
  std::string gbk;
  ConvertCodePage(kCodePageUtf8, kCodePageGbk, utf8, &gbk);
  GbkToBig5(gbk);
  return gbk;
}

void UpdateWindow(LyricState& lyrics, const std::string& currentText, uint32_t elapsedMs) {
  if (lyrics.windowLevel != lyrics.lastDrawnLevel || lyrics.windowText != currentText) {
    if (lyrics.holdTime == 0) {
      lyrics.lastDrawnLevel = lyrics.windowLevel;
      lyrics.windowText = CutAtCharBoundary(currentText, kWindowTextMaxBytes, AnsiCodePage());
      DrawLyricWindow(lyrics);
      return;
    }
  }
  lyrics.holdTime = elapsedMs >= lyrics.holdTime ? 0 : lyrics.holdTime - elapsedMs;
}

}  // namespace

void SetLyricPanelRestorer(std::function<void()> restore) { restorer = std::move(restore); }

void CaptureLyricPanelBackground(Surface& surface) {
  panelBackground.reset();
  panelSurface = &surface;
  if (surface.width() < kPanelRect.right || surface.height() < kPanelRect.bottom) return;
  auto copy = Surface::Create(kPanelRect.width(), kPanelRect.height(), surface.format());
  if (!copy) return;
  for (int y = 0; y < kPanelRect.height(); ++y) {
    for (int x = 0; x < kPanelRect.width(); ++x) {
      copy->SetPixel(x, y, surface.PixelAt(kPanelRect.left + x, kPanelRect.top + y));
    }
  }
  panelBackground = std::move(copy);
}

uint32_t PreviousLineColour(int f) {
  if (f < 0) return kLyricNormalColour;
  return Colour(101 + 147 * f / 16, 65 + 161 * f / 16, 16 + 156 * f / 16);
}

uint32_t CurrentLineColour(int g) {
  if (g < 0) return kLyricHighlightColour;
  return Colour(248 - 147 * g / 16, 226 - 161 * g / 16, 172 - 156 * g / 16);
}

void DrawLyricPanel(LyricState& lyrics, uint32_t elapsedMs) {
  LyricTimeline& timeline = lyrics.timeline;
  if (timeline.empty() || (timeline.currentLineFade == 0 && timeline.previousLineFade == 0)) {
    return;
  }
  const LyricLines& lines = timeline.lines();
  auto cursor = timeline.cursor();
  RestorePanel();
  SelectPanelFont(14);
  int top = kLyricPanelTop;
  bool hasPrevious = cursor != lines.begin();
  if (hasPrevious && std::prev(cursor) != lines.begin()) {
    DrawCentred(top, std::prev(cursor, 2)->second, kLyricNormalColour);
  }
  if (hasPrevious) {
    int f = timeline.previousLineFade;
    DrawCentred(top + kLyricRowStep, std::prev(cursor)->second, PreviousLineColour(f));
    if (f >= 0) timeline.previousLineFade = f - 2;
  }
  int g = timeline.currentLineFade;
  lyrics.windowLevel = g >= 0 ? 254 - 254 * g / 16 : 254;
  DrawCentred(top + 2 * kLyricRowStep, cursor->second, CurrentLineColour(g));
  if (g >= 0) timeline.currentLineFade = g - 4;
  UpdateWindow(lyrics, cursor->second, elapsedMs);
  auto next = std::next(cursor);
  if (next != lines.end()) {
    DrawCentred(top + 3 * kLyricRowStep, next->second, kLyricNormalColour);
    if (std::next(next) != lines.end()) {
      DrawCentred(top + 4 * kLyricRowStep, std::next(next)->second, kLyricNormalColour);
    }
  }
  SelectPanelFont(9);
}

void DrawNoLyricsMessage(LyricState& lyrics, bool searching) {
  LyricTimeline& timeline = lyrics.timeline;
  if (timeline.currentLineFade == 0 && timeline.previousLineFade == 0) return;
  RestorePanel();
  SelectPanelFont(12);
  int y0 = kLyricPanelTop + (kLyricPanelBottom - kLyricPanelTop - 32) / 2;
  if (searching) {
    DrawCentred(kLyricPanelTop + 2 * kLyricRowStep, ProgramText(kLyricSearchingText),
                kLyricHighlightColour);
  } else {
    DrawCentred(y0, ProgramText("目前没有连接歌词服务器也没有相同档名的歌词LRC"),
                kLyricHighlightColour);
    DrawCentred(y0 + 16, ProgramText("请在Lumo下的Lyrics资料夹放入相同档名的歌词LRC"),
                kLyricHighlightColour);
  }
  SelectPanelFont(9);
  timeline.currentLineFade = 0;
  timeline.previousLineFade = 0;
  lyrics.windowText.clear();
  DrawLyricWindow(lyrics);
}

void RunLyricStep(LyricState& lyrics, int32_t position, const std::string& songPath,
                  std::string* lyricFile, uint32_t elapsedMs, bool searching) {
  LyricTimeline& timeline = lyrics.timeline;
  if (lyrics.reloadLyrics.exchange(0) != 0) timeline.Load(songPath, lyricFile, lyrics.lyricMode);
  if (timeline.empty()) {
    if (searching != timeline.noticeSearching) {
      timeline.noticeSearching = searching;
      timeline.currentLineFade = timeline.previousLineFade = 16;  // draws it anew
    }
    DrawNoLyricsMessage(lyrics, searching);
    return;
  }
  timeline.Advance(position);
  DrawLyricPanel(lyrics, elapsedMs);
}

}  // namespace lumo
