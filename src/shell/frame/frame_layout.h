#pragma once
// The fixed layout of the player window in client pixels, and the colours
// and sprite places the frame draws with.
//
// A layout rectangle is (left, top, right, bottom) with all four edges
// inclusive: a point lies in it when left <= x <= right and
// top <= y <= bottom. (The graphics layer's Rect is half-open; ToRect
// converts for copies.)
#include <cstdint>

#include "graphics/surface.h"
#include "lumo_version.h"

namespace lumo {

struct LayoutRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool Contains(int x, int y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
  }
  constexpr bool IsUnset() const { return left < 0; }
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  bool operator==(const LayoutRect&) const = default;
};

// The half-open rectangle of the same left/top and width/height
// (right - left, bottom - top), as restores and copies use it.
inline Rect ToRect(const LayoutRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

constexpr LayoutRect kUnsetRect{-1, -1, -1, -1};

constexpr LayoutRect kSongLine{72, 14, 279, 23};
constexpr LayoutRect kBitrateText{21, 14, 54, 23};
constexpr LayoutRect kListBackground{23, 29, 276, 90};
constexpr LayoutRect kProgressTip{18, 6, 27, 14};
constexpr LayoutRect kInfoTip{60, 14, 279, 25};
constexpr LayoutRect kBitrateButton{18, 14, 54, 25};
constexpr LayoutRect kListWithBar{25, 30, 274, 89};
constexpr LayoutRect kListArea{25, 30, 262, 89};
constexpr LayoutRect kStopButton{99, 100, 116, 120};
constexpr LayoutRect kPlayButton{120, 100, 137, 120};
constexpr LayoutRect kNextButton{141, 100, 158, 120};
constexpr LayoutRect kRecordButton{162, 100, 179, 120};
constexpr LayoutRect kOpenButton{183, 100, 200, 120};
constexpr LayoutRect kVersionLink{14, 101, 92, 115};
constexpr LayoutRect kLyricButton{211, 100, 229, 119};
constexpr LayoutRect kLyricPanel{0, 129, 300, 210};
constexpr LayoutRect kEqIndicator{247, 101, 267, 108};
constexpr LayoutRect kVolumeBar{237, 111, 277, 118};
constexpr LayoutRect kVolumeFillArea{247, 111, 267, 118};  // 0 .. 100 % left to right
constexpr LayoutRect kMinimizeButton{246, 0, 265, 15};
constexpr LayoutRect kCloseButton{266, 0, 285, 15};
constexpr LayoutRect kWholeWindow{0, 0, 300, 220};
constexpr LayoutRect kVersionUnderline{16, 111, 90, 112};  // under the pointer
constexpr int kBitrateTextIndent = 4;                      // the text's left edge in kBitrateText

// The list: five rows, 12 pixels apart, from y 30.
constexpr int kListRows = 5;
constexpr int kRowTop = 30;
constexpr int kRowHeight = 12;
// The list row (0 at the top) at client y.
constexpr int ListRowAt(int y) { return (y - kRowTop) / kRowHeight; }

// The scroll bar (fixed, derived from kListWithBar).
constexpr int kScrollLeft = 264, kScrollTop = 41, kScrollRight = 274, kScrollBottom = 77;
constexpr LayoutRect kScrollTrack{kScrollLeft, kScrollTop, kScrollRight, kScrollBottom};
constexpr LayoutRect kScrollUp{kScrollLeft, kScrollTop - 12, kScrollRight, kScrollTop};
constexpr LayoutRect kScrollDown{kScrollLeft, kScrollBottom, kScrollRight, kScrollBottom + 12};
constexpr int kScrollArrowSize = 12;  // the arrows' boxes; the bar's width
// The run of the thumb's top edge, and its least height.
constexpr int kScrollTrackHeight = kScrollBottom - kScrollTop;  // 36
constexpr int kMinThumbHeight = 6;
// A row dragged this far above or below the list scrolls it fast.
constexpr int kListEdgeBand = 10;

// Held buttons and keys act again each frame once this long has passed
// since the press; a pressed list row starts to follow the pointer sooner,
// and a row dragged into the band beside the list scrolls it every frame
// after a short wait.
constexpr int kRepeatDelayMs = 500;
constexpr int kListDragHeadStartMs = 200;    // follows after 300 ms
constexpr int kEdgeScrollHeadStartMs = 400;  // scrolls again after 100 ms

// The seek bar, drawn into the frame: the control's box, the channel the
// thumb slides along and the thumb (33 x 10, sprite at (119, 0)). The
// thumb's left edge runs from kSeekBox.left to kSeekBox.right - width;
// a position 0..1000 maps onto that run.
constexpr LayoutRect kSeekBox{8, 1, 247, 13};  // 239 x 12 as a copy
constexpr int kSeekThumbWidth = 33;
constexpr int kSeekThumbHeight = 10;
constexpr int kSeekThumbTop = 3;
constexpr LayoutRect kSeekChannel{24, 6, 230, 10};
constexpr int kSeekRange = 1000;

// Sprites of the highlight image (x, y, width, height).
struct SpriteRect {
  int x, y, w, h;
};
constexpr SpriteRect kStopLit{0, 0, 17, 20};
constexpr SpriteRect kPlayLit{17, 0, 17, 20};
constexpr SpriteRect kNextLit{34, 0, 17, 20};
constexpr SpriteRect kRecordLit{51, 0, 17, 20};
constexpr SpriteRect kOpenLit{68, 0, 17, 20};
constexpr SpriteRect kPauseSymbol{85, 0, 17, 20};
constexpr SpriteRect kPauseLit{102, 0, 17, 20};
constexpr SpriteRect kSeekThumb{119, 0, 33, 10};
constexpr SpriteRect kBitratePressed{119, 10, 33, 9};
constexpr SpriteRect kEqualizerOn{152, 0, 20, 7};
constexpr SpriteRect kVolumeFill{152, 7, 20, 7};
constexpr SpriteRect kLyricOn{172, 0, 18, 19};

// The version text drawn in the first frame: "LumoMP4 " and the project
// version.
constexpr const char kVersionText[] = "LumoMP4 " LUMO_VERSION;
constexpr uint32_t kVersionColour = 0xB9874E;

}  // namespace lumo
