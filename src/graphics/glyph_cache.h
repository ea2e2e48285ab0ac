#pragma once
// GlyphCache: the rendered glyphs of the font renderer, a ring of 2048
// entries keyed by (font slot, character code). Adding to a full ring
// frees the oldest entry and reuses its place.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/glyph_rasterizer.h"

namespace lumo {

struct CachedGlyph {
  int slot = -1;  // -1: the place is empty
  uint32_t code = 0;
  RasterGlyph glyph;  // metrics and the coverage (its size is the bitmap's size)
};

class GlyphCache {
 public:
  static constexpr size_t kCapacity = 2048;

  // The glyph cached for (slot, code), or null.
  const CachedGlyph* Find(int slot, uint32_t code) const;
  // Stores a glyph, replacing the oldest entry when all places are in use.
  const CachedGlyph& Add(int slot, uint32_t code, RasterGlyph glyph);
  // Forgets every glyph of one slot, or all of them.
  void DropSlot(int slot);
  void Clear();
  size_t size() const { return index_.size(); }

 private:
  static uint64_t Key(int slot, uint32_t code) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(slot)) << 32) | code;
  }

  std::vector<CachedGlyph> ring_;
  size_t next_ = 0;  // the place the next glyph goes to once the ring is full
  std::unordered_map<uint64_t, size_t> index_;
};

}  // namespace lumo
