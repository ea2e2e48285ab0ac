// PlayerFrame: construction, the recorded input, the frame's order of work
// and the question whether another frame can change anything.
#include "shell/frame/player_frame.h"

#include <algorithm>

#include "engine/effect_values.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "shell/frame/key_codes.h"

namespace lumo {

PlayerFrame::PlayerFrame(const FrameServices& services, PlaybackEngine& engine, Skin& skin,
                         Playlist& playlist, Settings& settings)
    : window_(services.window),
      lyricDisplays_(services.lyrics),
      songFiles_(services.songFiles),
      engine_(engine),
      skin_(skin),
      playlist_(playlist),
      settings_(settings) {
  state_.keys.ResetKeyboard();
}

PlayerFrame::~PlayerFrame() = default;

// --- Recorded input ---

void PlayerFrame::OnMouseMove(int x, int y) {
  state_.input.mouseX = x;
  state_.input.mouseY = y;
  state_.input.pointerInside = true;
  Invalidate(Area::kHover);
}

void PlayerFrame::OnMouseLeave() {
  state_.input.mouseX = 0;
  state_.input.mouseY = 0;
  state_.input.pointerInside = false;
  Invalidate(Area::kHover);
}

void PlayerFrame::OnLeftDown() {
  state_.input.leftPressed = true;
  state_.input.pressX = state_.input.mouseX;
  state_.input.pressY = state_.input.mouseY;
  state_.input.leftReleased = false;
  state_.input.leftDown = true;
}

void PlayerFrame::OnLeftUp() {
  state_.input.leftReleased = true;
  state_.input.leftDown = false;
}

void PlayerFrame::OnLeftDoubleClick() {
  state_.input.leftDoubleClicked = true;
  state_.input.leftDown = true;
}

void PlayerFrame::OnRightDown() {
  state_.input.rightDown = true;
  state_.input.rightReleased = false;
}

void PlayerFrame::OnRightUp() {
  state_.input.rightReleased = true;
  state_.input.rightDown = false;
  state_.menuX = state_.input.mouseX;
  state_.menuY = state_.input.mouseY;
}

void PlayerFrame::OnWheel(int delta) {
  state_.input.wheelUp = delta > 0;
  state_.input.wheelDown = delta < 0;
}

void PlayerFrame::OnKeyDown(int x11Keycode, bool capsLock, bool numLock) {
  if (x11Keycode == xkey::kShiftL || x11Keycode == xkey::kShiftR) state_.input.shiftHeld = true;
  if (x11Keycode == xkey::kControlL || x11Keycode == xkey::kControlR) state_.input.ctrlHeld = true;
  state_.keys.PushKeyDown(x11Keycode, capsLock, numLock);
}

void PlayerFrame::OnKeyUp(int x11Keycode, bool capsLock, bool numLock) {
  if (x11Keycode == xkey::kShiftL || x11Keycode == xkey::kShiftR) state_.input.shiftHeld = false;
  if (x11Keycode == xkey::kControlL || x11Keycode == xkey::kControlR) state_.input.ctrlHeld = false;
  state_.keys.PushKeyUp(x11Keycode, capsLock, numLock);
}

void PlayerFrame::OnModifiers(bool ctrlHeld, bool shiftHeld) {
  state_.input.ctrlHeld = ctrlHeld;
  state_.input.shiftHeld = shiftHeld;
  state_.keys.SyncModifiers(ctrlHeld, shiftHeld);
}

void PlayerFrame::OnHotkey(int x11Keycode) {
  state_.keys.PushKeyDown(x11Keycode, false, true, true);
  state_.keys.PushKeyUp(x11Keycode, false, true, true);
  state_.hotkeyPending = true;
}

void PlayerFrame::OnRestored() {
  state_.frameActive = true;
  state_.ResetInput();
  PresentAgain();
}

void PlayerFrame::OnExposed() { PresentAgain(); }

// --- The frame ---

void PlayerFrame::RunFrame(int64_t nowMs) {
  now_ = nowMs;
  TakeSongInfo();
  switch (state_.frameStage) {
    case FrameStage::kFirst:
      FirstFrame();
      return;
    case FrameStage::kClosing:
      CloseFrame();
      return;
    case FrameStage::kRunning:
      break;
    default:
      return;
  }
  const bool ctrl = state_.input.ctrlHeld;
  const bool shift = state_.input.shiftHeld;
  if (!HandleFrameInput(ctrl, shift)) return;
  RunSongSkip();
  CheckPreparedSong();
  DrawingPass(shift);
}

bool PlayerFrame::FrameWantsMore(int64_t /*nowMs*/) const {
  if (state_.frameStage == FrameStage::kClosed) return false;
  if (SomethingMoves() || !state_.keys.Empty()) return true;
  return state_.frameActive && engine_.IsOpen() && !engine_.IsPaused();
}

int PlayerFrame::NextFrameDelayMs(int64_t nowMs) const {
  constexpr int kFrameMs = 33;
  // Each frame takes one key event: the next ones (a shortcut's modifier,
  // its key, their releases) are taken in the frames right after.
  if (!state_.keys.Empty()) return 0;
  if (SomethingMovesBesidesLyrics() || !state_.frameActive || !engine_.IsOpen() ||
      engine_.IsPaused())
    return kFrameMs;
  const int delay = PlayingFrameDelayMs();
  // The lyrics fade (and a message counts down) in the drawing passes only:
  // the frame wakes for the next one.
  if (lyricDisplays_.LyricsAnimating()) return std::min(delay, NextPassDelayMs(nowMs));
  return delay;
}

// The song alone changes the picture: the next line's moment, the next
// second of the time, the next step of the bar, whichever comes first, in
// song time turned into wall time at the tempo.
int PlayerFrame::PlayingFrameDelayMs() const {
  constexpr int64_t kFrameUs = 33000;
  constexpr int64_t kBarPixels = kSeekBox.width() - kSeekThumbWidth;
  const int64_t position = engine_.PositionMicros();
  int64_t due = 1000000 - position % 1000000;
  const int64_t length = SongLengthSeconds();
  if (length > 0) {
    const int64_t pixel = length * 1000000 / kBarPixels;  // the bar's thumb moves a pixel
    if (pixel > 0) due = std::min(due, pixel - position % pixel);
  }
  // The time and the bar never ask for more than the usual frame rate; a
  // lyric line is shown at its moment.
  due = std::max(due, kFrameUs);
  const int64_t moment = lyricDisplays_.NextLyricMomentCs();
  if (moment != INT64_MAX) due = std::min(due, std::max<int64_t>(0, moment * 10000 - position));
  const double pace = std::max(0.1, 1.0 + engine_.effects().tempoChange.load() / 100.0);
  const int64_t ms = static_cast<int64_t>(due / pace / 1000.0 + 0.999);
  return static_cast<int>(std::clamp<int64_t>(ms, 1, 1000));
}

bool PlayerFrame::SomethingMoves() const {
  return SomethingMovesBesidesLyrics() || (state_.frameActive && lyricDisplays_.LyricsAnimating());
}

bool PlayerFrame::SomethingMovesBesidesLyrics() const {
  const ShellState& s = state_;
  if (s.frameStage != FrameStage::kRunning) return true;
  if (s.hotkeyPending || skip_.pending) return true;
  if (!s.frameActive) return false;
  return PictureChanged() || InputPending() || s.seek.position != s.seek.drawnPosition ||
         !CurrentConversions().empty();
}

bool PlayerFrame::PictureChanged() const {
  const ChangeFlags& f = state_.flags;
  return f.listDirty || f.bitrateDirty || f.indicatorsDirty || f.hoverDirty || f.presentPending ||
         playButtonPause_ != drawnPlayButtonPause_;
}

// Input recorded and not yet taken, or a button or key held down. A
// pointer resting over the window changes nothing: its moves wake the
// frames that redo the hover.
bool PlayerFrame::InputPending() const {
  const ShellState& s = state_;
  const InputRecords& in = s.input;
  if (in.leftPressed || in.leftReleased || in.leftDoubleClicked || in.rightReleased || in.wheelUp ||
      in.wheelDown || !s.keys.Empty())
    return true;
  return in.leftDown || s.seek.pressed || s.AnyHeld() || s.keys.AnyKeyDown();
}

// --- Helpers shared by the commands ---

void PlayerFrame::Invalidate(Area area) {
  ChangeFlags& f = state_.flags;
  switch (area) {
    case Area::kList:
      f.listDirty = true;
      return;
    case Area::kBitrate:
      f.bitrateDirty = true;
      return;
    case Area::kIndicators:
      f.indicatorsDirty = true;
      return;
    case Area::kHover:
      f.hoverDirty = true;
      return;
  }
}

int PlayerFrame::Count() const { return playlist_.Count(); }

int PlayerFrame::ConversionStamp() {
  int stamp = 0;
  for (const ConvertingFile& file : CurrentConversions())
    stamp += 1000 + static_cast<int>(file.percent);
  return stamp;
}

bool PlayerFrame::EntryConverting(int index) const {
  const PlaylistEntry* entry = playlist_.EntryAt(index);
  return entry != nullptr && playlist_.IsConverting(entry->path);
}

int64_t PlayerFrame::SongLengthSeconds() const {
  const unsigned rate = engine_.sampleRate();
  if (rate == 0 || engine_.channels() == 0) return 0;
  return static_cast<int64_t>(engine_.songFrames() / rate);
}

void PlayerFrame::ClampScrollTop() {
  ListState& l = state_.list;
  l.scrollTop = std::max(0, std::min(l.scrollTop, Count() - kListRows));
}

}  // namespace lumo
