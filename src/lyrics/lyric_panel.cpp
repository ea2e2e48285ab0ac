#include "lyrics/lyric_panel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "settings/settings.h"
#include "text/chinese_conversion.h"

namespace lumo {

namespace {

constexpr int kPanelRows = 5;

// Font sizes of a line's row and of a translation's, and the smallest a
// line too wide for the panel shrinks to.
constexpr int kLineSize = 14, kTranslationSize = 12, kSmallestSize = 10;

// What one of the panel's rows shows. With word times the first `fill`
// pixels of the text are drawn in `fillColour` (the sung part).
struct PanelRow {
  bool shown = false;
  std::string text;
  uint32_t colour = 0;
  int size = kLineSize;
  int fill = -1;
  uint32_t fillColour = 0;
  int line = 0;  // the line it belongs to, counted from the cursor
  InkRows ink;   // the rows of the surface its glyphs cover
  bool operator==(const PanelRow& o) const {
    return shown == o.shown && (!shown || (colour == o.colour && text == o.text &&
                                           size == o.size && fill == o.fill &&
                                           fillColour == o.fillColour));
  }
};

// The panel's background and what its rows show on the surface now;
// `drawn` is false until the rows were drawn over a restored panel.
struct PanelPicture {
  std::unique_ptr<Surface> background;
  Surface* surface = nullptr;  // the surface the background came from
  GameTool* tool = nullptr;    // whose `surfaceMemory` follows its lock
  std::array<PanelRow, kPanelRows> rows;
  bool drawn = false;
  bool translations = true;  // whether the rows drawn show translations
};

std::function<void()> restorer;
PanelPicture panel;

constexpr Rect kPanelRect{kLyricPanelLeft, kLyricPanelTop, kLyricPanelRight, kLyricPanelBottom + 1};

// Restores the panel's rows from `top` up to `bottom` (the whole panel
// with a test's restorer, which is what it returns then).
std::pair<int, int> RestoreRows(int top, int bottom) {
  top = std::max(top, kPanelRect.top);
  bottom = std::min(bottom, kPanelRect.bottom);
  if (restorer) {
    restorer();
    return {kPanelRect.top, kPanelRect.bottom};
  }
  if (!panel.background || panel.surface == nullptr || top >= bottom) return {top, bottom};
  bool locked = panel.surface->locked();
  if (locked) {
    panel.tool->surfaceMemory = nullptr;
    panel.surface->Unlock();
  }
  panel.surface->Blt(
      Rect{kPanelRect.left, top, kPanelRect.right, bottom}, *panel.background,
      Rect{0, top - kPanelRect.top, kPanelRect.width(), bottom - kPanelRect.top});
  if (locked) panel.tool->surfaceMemory = panel.surface->Lock();
  return {top, bottom};
}

void RestorePanel() {
  RestoreRows(kPanelRect.top, kPanelRect.bottom);
  panel.drawn = false;
}

uint32_t Colour(int blue, int green, int red) {
  return static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 |
         static_cast<uint32_t>(red);
}

void SelectPanelFont(int size) {
  FontSelect(kLatinFace, size, FrameChineseFace(size).c_str(), size);
}

// Where a text of `width` pixels starts: centred, or at the left edge when
// it is wider than the panel (its start stays in view).
int TextLeft(int width) {
  const int room = kLyricPanelRight - kLyricPanelLeft;
  return width > room ? kLyricPanelLeft : kLyricPanelLeft + (room - width) / 2;
}

void DrawCentred(int y, const std::string& text, uint32_t colour) {
  DrawTextGlyphs(TextLeft(MeasureText(text, -1).width), y, 0, text, -1, colour, -1);
}

// A row's text in its font; a karaoke row in two parts cut at its fill.
void DrawRow(int y, const PanelRow& row) {
  SelectPanelFont(row.size);
  if (row.fill < 0) return DrawCentred(y, row.text, row.colour);
  const int x = TextLeft(MeasureText(row.text, -1).width);
  SetTextColumns(INT32_MIN, x + row.fill);
  DrawTextGlyphs(x, y, 0, row.text, -1, row.fillColour, -1);
  SetTextColumns(x + row.fill, INT32_MAX);
  DrawTextGlyphs(x, y, 0, row.text, -1, row.colour, -1);
  SetTextColumns(INT32_MIN, INT32_MAX);
}

int RowTop(int row) { return kLyricPanelTop + row * kLyricRowStep; }

// The rows of the panel to restore: from `top` up to `bottom`, empty while
// `top` > `bottom`.
struct RowSpan {
  int top = INT32_MAX, bottom = INT32_MIN;
  void Cover(int from, int to) {
    if (from >= to) return;
    top = std::min(top, from);
    bottom = std::max(bottom, to);
  }
};

using RowMarks = std::array<bool, kPanelRows>;

// Measures each shown row's ink and marks the rows whose text or colour
// changed since they were drawn (every row when something else was drawn
// on the panel), covering their 16-pixel rows and their old and new ink.
RowMarks MarkChangedRows(std::array<PanelRow, kPanelRows>& want, RowSpan& span) {
  RowMarks draw{};
  // Something else was drawn on the panel: all of it is restored.
  if (!panel.drawn) span.Cover(kPanelRect.top, kPanelRect.bottom);
  for (int k = 0; k < kPanelRows; ++k) {
    PanelRow& w = want[k];
    if (w.shown) {
      SelectPanelFont(w.size);
      w.ink = MeasureTextInk(w.text, -1);
    }
    if (panel.drawn && w == panel.rows[k]) continue;
    draw[k] = true;
    span.Cover(RowTop(k), RowTop(k) + kLyricRowStep);
    const PanelRow& old = panel.rows[k];
    if (panel.drawn && old.shown) span.Cover(RowTop(k) + old.ink.top, RowTop(k) + old.ink.bottom);
    if (w.shown) span.Cover(RowTop(k) + w.ink.top, RowTop(k) + w.ink.bottom);
  }
  return draw;
}

// A row whose glyphs reach into the restored rows is drawn again, and the
// rows it covers are restored with them.
void MarkRowsInkedOver(const std::array<PanelRow, kPanelRows>& want, RowMarks& draw,
                       RowSpan& span) {
  for (bool grew = true; grew;) {
    grew = false;
    for (int k = 0; k < kPanelRows; ++k) {
      const PanelRow& w = want[k];
      if (draw[k] || !w.shown) continue;
      const int inkTop = RowTop(k) + w.ink.top, inkBottom = RowTop(k) + w.ink.bottom;
      if (inkTop >= span.bottom || inkBottom <= span.top) continue;
      draw[k] = grew = true;
      span.Cover(inkTop, inkBottom);
    }
  }
}

// Draws the marked rows and those whose ink reaches into what was
// restored.
void DrawRows(const std::array<PanelRow, kPanelRows>& want, const RowMarks& draw,
              std::pair<int, int> restored) {
  for (int k = 0; k < kPanelRows; ++k) {
    const PanelRow& w = want[k];
    if (!w.shown) continue;
    const bool inRestored =
        RowTop(k) + w.ink.top < restored.second && RowTop(k) + w.ink.bottom > restored.first;
    if (draw[k] || inRestored) DrawRow(RowTop(k), w);
  }
}

// Draws the rows whose text or colour changed since they were drawn: their
// 16-pixel rows (and whatever their old and new glyphs cover) are restored,
// and every row whose glyphs reach into what was restored is drawn again.
// Rows that did not change and stay clear of it are left as they are.
void RepaintRows(std::array<PanelRow, kPanelRows>& want) {
  RowSpan span;
  RowMarks draw = MarkChangedRows(want, span);
  if (span.top > span.bottom) return;
  MarkRowsInkedOver(want, draw, span);
  // A test's restorer restores the whole panel: every row is drawn then.
  DrawRows(want, draw, RestoreRows(span.top, span.bottom));
  panel.rows = want;
  panel.drawn = true;
}

// A text of the program (UTF-8 here) for the current code page; in
// traditional mode through GBK and the GBK-to-BIG5 table.
std::string ProgramText(const char* utf8) {
  // Texts inside are Unicode: the drawing shows them in the mode's script.
  if (AnsiCodePage() != kCodePageBig5) return Utf8ToAnsi(utf8);
  std::string gbk;
  ConvertCodePage(kCodePageUtf8, kCodePageGbk, utf8, &gbk);
  GbkToBig5(gbk);
  return gbk;
}

// The largest of `size`, `size` - 2, ... down to kSmallestSize at which
// `text` fits the panel.
int FittingSize(const std::string& text, int size) {
  for (; size > kSmallestSize; size -= 2) {
    SelectPanelFont(size);
    if (MeasureText(text, -1).width <= kLyricPanelRight - kLyricPanelLeft) break;
  }
  return std::max(size, kSmallestSize);
}

struct RowColours {
  uint32_t previous;  // the line before the current one
  uint32_t current;
};

// The rows of the line at `it` (`offset` lines from the cursor): its text,
// then its translation when there is one and they are shown.
int LineRows(LyricLines::const_iterator it, int offset, const RowColours& colours,
             bool translations, PanelRow rows[2]) {
  const LyricLine& line = it->second;
  uint32_t colour = offset == 0    ? colours.current
                    : offset == -1 ? colours.previous
                                   : kLyricNormalColour;
  rows[0] = PanelRow{.shown = true, .text = line.text, .colour = colour,
                     .size = FittingSize(line.text, kLineSize), .line = offset, .ink = {}};
  const std::string& translation = line.Translation();
  if (!translations || translation.empty()) return 1;
  rows[1] = PanelRow{.shown = true, .text = translation, .colour = kLyricNormalColour,
                     .size = FittingSize(translation, kTranslationSize), .line = offset, .ink = {}};
  return 2;
}

// The five rows: the current line's text in the middle row, its
// translation under it, the lines before above and the lines after below.
std::array<PanelRow, kPanelRows> PlanRows(const LyricLines& lines,
                                          LyricLines::const_iterator cursor,
                                          const RowColours& colours, bool translations) {
  std::array<PanelRow, kPanelRows> want;
  PanelRow rows[2];
  int below = 2;
  auto it = cursor;
  for (int offset = 0; below < kPanelRows && it != lines.end(); ++it, ++offset) {
    int n = LineRows(it, offset, colours, translations, rows);
    for (int i = 0; i < n && below < kPanelRows; ++i) want[below++] = rows[i];
  }
  int above = 1;
  it = cursor;
  for (int offset = -1; above >= 0 && it != lines.begin(); --offset) {
    --it;
    int n = LineRows(it, offset, colours, translations, rows);
    for (int i = n - 1; i >= 0 && above >= 0; --i) want[above--] = rows[i];
  }
  return want;
}

// The pixels of the current line's text sung, in the font of `size`.
int FillPixels(const std::string& text, const SungPart& sung, int size) {
  SelectPanelFont(size);
  const int from = MeasureText(text, static_cast<int>(sung.wordStart)).width;
  const int to = MeasureText(text, static_cast<int>(sung.wordEnd)).width;
  return from + static_cast<int>((to - from) * sung.part);
}

// The characters of `text` (ANSI code page) sung: those before the word
// being sung and the part of it gone.
double SungCharacters(const std::string& text, const SungPart& sung) {
  auto count = [](std::string_view ansi) {
    double n = 0;
    for (char16_t u : AnsiToUtf16(std::string(ansi))) n += u >= 0xDC00 && u <= 0xDFFF ? 0 : 1;
    return n;
  };
  const std::string_view all(text);
  return count(all.substr(0, sung.wordStart)) +
         count(all.substr(sung.wordStart, sung.wordEnd - sung.wordStart)) * sung.part;
}

void UpdateWindow(LyricState& lyrics, const std::string& currentText, const std::string& translation,
                  double sung, uint32_t elapsedMs) {
  std::string shownTranslation = CutAtCharBoundary(translation, kWindowTextMaxBytes, AnsiCodePage());
  if (lyrics.windowLevel != lyrics.lastDrawnLevel || lyrics.windowText != currentText ||
      sung != lyrics.lastDrawnSung || shownTranslation != lyrics.windowTranslation) {
    if (lyrics.holdTime == 0) {
      lyrics.lastDrawnLevel = lyrics.windowLevel;
      lyrics.windowTranslation = std::move(shownTranslation);
      lyrics.windowSung = lyrics.lastDrawnSung = sung;
      lyrics.windowText = CutAtCharBoundary(currentText, kWindowTextMaxBytes, AnsiCodePage());
      DrawLyricWindow(lyrics);
      return;
    }
  }
  lyrics.holdTime = elapsedMs >= lyrics.holdTime ? 0 : lyrics.holdTime - elapsedMs;
}

}  // namespace

void SetLyricPanelRestorer(std::function<void()> restore) { restorer = std::move(restore); }

void CaptureLyricPanelBackground(Surface& surface, GameTool& tool) {
  panel = PanelPicture{};
  panel.surface = &surface;
  panel.tool = &tool;
  if (surface.width() < kPanelRect.right || surface.height() < kPanelRect.bottom) return;
  auto copy = Surface::Create(kPanelRect.width(), kPanelRect.height(), surface.format());
  if (!copy) return;
  for (int y = 0; y < kPanelRect.height(); ++y) {
    for (int x = 0; x < kPanelRect.width(); ++x) {
      copy->SetPixel(x, y, surface.PixelAt(kPanelRect.left + x, kPanelRect.top + y));
    }
  }
  panel.background = std::move(copy);
}

uint32_t PreviousLineColour(int f) {
  if (f < 0) return kLyricNormalColour;
  return Colour(101 + 147 * f / 16, 65 + 161 * f / 16, 16 + 156 * f / 16);
}

uint32_t CurrentLineColour(int g) {
  if (g < 0) return kLyricHighlightColour;
  return Colour(248 - 147 * g / 16, 226 - 161 * g / 16, 172 - 156 * g / 16);
}

void DrawLyricPanel(LyricState& lyrics, uint32_t elapsedMs, int32_t position, bool translations) {
  LyricTimeline& timeline = lyrics.timeline;
  if (timeline.empty()) return;
  auto cursor = timeline.cursor();
  const bool karaoke = !cursor->second.words.empty();
  const bool message = !lyrics.panelMessage.empty();
  if (timeline.currentLineFade == 0 && timeline.previousLineFade == 0 && !karaoke && !message &&
      translations == panel.translations) {
    return;
  }
  int f = timeline.previousLineFade, g = timeline.currentLineFade;
  std::array<PanelRow, kPanelRows> want =
      PlanRows(timeline.lines(), cursor, RowColours{PreviousLineColour(f), CurrentLineColour(g)},
               translations);
  double sungCharacters = -1;
  if (karaoke) {
    SungPart sung;
    SungPartAt(cursor->second, position, LineEndOf(timeline.lines(), cursor), &sung);
    PanelRow& current = want[2];
    current.fill = FillPixels(cursor->second.text, sung, current.size);
    current.fillColour = current.colour;
    current.colour = kLyricNormalColour;
    sungCharacters = SungCharacters(cursor->second.text, sung);
  }
  if (f >= 0 && cursor != timeline.lines().begin()) timeline.previousLineFade = f - 2;
  lyrics.windowLevel = g >= 0 ? 254 - 254 * g / 16 : 254;
  if (g >= 0) timeline.currentLineFade = g - 4;
  UpdateWindow(lyrics, cursor->second.text,
               translations ? cursor->second.Translation() : std::string(), sungCharacters,
               elapsedMs);
  if (lyrics.holdTime == 0) lyrics.panelMessage.clear();  // run out: the line again
  if (!lyrics.panelMessage.empty()) {
    want[2] = PanelRow{.shown = true, .text = lyrics.panelMessage, .colour = kLyricHighlightColour,
                       .size = kLineSize, .line = 0, .ink = {}};
  }
  RepaintRows(want);
  panel.translations = translations;
  SelectPanelFont(9);
}

int LyricPanelRowLine(int row) {
  if (panel.drawn && row >= 0 && row < kPanelRows && panel.rows[row].shown)
    return panel.rows[row].line;
  return row - 2;
}

namespace {

const char* NoticeText(LyricNotice notice) {
  switch (notice) {
    case LyricNotice::kNothingFound:
      return "在线也没有找到这首歌的歌词";
    case LyricNotice::kUnreachable:
      return "连不上歌词服务器，稍后再搜索";
    case LyricNotice::kSearchOff:
      return "在线搜索歌词已关闭";
    case LyricNotice::kNoLyrics:
      break;
  }
  return "目前没有连接歌词服务器也没有相同档名的歌词LRC";
}

}  // namespace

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
    DrawCentred(y0, ProgramText(NoticeText(lyrics.notice)), kLyricHighlightColour);
    DrawCentred(y0 + 16, ProgramText("请在Lumo下的Lyrics资料夹放入相同档名的歌词LRC"),
                kLyricHighlightColour);
  }
  SelectPanelFont(9);
  timeline.currentLineFade = 0;
  timeline.previousLineFade = 0;
  lyrics.windowText.clear();
  DrawLyricWindow(lyrics);
}

void RunLyricStep(LyricState& lyrics, const Settings& settings, int32_t position,
                  const std::string& songPath, std::string* lyricFile, uint32_t elapsedMs,
                  bool searching) {
  LyricTimeline& timeline = lyrics.timeline;
  if (lyrics.reloadLyrics.exchange(0) != 0)
    timeline.Load(songPath, lyricFile, lyrics.lyricMode, settings.lyricsDir);
  if (timeline.empty()) {
    if (searching != timeline.noticeSearching || lyrics.notice != lyrics.shownNotice) {
      timeline.noticeSearching = searching;
      lyrics.shownNotice = lyrics.notice;
      timeline.currentLineFade = timeline.previousLineFade = 16;  // draws it anew
    }
    DrawNoLyricsMessage(lyrics, searching);
    return;
  }
  timeline.Advance(position, settings.lyricLead);
  DrawLyricPanel(lyrics, elapsedMs, position, settings.lyricTranslations != 0);
}

}  // namespace lumo
