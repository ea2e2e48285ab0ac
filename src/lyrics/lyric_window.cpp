#include "lyrics/lyric_window.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "lyrics/lyric_line_renderer.h"
#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "platform/overlay_window.h"
#include "platform/shown_text.h"

namespace lumo {

namespace {

struct LyricWindow {
  std::unique_ptr<OverlayWindow> window;
  std::unique_ptr<LyricLineRenderer> renderer;
  int width = 0;
  int height = 0;
  std::string face;
  // A line with a translation: the line smaller above, the translation
  // under it, composed into `picture`; made at the first translation.
  std::unique_ptr<LyricLineRenderer> upper, lower;
  std::vector<uint32_t> picture;
  bool composed = false;  // the window shows `picture` (else the renderer's)
};

// The share of the character height the line keeps over a translation,
// and the translation's (percent): together with their outlines they fit
// the window's height.
constexpr int kUpperPercent = 55, kLowerPercent = 35;

// Set only once both window and renderer exist, so a non-null pointer means both can be used.
std::unique_ptr<LyricWindow> theWindow;
uint64_t redraws = 0;
int fontUsed = 0;
MainWindowReshaper reshaper;
std::function<void()> buttonChanged;

bool TraditionalMode() { return AnsiCodePage() == kCodePageBig5 || TraditionalShown(); }

void CreateLyricWindow() {
  OverlayWindowSystem* system = TheOverlayWindowSystem();
  OverlayScreen screen;
  if (system == nullptr || !system->PrimaryScreen(&screen) || screen.width <= 0) return;
  // The character height follows the screen's width; the window is as tall
  // as the line the face draws at that height, outline included.
  auto renderer = std::make_unique<LyricLineRenderer>(TraditionalMode() ? "微軟正黑體" : "黑体",
                                                      screen.width * 120 / 1920);
  int height = renderer->LineHeight();  // font entry 0 comes with the window
  auto window = std::make_unique<LyricWindow>();
  window->window =
      system->Create(screen.left, screen.availableBottom + 1 - height, screen.width, height);
  if (!window->window) return;
  window->renderer = std::move(renderer);
  window->width = screen.width;
  window->height = height;
  window->face = TraditionalMode() ? "微軟正黑體" : "黑体";
  theWindow = std::move(window);
}

// Draws the line above its translation, both smaller, when the two fit the
// window's height; false (nothing drawn) when they do not.
bool RenderWithTranslation(const std::u16string& text, const std::u16string& translation,
                           int windowLevel, double sung) {
  LyricWindow& w = *theWindow;
  if (!w.upper) {
    const int height = w.renderer->characterHeight();
    w.upper = std::make_unique<LyricLineRenderer>(w.face, height * kUpperPercent / 100);
    w.lower = std::make_unique<LyricLineRenderer>(w.face, height * kLowerPercent / 100);
  }
  const int upperHeight = w.upper->LineHeight(), lowerHeight = w.lower->LineHeight();
  if (upperHeight + lowerHeight > w.height) return false;
  fontUsed = w.upper->Render(CodePointsOf(text), windowLevel, w.width, upperHeight, sung);
  w.lower->Render(CodePointsOf(translation), windowLevel, w.width, lowerHeight);
  // The two at the window's bottom, the line first; the rows either
  // changed are copied and sent (all of it when the window showed the
  // single line before).
  const int top = w.height - upperHeight - lowerHeight;
  OverlayRect changed;
  if (!w.composed) {
    w.picture.assign(static_cast<size_t>(w.width) * w.height, 0);
    changed = OverlayRect{0, 0, w.width, w.height};
  }
  auto place = [&](const LyricLineRenderer& part, int partTop, bool all) {
    OverlayRect rect = all ? OverlayRect{0, 0, w.width, part.LineHeightDrawn()} : part.changed();
    if (rect.empty()) return;
    for (int y = rect.top; y < rect.bottom; ++y) {
      const auto from = part.picture().begin() + static_cast<ptrdiff_t>(y) * w.width;
      std::copy(from + rect.left, from + rect.right,
                w.picture.begin() + static_cast<ptrdiff_t>(partTop + y) * w.width + rect.left);
    }
    OverlayRect moved{rect.left, rect.top + partTop, rect.right, rect.bottom + partTop};
    if (changed.empty()) {
      changed = moved;
    } else {
      changed =
          OverlayRect{std::min(changed.left, moved.left), std::min(changed.top, moved.top),
                      std::max(changed.right, moved.right), std::max(changed.bottom, moved.bottom)};
    }
  };
  const bool all = !w.composed;
  place(*w.upper, top, all);
  place(*w.lower, top + upperHeight, all);
  if (!changed.empty()) w.window->UpdateImage(w.picture.data(), w.width, w.height, changed);
  w.composed = true;
  ++redraws;
  return true;
}

void Render(const std::u16string& text, int windowLevel, double sung = -1,
            const std::u16string& translation = {}) {
  if (!theWindow) return;
  if (!translation.empty() && RenderWithTranslation(text, translation, windowLevel, sung)) return;
  LyricLineRenderer& renderer = *theWindow->renderer;
  fontUsed = renderer.Render(CodePointsOf(ShownText(std::u16string_view(text))), windowLevel,
                             theWindow->width, theWindow->height, sung);
  // Only what changed goes to the window (nothing when the picture stays);
  // all of it after a line with a translation.
  OverlayRect changed = renderer.changed();
  if (theWindow->composed) changed = OverlayRect{0, 0, theWindow->width, theWindow->height};
  theWindow->composed = false;
  if (!changed.empty()) {
    theWindow->window->UpdateImage(renderer.picture().data(), theWindow->width, theWindow->height,
                                   changed);
  }
  ++redraws;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  std::string utf8;
  ConvertCodePage(kCodePageGbk, kCodePageUtf8, gbk, &utf8);
  return Utf8ToUtf16(utf8);
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string gbk;
  ConvertCodePage(kCodePageUtf8, kCodePageGbk, utf8, &gbk);
  return gbk;
}

std::string SettingText(const char* up, const char* none, const char* down, int n) {
  char buffer[32];
  if (n > 0) {
    std::snprintf(buffer, sizeof buffer, "%s+%d", up, n);
  } else if (n == 0) {
    std::snprintf(buffer, sizeof buffer, "%s", none);
  } else {
    // `%d` writes the minus sign itself, so -3 gives "降调-3"; only the positive branch has to add a
    // sign.
    std::snprintf(buffer, sizeof buffer, "%s%d", down, n);
  }
  return buffer;
}

}  // namespace

bool LyricWindowExists() { return theWindow != nullptr; }
int LyricWindowFontCount() { return theWindow ? theWindow->renderer->fontCount() : 0; }
uint64_t LyricWindowRedraws() { return redraws; }
int LyricWindowFontUsed() { return fontUsed; }

void DrawLyricWindow(const LyricState& lyrics) {
  if (theWindow) {
    Render(AnsiToUtf16(lyrics.windowText), lyrics.windowLevel, lyrics.windowSung,
           AnsiToUtf16(lyrics.windowTranslation));
  }
}

void DrawLyricWindowGbk(const LyricState& lyrics) {
  if (theWindow) Render(GbkToUtf16(lyrics.windowText), lyrics.windowLevel);
}

void ShowLyricMessage(LyricState& lyrics, std::string_view gbkText) {
  lyrics.windowText = CutAtCharBoundary(gbkText, kWindowTextMaxBytes, kCodePageGbk);
  lyrics.windowLevel = 255;
  lyrics.windowSung = -1;
  lyrics.windowTranslation.clear();
  DrawLyricWindowGbk(lyrics);
  lyrics.holdTime = 1000;
}

std::string PitchMessageText(int semitones) {
  return SettingText("升调", "原调", "降调", semitones);
}

std::string TempoMessageText(int percent) { return SettingText("升速", "原速", "降速", percent); }

void ShowLyricMessageUtf8(LyricState& lyrics, std::string_view utf8Text) {
  ShowLyricMessage(lyrics, Utf8ToGbk(utf8Text));
}

void ShowPitchMessage(LyricState& lyrics, int semitones) {
  ShowLyricMessageUtf8(lyrics, PitchMessageText(semitones));
}

void ShowTempoMessage(LyricState& lyrics, int percent) {
  ShowLyricMessageUtf8(lyrics, TempoMessageText(percent));
}

void SetMainWindowReshaper(MainWindowReshaper r) { reshaper = std::move(r); }
void SetLyricButtonChanged(std::function<void()> changed) { buttonChanged = std::move(changed); }

void ToggleLyricMode(LyricState& lyrics) {
  // Relies on `lyricMode` being 0 or 1; any other value would not flip between the two.
  lyrics.lyricMode = 1 - lyrics.lyricMode;
  if (reshaper) reshaper(lyrics.lyricMode == 1);
  if (lyrics.lyricMode == 1) {
    if (!theWindow) {
      CreateLyricWindow();
      // Drawn before it is made visible, so the window comes up with its picture. Later switches
      // only show it again.
      DrawLyricWindow(lyrics);
    }
    if (theWindow) theWindow->window->SetVisible(true);
  } else if (theWindow) {
    // Hiding keeps the window and renderer, so drawing calls still update the picture while it is
    // out of sight.
    theWindow->window->SetVisible(false);
  }
  if (buttonChanged) buttonChanged();
}

void DestroyLyricWindow(LyricState& lyrics) {
  theWindow.reset();
  lyrics.windowText.clear();
  lyrics.windowLevel = 0;
  lyrics.lastDrawnLevel = 0;
  lyrics.windowSung = lyrics.lastDrawnSung = -1;
  lyrics.holdTime = 0;
}

}  // namespace lumo
