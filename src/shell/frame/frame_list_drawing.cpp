// The playlist rows and the scroll bar.
#include <algorithm>
#include <cstdio>

#include "convert/conversion_queue.h"
#include "graphics/font_renderer.h"
#include "playlist/playlist.h"
#include "shell/frame/frame_colours.h"
#include "shell/frame/player_frame.h"

namespace lumo {

void PlayerFrame::DrawList() {
  ListState& l = state_.list;
  RestoreRect(ToRect(kListBackground));
  SelectListFont();
  const int count = Count();
  const LayoutRect& a = count > kListRows ? kListArea : kListWithBar;
  // Taken before the rows: a percent that moves meanwhile draws again.
  l.shownConversionStamp = ConversionStamp();
  const int first = std::max(0, l.scrollTop);
  const int last = std::min(count, first + kListRows);  // one past the last visible entry
  // A page on either side for the wheel; the rows in view, asked for
  // last (below), are read first.
  RequestSongInfo(first - kListRows, first);
  RequestSongInfo(last, last + kListRows);
  // The selection's bands first: each reaches a pixel into the rows beside
  // it, under their text.
  for (int i = first; i < last; ++i) {
    if (l.selection.count(i) == 0 || EntryConverting(i)) continue;
    FillColour(a.left - 2, RowTopAt(first, i) - 1, a.width() + 4, kRowHeight + 1,
               colour::kRowSelected);
  }
  for (int i = first; i < last; ++i) DrawListRow(a, first, i);
  if (l.listDragging && l.dropRow >= first && l.dropRow < last)
    FillColour(a.left - 1, RowTopAt(first, l.dropRow) + kRowHeight - 1, a.width() + 2, 1,
               colour::kDropMark);
  SelectDefaultFont();
  if (count > kListRows) {
    DrawScrollBar();
  } else {
    l.scrollTrack = l.scrollUp = l.scrollDown = kUnsetRect;
  }
  state_.flags.listDirty = false;
}

int PlayerFrame::RowTopAt(int first, int index) { return kRowTop + kRowHeight * (index - first); }

// Entry `index` in its row of the list's area `a`: what is left of a
// conversion darkened, the focus frame, its number and title in the colour
// of its state.
void PlayerFrame::DrawListRow(const LayoutRect& a, int first, int index) {
  const ListState& l = state_.list;
  const PlaylistEntry* entry = playlist_.EntryAt(index);
  const int y = RowTopAt(first, index);
  const int band = a.width() + 4;
  if (const float percent = playlist_.ConversionPercent(entry->path); percent >= 0) {
    const int p = std::min(static_cast<int>(percent), 100);
    const int done = static_cast<int>(band * p * 0.01);
    FillColour(a.left - 2 + done, y, band - done, kRowHeight, colour::kRowConverting);
  }
  if (index == l.focusRow) {
    FillColour(a.left - 1, y - 1, a.width() + 2, 1, colour::kRowFocus);
    FillColour(a.left - 1, y + kRowHeight - 1, a.width() + 2, 1, colour::kRowFocus);
    FillColour(a.left - 2, y - 1, 1, kRowHeight + 1, colour::kRowFocus);
    FillColour(a.right + 1, y - 1, 1, kRowHeight + 1, colour::kRowFocus);
  }
  const int number = index + 1;
  const int indent = number <= 9 ? 7 : 0;  // the titles line up after one- and two-digit numbers
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%d. ", number);
  const std::string text = prefix + RowTitle(index);
  // A song on a drive or share that is not there is dimmed.
  const uint32_t colour = EntryIsAbsent(*entry)               ? colour::kRowTextAbsent
                          : number == playlist_.currentSongNo ? colour::kRowTextCurrent
                          : l.selection.count(index) != 0     ? colour::kRowTextSelected
                                                              : colour::kRowText;
  DrawTextGlyphs(a.left + indent, y, 0, text, -1, colour, a.right - indent - a.left - 8);
}

// A raised box of the scroll bar (an arrow or the thumb) at (x, y), w x h:
// its edge, light and shadow sides, highlight and face.
void PlayerFrame::RaisedBox(int x, int y, int w, int h) {
  FillColour(x, y, w, h, colour::kBoxEdge);
  FillColour(x, y, w - 1, h - 1, colour::kBoxLight);
  FillColour(x + 1, y + 1, w - 2, h - 2, colour::kBoxShadow);
  FillColour(x + 1, y + 1, w - 3, h - 3, colour::kBoxHighlight);
  FillColour(x + 2, y + 2, w - 4, h - 4, colour::kBoxFace);
}

void PlayerFrame::DrawScrollBar() {
  ListState& l = state_.list;
  const HeldFlags& h = state_.held;
  constexpr int L = kScrollLeft, T = kScrollTop, R = kScrollRight, B = kScrollBottom;
  const unsigned extra = static_cast<unsigned>(Count() - kListRows);
  unsigned thumbHeight = static_cast<unsigned>(kScrollTrackHeight) / extra;
  if (thumbHeight <= kMinThumbHeight) thumbHeight = kMinThumbHeight;
  const unsigned thumbTop = (kScrollTrackHeight + 1 - thumbHeight) *
                                static_cast<unsigned>(std::max(l.scrollTop, 0)) / extra +
                            T;
  l.thumbHeight = static_cast<int>(thumbHeight);
  l.thumbTop = static_cast<int>(thumbTop);
  const int th = l.thumbHeight, tt = l.thumbTop, tb = tt + th;

  FillColour(L, kScrollUp.top, kScrollArrowSize, kScrollDown.bottom - kScrollUp.top + 1,
             colour::kScrollTrack);
  DrawScrollArrow(kScrollUp.top, true, h.arrowUpHeld);
  DrawScrollArrow(B + 1, false, h.arrowDownHeld);
  if (h.pageUpHeld && !h.pageUpKeyHeld)
    FillColour(L, T, kScrollArrowSize, tt - T, colour::kScrollPaged);
  if (h.pageDownHeld && !h.pageDownKeyHeld)
    FillColour(L, tb, kScrollArrowSize, B - tb, colour::kScrollPaged);
  RaisedBox(R - 10, tt, kScrollArrowSize, th);
  l.scrollTrack = kScrollTrack;
  l.scrollUp = kScrollUp;
  l.scrollDown = kScrollDown;
}

// An arrow's box with its top at `top`, raised or (held) pressed in, and
// its triangle of four rows pointing up or down, a pixel lower and to the
// right while pressed.
void PlayerFrame::DrawScrollArrow(int top, bool up, bool held) {
  constexpr int L = kScrollLeft, size = kScrollArrowSize;
  if (held) {
    FillColour(L, top, size, size, colour::kBoxShadow);
    FillColour(L + 1, top + 1, size - 2, size - 2, colour::kBoxFace);
  } else {
    RaisedBox(L, top, size, size);
  }
  const int press = held ? 1 : 0;
  const int tipX = kScrollRight - 5 + press, tipY = top + (up ? 4 : 7) + press;
  for (int r = 0; r < 4; ++r)
    FillColour(tipX - r, up ? tipY + r : tipY - r, 2 * r + 1, 1, colour::kScrollArrow);
}

}  // namespace lumo
