// The frame's drawing: the graphics set-up, the copies and fills on the
// composition surface, the first and the closing frame, and the drawing
// pass with the song line, the bitrate text, the indicators and the seek
// bar. The composition surface stays locked between the copies, so that
// the font renderer can write into it.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "convert/conversion_queue.h"
#include "engine/effect_values.h"
#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "settings/settings.h"
#include "shell/frame/frame_colours.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// Passes with nothing marked as changed come at most ten times a second; DrawingPass ignores this
// interval when a dirty flag is set, the seek bar moved or a lyric line is due.
constexpr int kPassIntervalMs = 100;
constexpr int kSongLineIntervalMs = 1000;

Rgb RgbOf(uint32_t colour) {
  // Red is in the lowest byte, so 0x8F8779 is red 0x79, green 0x87 and blue 0x8F. The fill colours
  // in DrawSeekBar are written in this order.
  return Rgb{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
             static_cast<uint8_t>(colour >> 16)};
}

void SelectFont(int size) {
  const std::string chinese = FrameChineseFace(size);
  FontSelect(kLatinFace, size, chinese.c_str(), size);
}

}  // namespace

bool SetUpFrameGraphics(Skin& skin, const PixelFormat& format, const char** failedImage) {
  if (!LoadSkinSurfaces(skin, format, failedImage)) return false;
  GameToolInit(skin.gameTool, skin.compositionSurface.get());
  SetFontSurface(skin.compositionSurface.get(), &skin.gameTool);
  const std::string chinese = FrameChineseFace(10);
  FontInit(kLatinFace, 10, chinese.c_str(), 10);
  skin.gameTool.surfaceMemory = skin.compositionSurface->Lock();
  return true;
}

void ReleaseFrameGraphics(Skin& skin) {
  FontFree();
  GameToolFree(skin.gameTool);
  if (skin.compositionSurface) skin.compositionSurface->Unlock();
  skin.gameTool.surfaceMemory = nullptr;
  skin.compositionSurface.reset();
  skin.highlightSurface.reset();
}

std::u16string DefaultOutputFolderLabel() {
  return AnsiCodePage() == kCodePageBig5 || TraditionalShown() ? u"使用者自訂" : u"使用者自订";
}

// --- Copies and fills ---

void PlayerFrame::UnlockSurface() {
  skin_.gameTool.surfaceMemory = nullptr;
  skin_.compositionSurface->Unlock();
}

void PlayerFrame::LockSurface() { skin_.gameTool.surfaceMemory = skin_.compositionSurface->Lock(); }

void PlayerFrame::RestoreRect(const Rect& r) {
  // Until FirstFrame has made the background copy this does nothing. The early return comes before
  // the unlock, so each unlock here still meets its lock.
  if (!backgroundCopy_ || r.width() <= 0 || r.height() <= 0) return;
  UnlockSurface();
  skin_.compositionSurface->Blt(r, *backgroundCopy_, r);
  LockSurface();
}

void PlayerFrame::BlitImage(int x, int y, int w, int h, int sx, int sy) {
  // An empty size is normal here: DrawIndicators asks for a width of 0 when the volume is 0.
  if (!skin_.highlightSurface || w <= 0 || h <= 0) return;
  UnlockSurface();
  skin_.compositionSurface->Blt({x, y, x + w, y + h}, *skin_.highlightSurface,
                                {sx, sy, sx + w, sy + h});
  LockSurface();
}

void PlayerFrame::BlitImage(int x, int y, const SpriteRect& sprite) {
  BlitImage(x, y, sprite.w, sprite.h, sprite.x, sprite.y);
}

void PlayerFrame::StampBackground(const LayoutRect& at, const Surface* source, int sx, int sy) {
  // Only the background copy changes, so no unlocking is needed and nothing shows until
  // RestoreRect covers the area. Before FirstFrame, or without a source picture, the call has no
  // effect.
  if (!backgroundCopy_ || source == nullptr) return;
  const int w = at.width(), h = at.height();
  backgroundCopy_->Blt({at.left, at.top, at.left + w, at.top + h}, *source,
                       {sx, sy, sx + w, sy + h});
}

void PlayerFrame::FillColour(int x, int y, int w, int h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  UnlockSurface();
  skin_.compositionSurface->Fill({x, y, x + w, y + h},
                                 skin_.compositionSurface->PixelOf(RgbOf(colour)));
  LockSurface();
}

void PlayerFrame::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  // Right and bottom are exclusive, and a rectangle whose edges cross gives a negative size, which
  // FillColour ignores.
  FillColour(left, top, right - left, bottom - top, colour);
}

void PlayerFrame::SelectDefaultFont() { SelectFont(9); }
void PlayerFrame::SelectListFont() { SelectFont(10); }

void PlayerFrame::Present() {
  if (!skin_.compositionSurface || !state_.flags.presentPending) return;
  window_.PresentFrame();
  state_.flags.presentPending = false;
}

// --- First and last frame ---

void PlayerFrame::FirstFrame() {
  if (!skin_.compositionSurface) return;
  SelectDefaultFont();
  DrawTextGlyphs(kVersionLink.left + 2, kVersionLink.top, 0, kVersionText, -1, kVersionColour, -1);
  PresentAgain();
  Present();
  const PixelFormat& format = skin_.compositionSurface->format();
  UnlockSurface();
  backgroundCopy_ = Surface::Create(kWindowWidth, kWindowHeight, format);
  if (backgroundCopy_) {
    const Rect whole = ToRect(kWholeWindow);
    backgroundCopy_->Blt(whole, *skin_.compositionSurface, whole);
  }
  playButtonCopy_ = Surface::Create(kPlayButton.width(), kPlayButton.height(), format);
  if (playButtonCopy_)
    playButtonCopy_->Blt({0, 0, kPlayButton.width(), kPlayButton.height()},
                         *skin_.compositionSurface, ToRect(kPlayButton));
  LockSurface();
  // A song started before this frame (the command line's) could not mark
  // the button yet: the first pass does.
  playButtonPause_ = engine_.IsOpen() && !engine_.IsPaused();
  state_.frameStage = FrameStage::kRunning;
}

void PlayerFrame::CloseFrame() {
  playButtonCopy_.reset();
  backgroundCopy_.reset();
  state_.frameStage = FrameStage::kClosed;
  window_.Quit();
}

// --- The drawing pass ---

int PlayerFrame::NextPassDelayMs(int64_t nowMs) const {
  // With the last redraw at 1000 and now at 1030, the wait is 70 ms. An overdue pass gives 1
  // rather than 0 or less, and a clock reading before the last redraw gives no more than 100.
  return static_cast<int>(
      std::clamp<int64_t>(state_.timers.lastRedraw + kPassIntervalMs - nowMs, 1, kPassIntervalMs));
}

void PlayerFrame::DrawingPass(bool shift) {
  const ChangeFlags& f = state_.flags;
  const bool songBlock = state_.songLineNotice.empty() && !songLineCleared_ &&
                         engine_.sampleRate() != 0 && engine_.channels() != 0;
  if (PassDue(songBlock)) {
    if (!shift) state_.list.shiftAnchor = -1;
    if (f.listDirty || ConversionStamp() != state_.list.shownConversionStamp) DrawList();
    DrawSongLine(songBlock);
    if (f.bitrateDirty) DrawBitrate();
    if (f.indicatorsDirty) DrawIndicators();
    DrawPlayButton();
    if (f.hoverDirty) DrawHover();
    if (state_.seek.position != state_.seek.drawnPosition) DrawSeekBar();
    state_.timers.lastRedraw = now_;
    PresentAgain();
  }
  Present();
}

// A pass every 100 ms, at once for a change, and for a lyric line whose
// moment has come, however soon after the last pass (the song block steps
// the lyrics).
bool PlayerFrame::PassDue(bool songBlock) const {
  const bool lineDue = songBlock && lyricDisplays_.NextLyricMomentCs() <= engine_.PositionCentis();
  return now_ - state_.timers.lastRedraw >= kPassIntervalMs || PictureChanged() ||
         state_.seek.position != state_.seek.drawnPosition || lineDue;
}

// The song line: a notice, nothing (the current song was removed), or the
// playing song's time and format.
void PlayerFrame::DrawSongLine(bool songBlock) {
  if (!state_.songLineNotice.empty()) {
    if (state_.songLineNotice == state_.shownNotice) return;
    RestoreRect(ToRect(kSongLine));
    SelectDefaultFont();
    DrawTextGlyphs(kSongLine.left, kSongLine.top, 0, state_.songLineNotice.c_str(), -1,
                   colour::kSongLineText, -1);
    state_.shownNotice = state_.songLineNotice;
    songLineBlank_ = false;
  } else if (songLineCleared_) {
    if (!songLineBlank_) RestoreRect(ToRect(kSongLine));
    songLineBlank_ = true;
    state_.shownNotice.clear();
  } else if (songBlock) {
    songLineBlank_ = false;
    state_.shownNotice.clear();
    DrawSongBlock();
  }
}

void PlayerFrame::DrawSongBlock() {
  const unsigned rate = engine_.sampleRate();
  const unsigned channels = engine_.channels();
  const int64_t length = SongLengthSeconds();
  // While the bar is worked, or until the engine has carried out the seek,
  // the time follows the bar.
  const bool barDecides = engine_.seekBarHeld() || state_.seek.pressed;
  int64_t position;
  if (!barDecides)
    position = engine_.PlaySeconds();
  else
    position = state_.seek.position * length / kSeekRange;
  // The line is redrawn when its second changes (the frame wakes for
  // that), and at least once a second for the rest of it.
  if (position != shownSongSecond_ || now_ - state_.timers.lastSongLine >= kSongLineIntervalMs) {
    shownSongSecond_ = position;
    const char* channelWord = channels == 1 ? "mono" : channels == 2 ? "stereo" : "";
    char text[128];
    std::snprintf(text, sizeof text,
                  "%01" PRId64 ":%02" PRId64 ":%02" PRId64 "/%01" PRId64 ":%02" PRId64 ":%02" PRId64
                  " %uHz %s %ukb",
                  position / 3600, position % 3600 / 60, position % 60, length / 3600,
                  length % 3600 / 60, length % 60, rate, channelWord,
                  (engine_.averageBitrate() + 999) / 1000);
    RestoreRect(ToRect(kSongLine));
    SelectDefaultFont();
    DrawTextGlyphs(kSongLine.left, kSongLine.top, 0, text, -1, colour::kSongLineText, -1);
    state_.timers.lastSongLine = now_;
  }
  lyricDisplays_.LyricStep(engine_.PositionCentis());
  if (!barDecides && length != 0)
    state_.seek.position =
        static_cast<int>(std::min<int64_t>(position * kSeekRange / length, kSeekRange));
}

// The symbol into the button's background and onto the surface; the
// hover drawing after it lights the button again under the pointer.
void PlayerFrame::DrawPlayButton() {
  if (playButtonPause_ == drawnPlayButtonPause_) return;
  if (playButtonPause_)
    StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
  else
    StampBackground(kPlayButton, playButtonCopy_.get(), 0, 0);
  RestoreRect(ToRect(kPlayButton));
  drawnPlayButtonPause_ = playButtonPause_;
}

void PlayerFrame::DrawBitrate() {
  char text[32];
  std::snprintf(
      text, sizeof text, "%dkb",
      BitrateTable[std::clamp(settings_.bitrateIndex, 0, kBitrateCount - 1)].bitsPerSecond / 1000);
  RestoreRect(ToRect(kBitrateText));
  if (state_.bitratePressed) BlitImage(kBitrateText.left, kBitrateText.top, kBitratePressed);
  SelectDefaultFont();
  DrawTextGlyphs(kBitrateText.left + kBitrateTextIndent, kBitrateText.top, 0, text, -1,
                 colour::kBitrateText, -1);
  state_.flags.bitrateDirty = false;
}

// The switches' sprites (the lyric button, the equalizer) and the volume.
void PlayerFrame::DrawIndicators() {
  for (const Control& c : Controls()) {
    if (c.isOn == nullptr) continue;
    RestoreRect(ToRect(*c.area));
    if ((this->*c.isOn)()) BlitImage(c.area->left, c.area->top, *c.onSprite);
  }
  const LayoutRect& v = kVolumeFillArea;
  RestoreRect(ToRect(v));
  if (!state_.muted)
    BlitImage(v.left, v.top, v.width() * std::clamp(settings_.volume, 0, 100) / 100, kVolumeFill.h,
              kVolumeFill.x, kVolumeFill.y);
  state_.flags.indicatorsDirty = false;
}

// The seek bar: its box restored, the channel, the played part up to the
// thumb's right edge, and the thumb.
void PlayerFrame::DrawSeekBar() {
  RestoreRect(ToRect(kSeekBox));
  const LayoutRect c = kSeekChannel;
  FillRect(c.left, c.top, c.right, c.bottom, colour::kChannelEdge);
  FillRect(c.left, c.top, c.right - 1, c.bottom - 1, colour::kChannelShadow);
  FillRect(c.left + 1, c.top + 1, c.right - 1, c.bottom - 1, colour::kChannelInner);
  FillRect(c.left + 1, c.top + 1, c.right - 2, c.bottom - 2, colour::kChannelFace);
  const int thumbLeft = SeekThumbLeft(state_.seek.position);
  const int right = thumbLeft + kSeekThumbWidth;
  FillRect(c.left, c.top, right, c.bottom, colour::kPlayedEdge);
  FillRect(c.left, c.top, right - 1, c.bottom - 1, colour::kPlayedShadow);
  FillRect(c.left + 1, c.top + 1, right - 1, c.bottom - 1, colour::kPlayedLight);
  FillRect(c.left + 1, c.top + 1, right - 2, c.bottom - 2, colour::kPlayedFace);
  BlitImage(thumbLeft, kSeekThumbTop, kSeekThumb);
  state_.seek.drawnPosition = state_.seek.position;
}

}  // namespace lumo
