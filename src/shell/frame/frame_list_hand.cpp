// The list stays where the user's hand is: the view follows the playing
// song only while the user has left the list alone for a few seconds, and
// the selection, the focus and the Shift anchor stay on their entries when
// entries before them go. Removing more than one entry at once asks first.
#include <algorithm>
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

// An index after the removal of the entries in `removed` (ascending): -1
// for a removed one.
int IndexAfterRemoval(int index, const std::set<int>& removed) {
  if (index < 0 || removed.count(index) != 0) return -1;
  return index - static_cast<int>(std::distance(removed.begin(), removed.lower_bound(index)));
}

}  // namespace

void PlayerFrame::NoteListHand(const ListView& before) {
  const ListState& l = state_.list;
  const InputRecords& in = state_.input;
  const bool over = in.pointerInside && kListWithBar.Contains(in.mouseX, in.mouseY);
  if (over || before.scrollTop != l.scrollTop || before.focusRow != l.focusRow ||
      before.selection != l.selection)
    listHandAt_ = now_;
}

PlayerFrame::ListView PlayerFrame::CurrentListView() const {
  return {state_.list.scrollTop, state_.list.focusRow, state_.list.selection};
}

void PlayerFrame::FollowCurrent() {
  const InputRecords& in = state_.input;
  const bool over = in.pointerInside && kListWithBar.Contains(in.mouseX, in.mouseY);
  if (over || now_ - listHandAt_ < kHandHoldMs) return;
  ScrollToCurrent();
}

void PlayerFrame::KeepListOnEntries(const std::set<int>& removed) {
  ListState& l = state_.list;
  std::set<int> kept;
  for (int i : l.selection)
    if (int after = IndexAfterRemoval(i, removed); after >= 0) kept.insert(after);
  l.selection = std::move(kept);
  l.shiftAnchor = IndexAfterRemoval(l.shiftAnchor, removed);
}

bool PlayerFrame::ConfirmRemoval(size_t count) {
  if (count < 2) return true;
  const std::string question = "确定要从播放列表中删除这 " + std::to_string(count) + " 首歌曲吗?";
  return AskYesNo(Utf8ToAnsi(question), "Lumo");
}

void PlayerFrame::CurrentSongRemoved() {
  CancelSongSkip();
  if (engine_.playing.load()) engine_.Stop();
  ShowPlayButton(false);
  services_.ClearLyricLine();
  state_.songLineNotice.clear();
  songLineCleared_ = true;
  state_.flags.hoverDirty = true;
}

}  // namespace lumo
