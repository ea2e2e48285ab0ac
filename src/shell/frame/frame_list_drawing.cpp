// The playlist rows and the scroll bar.
#include <algorithm>
#include <cstdio>

#include "convert/conversion_queue.h"
#include "graphics/font_renderer.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"

namespace lumo {

void PlayerFrame::DrawList() {
  ListState& l = state_.list;
  RestoreRect(ToRect(kListBackground));
  SelectListFont();
  const int count = Count();
  const LayoutRect a = count > kListRows ? kListArea : kListWithBar;
  const int left = a.left, top = a.top, right = a.right;
  // Taken before the rows: a percent that moves meanwhile draws again.
  l.shownConversionStamp = ConversionStamp();
  const int first = std::max(0, l.scrollTop);
  const int last = std::min(count, first + kListRows);  // one past the last visible entry
  // A page on either side for the wheel; the rows in view, asked for
  // last (below), are read first.
  RequestSongInfo(first - kListRows, first);
  RequestSongInfo(last, last + kListRows);

  if (!l.selection.empty()) {
    for (int i = first; i < last; ++i) {
      if (l.selection.count(i) == 0 || EntryConverting(i)) continue;
      const int y = top + kRowHeight * (i - first);
      FillColour(left - 2, y - 1, right - left + 4, 13, 0x6D5C42);
    }
  }
  for (int i = first; i < last; ++i) {
    const PlaylistEntry* entry = playlist_.EntryAt(i);
    const int y = top + kRowHeight * (i - first);
    if (const float percent = playlist_.ConversionPercent(entry->path); percent >= 0) {
      const int p = std::min(static_cast<int>(percent), 100);
      const int f = static_cast<int>((right - left + 4) * p * 0.01);
      FillColour(left - 2 + f, y, right - left + 4 - f, 12, 0x695945);
    }
    if (i == l.focusRow) {
      FillColour(left - 1, y - 1, right - left + 2, 1, 0x574A35);
      FillColour(left - 1, y + 11, right - left + 2, 1, 0x574A35);
      FillColour(left - 2, y - 1, 1, 13, 0x574A35);
      FillColour(right + 1, y - 1, 1, 13, 0x574A35);
    }
    const int number = i + 1;
    const int indent = number <= 9 ? 7 : 0;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%d. ", number);
    const std::string text = prefix + RowTitle(i);
    // A song on a drive or share that is not there is dimmed.
    const uint32_t colour = EntryIsAbsent(*entry)               ? 0x808080
                            : number == playlist_.currentSongNo ? 0x00FFFF
                            : l.selection.count(i) != 0         ? 0x00FF00
                                                                : 0xFFFFFF;
    DrawTextGlyphs(left + indent, y, 0, text, -1, colour, right - indent - left - 8);
  }
  if (l.listDragging && l.dropRow >= first && l.dropRow < last) {
    const int y = top + kRowHeight * (l.dropRow - first);
    FillColour(left - 1, y + 11, right - left + 2, 1, 0xFF00FF);
  }
  SelectDefaultFont();
  if (count > kListRows) {
    DrawScrollBar();
  } else {
    l.scrollTrack = l.scrollUp = l.scrollDown = kUnsetRect;
  }
  state_.flags.listDirty = false;
}

void PlayerFrame::DrawScrollBar() {
  ListState& l = state_.list;
  const HeldFlags& h = state_.held;
  constexpr int L = kScrollLeft, T = kScrollTop, R = kScrollRight, B = kScrollBottom;
  const unsigned extra = static_cast<unsigned>(Count() - kListRows);
  unsigned thumbHeight = 36u / extra;
  if (thumbHeight <= 6) thumbHeight = 6;
  const unsigned thumbTop =
      (37u - thumbHeight) * static_cast<unsigned>(std::max(l.scrollTop, 0)) / extra + T;
  l.thumbHeight = static_cast<int>(thumbHeight);
  l.thumbTop = static_cast<int>(thumbTop);
  const int th = l.thumbHeight, tt = l.thumbTop, tb = tt + th;
  constexpr uint32_t kGlyph = 0xC0B2A8;

  FillColour(L, T - 12, 12, 59, 0x1E1604);
  if (!h.arrowUpHeld) {
    FillColour(L, T - 12, 12, 12, 0x2D1C1F);
    FillColour(L, T - 12, 11, 11, 0x6C5D45);
    FillColour(L + 1, T - 11, 10, 10, 0x040405);
    FillColour(L + 1, T - 11, 9, 9, 0x867E69);
    FillColour(L + 2, T - 10, 8, 8, 0x57472B);
    FillColour(R - 5, T - 8, 1, 1, kGlyph);
    FillColour(R - 6, T - 7, 3, 1, kGlyph);
    FillColour(R - 7, T - 6, 5, 1, kGlyph);
    FillColour(R - 8, T - 5, 7, 1, kGlyph);
  } else {
    FillColour(L, T - 12, 12, 12, 0x040405);
    FillColour(L + 1, T - 11, 10, 10, 0x57472B);
    FillColour(R - 4, T - 7, 1, 1, kGlyph);
    FillColour(R - 5, T - 6, 3, 1, kGlyph);
    FillColour(R - 6, T - 5, 5, 1, kGlyph);
    FillColour(R - 7, T - 4, 7, 1, kGlyph);
  }
  if (!h.arrowDownHeld) {
    FillColour(L, B + 1, 12, 12, 0x2D1C1F);
    FillColour(L, B + 1, 11, 11, 0x6C5D45);
    FillColour(L + 1, B + 2, 10, 10, 0x040405);
    FillColour(L + 1, B + 2, 9, 9, 0x867E69);
    FillColour(L + 2, B + 3, 8, 8, 0x57472B);
    FillColour(R - 8, B + 5, 7, 1, kGlyph);
    FillColour(R - 7, B + 6, 5, 1, kGlyph);
    FillColour(R - 6, B + 7, 3, 1, kGlyph);
    FillColour(R - 5, B + 8, 1, 1, kGlyph);
  } else {
    FillColour(L, B + 1, 12, 12, 0x040405);
    FillColour(L + 1, B + 2, 10, 10, 0x57472B);
    FillColour(R - 7, B + 6, 7, 1, kGlyph);
    FillColour(R - 6, B + 7, 5, 1, kGlyph);
    FillColour(R - 5, B + 8, 3, 1, kGlyph);
    FillColour(R - 4, B + 9, 1, 1, kGlyph);
  }
  if (h.pageUpHeld && !h.pageUpKeyHeld) FillColour(L, T, 12, tt - T, 0xC8C8C8);
  if (h.pageDownHeld && !h.pageDownKeyHeld) FillColour(L, tb, 12, B - tb, 0xC8C8C8);
  FillColour(R - 10, tt, 12, th, 0x2D1C1F);
  FillColour(R - 10, tt, 11, th - 1, 0x6C5D45);
  FillColour(R - 9, tt + 1, 10, th - 2, 0x040405);
  FillColour(R - 9, tt + 1, 9, th - 3, 0x867E69);
  FillColour(R - 8, tt + 2, 8, th - 4, 0x57472B);
  l.scrollTrack = {L, T, R, B};
  l.scrollUp = {L, T - 12, R, T};
  l.scrollDown = {L, B, R, B + 12};
}

}  // namespace lumo
