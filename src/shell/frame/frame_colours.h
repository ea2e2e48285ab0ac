#pragma once
// The colours the frame draws with besides the skin's pictures (0xRRGGBB).
#include <cstdint>

namespace lumo::colour {

// Texts.
inline constexpr uint32_t kSongLineText = 0x9D9D9D;  // the song line and its notices
inline constexpr uint32_t kBitrateText = 0xFFFFFF;

// The seek bar's channel and its played part, outside in.
inline constexpr uint32_t kChannelEdge = 0x8F8779, kChannelShadow = 0x000000,
                          kChannelInner = 0x433B2F, kChannelFace = 0x17120A;
inline constexpr uint32_t kPlayedEdge = 0x79726B, kPlayedShadow = 0x3A3126, kPlayedLight = 0xFFF4C2,
                          kPlayedFace = 0xBCA176;

// The list's rows.
inline constexpr uint32_t kRowSelected = 0x6D5C42;    // behind a selected row
inline constexpr uint32_t kRowConverting = 0x695945;  // what is left of a row being converted
inline constexpr uint32_t kRowFocus = 0x574A35;       // the focus row's frame
inline constexpr uint32_t kRowText = 0xFFFFFF, kRowTextCurrent = 0x00FFFF,
                          kRowTextSelected = 0x00FF00, kRowTextAbsent = 0x808080;
inline constexpr uint32_t kDropMark = 0xFF00FF;  // where a dragged row goes

// The list's scroll bar: its track, a paged part of it, the arrows' glyphs,
// and its raised boxes (the arrows and the thumb), outside in.
inline constexpr uint32_t kScrollTrack = 0x1E1604, kScrollPaged = 0xC8C8C8, kScrollArrow = 0xC0B2A8;
inline constexpr uint32_t kBoxEdge = 0x2D1C1F, kBoxLight = 0x6C5D45, kBoxShadow = 0x040405,
                          kBoxHighlight = 0x867E69, kBoxFace = 0x57472B;

}  // namespace lumo::colour
