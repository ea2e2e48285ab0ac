// The seek bar, drawn into the frame: a press on the thumb drags it, a
// press beside it moves it to the pointer at once; the release asks the
// engine to seek there. While the bar is worked the engine's seekBarHeld
// is 1, so the time shows the bar's position until the seek is done.
#include <algorithm>

#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

constexpr int kThumbTravel = kSeekBox.width() - kSeekThumbWidth;  // 206
constexpr int kLyricRowHeight = 16;                                // the panel's rows

}  // namespace

int PlayerFrame::SeekThumbLeft(int position) const {
  return kSeekBox.left + position * kThumbTravel / kSeekRange;
}

// The position whose thumb is centred on x.
int PlayerFrame::SeekPositionAt(int x) const {
  const int left = x - kSeekThumbWidth / 2 - kSeekBox.left;
  return std::clamp(left * kSeekRange / kThumbTravel, 0, kSeekRange);
}

bool PlayerFrame::SeekBarPress(int x, int y) {
  // The box's right edge reaches under the minimise button, which keeps
  // its pixels.
  if (!kSeekBox.Contains(x, y) || kMinimizeButton.Contains(x, y)) return false;
  SeekBarState& s = state_.seek;
  engine_.HoldSeekBar();
  s.pressed = true;
  s.pressX = x;
  const int thumbLeft = SeekThumbLeft(s.position);
  if (x >= thumbLeft && x < thumbLeft + kSeekThumbWidth) {
    s.grabOffset = x - thumbLeft;
  } else {
    // Beside the thumb: it jumps to the pointer and can be dragged on.
    s.position = SeekPositionAt(x);
    s.grabOffset = x - SeekThumbLeft(s.position);
  }
  s.onThumb = true;
  return true;
}

void PlayerFrame::SeekBarDrag(int x) {
  SeekBarState& s = state_.seek;
  if (!s.pressed || !s.onThumb || x == s.pressX) return;
  s.pressX = x;
  const int left = x - s.grabOffset - kSeekBox.left;
  s.position = std::clamp(left * kSeekRange / kThumbTravel, 0, kSeekRange);
}

void PlayerFrame::SeekBarRelease(int x) {
  SeekBarState& s = state_.seek;
  SeekBarDrag(x);
  s.pressed = false;
  s.onThumb = false;
  engine_.HoldSeekBar();
  if (engine_.sampleRate() == 0 || engine_.channels() == 0) return;
  const int64_t length = SongLengthSeconds();
  const double target = static_cast<double>(s.position * length / kSeekRange);
  engine_.Seek(target);
  s.seekBarTarget = target;
}

void PlayerFrame::SeekToLyricRow(int y) {
  int32_t timeCs = 0;
  const int row = (y - kLyricPanel.top) / kLyricRowHeight;
  if (!engine_.IsOpen() || !lyricDisplays_.LyricLineTime(row, &timeCs)) return;
  SeekTo(std::max(0, timeCs) / 100.0);
}

// The bar jumps to the target and the time follows it until the engine
// has carried the seek out.
void PlayerFrame::SeekTo(double seconds) {
  const int64_t length = SongLengthSeconds();
  if (engine_.sampleRate() == 0 || length <= 0) return;
  seconds = std::min(seconds, static_cast<double>(length));
  SeekBarState& s = state_.seek;
  s.position = static_cast<int>(seconds * kSeekRange / length);
  engine_.HoldSeekBar();
  engine_.Seek(seconds);
  s.seekBarTarget = seconds;
}

}  // namespace lumo
