// The list stays where the user's hand is: the view follows the playing
// song only while the user has left the list alone for a few seconds.
// Removing more than one entry at once asks first; removing the current
// song stops it and empties the song line.
#include <string>

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// How long the list keeps still after the user last scrolled, selected or
// hovered over it.
constexpr int64_t kHandHoldMs = 5000;

}  // namespace

bool PlayerFrame::PointerOverList() const {
  const InputRecords& in = state_.input;
  return in.pointerInside && kListWithBar.Contains(in.mouseX, in.mouseY);
}

void PlayerFrame::NoteListHand(const ListView& before) {
  const ListState& l = state_.list;
  if (PointerOverList() || before.scrollTop != l.scrollTop || before.focusRow != l.focusRow ||
      before.selection != l.selection)
    listHandAt_ = now_;
}

PlayerFrame::ListView PlayerFrame::CurrentListView() const {
  return {state_.list.scrollTop, state_.list.focusRow, state_.list.selection};
}

void PlayerFrame::FollowCurrent() {
  if (PointerOverList() || now_ - listHandAt_ < kHandHoldMs) return;
  ScrollToCurrent();
}

bool PlayerFrame::ConfirmRemoval(size_t count) {
  if (count < 2) return true;
  const std::string question = "确定要从播放列表中删除这 " + std::to_string(count) + " 首歌曲吗?";
  return AskYesNo(Utf8ToAnsi(question), "Lumo");
}

void PlayerFrame::CurrentSongRemoved() {
  CancelSongSkip();
  if (engine_.IsOpen()) engine_.Stop();
  ShowPlayButton(false);
  lyricDisplays_.ClearLyricLine();
  state_.songLineNotice.clear();
  songLineCleared_ = true;
  Invalidate(Area::kHover);
}

}  // namespace lumo
