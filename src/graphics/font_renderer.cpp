#include "graphics/font_renderer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/game_tool.h"
#include "graphics/glyph_cache.h"
#include "graphics/text_chars.h"
#include "platform/code_page.h"
#include "platform/shown_text.h"

namespace lumo {

namespace {

// The glyph drawn for a double-byte character the Chinese face lacks: the
// white square (BIG5 A1 BC), whatever the code page.
constexpr char32_t kWhiteSquare = 0x25A1;
// A character every Chinese face has, whose advance is the width of a wide
// character (see FillMetrics).
constexpr char32_t kIdeographOne = 0x4E00;

struct FontState {
  Surface* surface = nullptr;
  const GameTool* tool = nullptr;  // what glyphs are blended in through
  std::array<FontSlot, kFontSlotCount> slots;
  int current = 0;
  int previous = 0;
  bool initialised = false;
  GlyphCache cache;
  uint64_t rasterised = 0;
  // The columns glyphs may cover (SetTextColumns), and the scratch mask a
  // glyph cut at them is copied to.
  int columnsLeft = INT32_MIN;
  int columnsRight = INT32_MAX;
  std::vector<uint8_t> cutMask;
};

FontState& State() {
  static FontState state;
  return state;
}

std::string FaceName(const char* face) {
  return face ? CutAtCharBoundary(face, kFaceNameBytes, AnsiCodePage()) : std::string();
}

bool SameFace(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

void ClearSlot(FontSlot* slot) { *slot = FontSlot{}; }

// An eWidths entry not measured yet.
constexpr int kNotMeasured = -1;

// Opens the slot's two fonts and reads what drawing and measuring need, so
// that neither calls the font system again for them.
void FillMetrics(FontSlot* slot) {
  slot->latinFont = OpenRasterFont(AnsiToUtf8(slot->eFace), slot->eSize);
  slot->chineseFont = OpenRasterFont(AnsiToUtf8(slot->cFace), slot->cSize);
  if (slot->chineseFont) {
    RasterFontMetrics m = slot->chineseFont->Metrics();
    slot->cAscent = m.ascent;
    slot->cHeight = m.cellHeight;
    // A wide character advances by the ideographs' own width: the widest
    // advance of the packaged faces counts rare wider symbols, which would
    // spread every Chinese text apart.
    slot->cMaxWidth = slot->chineseFont->Advance(kIdeographOne);
    if (slot->cMaxWidth <= 0) slot->cMaxWidth = std::min(m.maxCharWidth, slot->cSize);
    slot->spaceWidth = slot->cMaxWidth / 2;
  }
  if (slot->latinFont) {
    RasterFontMetrics m = slot->latinFont->Metrics();
    slot->eAscent = m.ascent;
    slot->eHeight = m.cellHeight;
    slot->eOffset = m.cellHeight > slot->eSize ? (m.cellHeight - slot->eSize) / 2 : 0;
    // Each byte's advance is measured when a text first holds it (LatinWidth).
    std::fill(std::begin(slot->eWidths), std::end(slot->eWidths), kNotMeasured);
    slot->eWidths[127] = 0;
  }
}

// The advance of a byte in the slot's Latin font, measured once.
int LatinWidth(FontSlot& slot, uint8_t b) {
  int& width = slot.eWidths[b];
  if (width == kNotMeasured) {
    char32_t cp = CodePointOf(b, false, AnsiCodePage());
    width = slot.latinFont ? slot.latinFont->Advance(cp != 0 ? cp : U'?') : 0;
  }
  return width;
}

// Renders a character that is not cached, caches it and returns it; null
// when it has nothing to draw.
const CachedGlyph* RenderGlyph(FontState& s, const TextChar& ch, bool chinese) {
  const FontSlot& slot = s.slots[s.current];
  RasterFont* font = chinese ? slot.chineseFont.get() : slot.latinFont.get();
  if (font == nullptr) return nullptr;
  const int codePage = AnsiCodePage();
  char32_t cp = ch.codePoint;
  if (ch.kind == CharKind::kDoubleByte) cp = CodePointOf(ch.code, true, codePage);
  if (ch.kind == CharKind::kSingleByte && cp == 0) {
    cp = CodePointOf(ch.code, false, codePage);
    if (cp == 0) cp = U'?';
  }
  RasterGlyph glyph;
  ++s.rasterised;
  bool rendered = cp != 0 && font->Render(cp, &glyph);
  if (!rendered && ch.kind == CharKind::kDoubleByte && ch.code != 0xA140 && ch.code != 0xA3BC) {
    // The face has no glyph for it: show the white square, cached under
    // the character that was asked for.
    ++s.rasterised;
    rendered = font->Render(kWhiteSquare, &glyph);
  }
  if (!rendered || glyph.coverage.empty()) return nullptr;
  return &s.cache.Add(s.current, ch.code, std::move(glyph));
}

// The character's glyph in the current slot (rendered the first time) and
// the row of its top relative to the line box's top; null when it has none.
const RasterGlyph* GlyphAt(FontState& s, const TextChar& ch, bool chinese, int* top) {
  const FontSlot& slot = s.slots[s.current];
  const CachedGlyph* cached = s.cache.Find(s.current, ch.code);
  if (cached == nullptr) cached = RenderGlyph(s, ch, chinese);
  if (cached == nullptr) return nullptr;
  const RasterGlyph& g = cached->glyph;
  *top = chinese ? slot.cAscent - g.originY : slot.eAscent - slot.eOffset - g.originY;
  return &g;
}

void DrawGlyph(FontState& s, const TextChar& ch, bool chinese, int penX, int y, uint32_t colour) {
  int top = 0;
  const RasterGlyph* g = GlyphAt(s, ch, chinese, &top);
  if (g == nullptr) return;
  GlyphMask mask{static_cast<uint16_t>(g->pitch), static_cast<uint16_t>(g->blackBoxHeight),
                 g->coverage.data()};
  const int left = penX + g->originX;
  if (left >= s.columnsRight || left + g->pitch <= s.columnsLeft) return;
  if (left < s.columnsLeft || left + g->pitch > s.columnsRight) {
    // Cut at the columns: the coverage outside them is cleared in a copy.
    s.cutMask.assign(g->coverage.begin(), g->coverage.end());
    for (int row = 0; row < g->blackBoxHeight; ++row) {
      for (int col = 0; col < g->pitch; ++col) {
        if (left + col < s.columnsLeft || left + col >= s.columnsRight)
          s.cutMask[static_cast<size_t>(row) * g->pitch + col] = 0;
      }
    }
    mask.coverage = s.cutMask.data();
  }
  DrawGlyphMask(*s.tool, left, y + top, colour, mask);
}

int NarrowWidth(FontSlot& slot, char32_t cp) {
  auto it = slot.narrowWidths.find(cp);
  if (it != slot.narrowWidths.end()) return it->second;
  int width = slot.chineseFont ? slot.chineseFont->Advance(cp) : 0;
  slot.narrowWidths.emplace(cp, width);
  return width;
}

// The advance of one character without spacing.
int Advance(FontSlot& slot, const TextChar& ch) {
  switch (ch.kind) {
    case CharKind::kDoubleByte:
    case CharKind::kWide:
      return slot.cMaxWidth;
    case CharKind::kNarrow:
      return NarrowWidth(slot, ch.codePoint);
    case CharKind::kSpace:
      return slot.spaceWidth;
    case CharKind::kSingleByte:
      return LatinWidth(slot, static_cast<uint8_t>(ch.code & 0xFF));
  }
  return 0;
}

// Walks the text as drawing does, calling draw(ch, penX) for each
// character that is to be drawn.
template <typename DrawFn>
void WalkText(int x, int spacing, std::string_view text, int maxBytes, int maxWidth, DrawFn draw) {
  FontState& s = State();
  FontSlot& slot = s.slots[s.current];
  const int codePage = AnsiCodePage();
  const size_t count = std::min<size_t>(static_cast<uint32_t>(maxBytes), text.size());
  int pen = x;
  int advanced = 0;
  for (size_t pos = 0;
       pos < count && static_cast<uint32_t>(advanced) < static_cast<uint32_t>(maxWidth);) {
    TextChar ch = NextTextChar(text, pos, codePage);
    const bool wide = ch.kind == CharKind::kDoubleByte || ch.kind == CharKind::kWide;
    const int step = Advance(slot, ch) + (wide ? 2 * spacing : spacing);
    // A1 40, the ideographic space of BIG5, is not drawn.
    const bool ideographicSpace = ch.kind == CharKind::kDoubleByte && ch.code == 0xA140;
    if (ch.kind != CharKind::kSpace && !ideographicSpace) draw(ch, pen, step);
    pen += step;
    advanced += step;
    pos += ch.length;
  }
}

bool UsesChineseFace(const TextChar& ch) {
  return ch.kind == CharKind::kDoubleByte || ch.kind == CharKind::kWide ||
         ch.kind == CharKind::kNarrow;
}

bool Ready() {
  const FontState& s = State();
  return s.surface != nullptr && s.tool != nullptr && s.initialised;
}

// The part of `text` within maxBytes as it is shown (ShownText: its
// traditional form in traditional mode), `maxBytes` set to the shown
// text's length. The frame draws the same texts frame after frame, so the
// shown forms are kept (per thread, a few hundred at most).
std::string_view Shown(std::string_view text, int* maxBytes) {
  if (!TraditionalShown() || AnsiCodePage() != kCodePageUtf8) return text;
  text = text.substr(0, std::min<size_t>(static_cast<uint32_t>(*maxBytes), text.size()));
  thread_local std::unordered_map<std::string, std::string> shown;
  auto found = shown.find(std::string(text));
  if (found == shown.end()) {
    if (shown.size() >= 512) shown.clear();
    found = shown.emplace(std::string(text), ShownText(text)).first;
  }
  *maxBytes = static_cast<int>(found->second.size());
  return found->second;
}

}  // namespace

void SetFontSurface(Surface* surface, const GameTool* tool) {
  State().surface = surface;
  State().tool = tool;
}

void FontInit(const char* latinFace, int latinSize, const char* chineseFace, int chineseSize) {
  FontState& s = State();
  if (s.surface == nullptr) return;
  for (FontSlot& slot : s.slots) ClearSlot(&slot);
  s.cache.Clear();
  FontSlot& slot = s.slots[0];
  slot.eFace = FaceName(latinFace);
  slot.eSize = latinSize;
  slot.cFace = FaceName(chineseFace);
  slot.cSize = chineseSize;
  FillMetrics(&slot);
  s.current = s.previous = 0;
  s.initialised = true;
}

void FontSelect(const char* latinFace, int latinSize, const char* chineseFace, int chineseSize) {
  FontState& s = State();
  if (!Ready()) return;
  const FontSlot& now = s.slots[s.current];
  const bool sizesOnly = latinFace == nullptr && chineseFace == nullptr;
  const std::string eFace = latinFace ? FaceName(latinFace) : now.eFace;
  const std::string cFace = chineseFace ? FaceName(chineseFace) : now.cFace;
  s.previous = s.current;
  for (int i = 0; i < kFontSlotCount; ++i) {
    const FontSlot& slot = s.slots[i];
    if (!slot.chineseFont || slot.eSize != latinSize || slot.cSize != chineseSize) continue;
    if (sizesOnly || (SameFace(slot.eFace, eFace) && SameFace(slot.cFace, cFace))) {
      s.current = i;
      return;
    }
  }
  int free = 0;
  for (int i = 0; i < kFontSlotCount; ++i) {
    if (!s.slots[i].chineseFont) {
      free = i;
      break;
    }
  }
  // Glyphs cached for the fonts a slot held before belong to other fonts.
  s.cache.DropSlot(free);
  FontSlot& slot = s.slots[free];
  ClearSlot(&slot);
  slot.eFace = eFace;
  slot.eSize = latinSize;
  slot.cFace = cFace;
  slot.cSize = chineseSize;
  FillMetrics(&slot);
  s.current = free;
}

void DrawTextGlyphs(int x, int y, int spacing, std::string_view text, int maxBytes, uint32_t colour,
                    int maxWidth) {
  if (!Ready()) return;
  text = Shown(text, &maxBytes);
  FontState& s = State();
  WalkText(x, spacing, text, maxBytes, maxWidth, [&](const TextChar& ch, int pen, int) {
    DrawGlyph(s, ch, UsesChineseFace(ch), pen, y, colour);
  });
}

void SetTextColumns(int left, int right) {
  State().columnsLeft = left;
  State().columnsRight = right;
}

void DrawTextGdi(int x, int y, std::string_view text, int maxBytes, uint32_t colour,
                 int64_t background, int maxWidth) {
  if (!Ready()) return;
  text = Shown(text, &maxBytes);
  FontState& s = State();
  const FontSlot& slot = s.slots[s.current];
  std::vector<uint8_t> solid;
  WalkText(x, 0, text, maxBytes, maxWidth, [&](const TextChar& ch, int pen, int step) {
    const bool chinese = UsesChineseFace(ch);
    if (background != -1 && step > 0) {
      // An opaque cell: a fully covered mask in the background colour.
      const int height = chinese ? slot.cHeight : slot.eHeight;
      solid.assign(static_cast<size_t>(step) * height, 64);
      GlyphMask cell{static_cast<uint16_t>(step), static_cast<uint16_t>(height), solid.data()};
      DrawGlyphMask(*s.tool, pen, chinese ? y : y - slot.eOffset, static_cast<uint32_t>(background),
                    cell);
    }
    DrawGlyph(s, ch, chinese, pen, y, colour);
  });
}

InkRows MeasureTextInk(std::string_view text, int maxBytes) {
  InkRows ink;
  if (!Ready()) return ink;
  text = Shown(text, &maxBytes);
  FontState& s = State();
  WalkText(0, 0, text, maxBytes, -1, [&](const TextChar& ch, int, int) {
    int top = 0;
    const RasterGlyph* g = GlyphAt(s, ch, UsesChineseFace(ch), &top);
    if (g == nullptr || g->blackBoxHeight == 0) return;
    if (ink.top == ink.bottom) {
      ink = {top, top + g->blackBoxHeight};
    } else {
      ink.top = std::min(ink.top, top);
      ink.bottom = std::max(ink.bottom, top + static_cast<int>(g->blackBoxHeight));
    }
  });
  return ink;
}

TextSize MeasureText(std::string_view text, int maxBytes) {
  if (!Ready()) return {};
  text = Shown(text, &maxBytes);
  FontState& s = State();
  FontSlot& slot = s.slots[s.current];
  const int codePage = AnsiCodePage();
  const size_t count = std::min<size_t>(static_cast<uint32_t>(maxBytes), text.size());
  TextSize size{0, slot.cHeight};
  for (size_t pos = 0; pos < count;) {
    TextChar ch = NextTextChar(text, pos, codePage);
    size.width += Advance(slot, ch);
    pos += ch.length;
  }
  return size;
}

void FontFree() {
  FontState& s = State();
  if (s.surface == nullptr) return;
  for (FontSlot& slot : s.slots) ClearSlot(&slot);
  s.cache.Clear();
  s.initialised = false;
  s.surface = nullptr;
  s.tool = nullptr;
}

int CurrentFontSlotIndex() { return State().current; }

const FontSlot* CurrentFontSlot() {
  return State().initialised ? &State().slots[State().current] : nullptr;
}

uint64_t GlyphsRasterised() { return State().rasterised; }

}  // namespace lumo
