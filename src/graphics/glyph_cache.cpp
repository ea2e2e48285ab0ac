/*
 * Keeps rendered glyphs in a ring of places, with an index from slot and code to the place. Add,
 * DropSlot and Clear change both together, so an index entry leads to its own glyph.
 */
#include "graphics/glyph_cache.h"

namespace lumo {

const CachedGlyph* GlyphCache::Find(int slot, uint32_t code) const {
  auto it = index_.find(Key(slot, code));
  return it == index_.end() ? nullptr : &ring_[it->second];
}

const CachedGlyph& GlyphCache::Add(int slot, uint32_t code, RasterGlyph glyph) {
  size_t place;
  if (ring_.size() < kCapacity) {
    place = ring_.size();
    // Growth may move the entries, so a reference from Find or Add must not be kept across another
    // Add.
    ring_.emplace_back();
  } else {
    place = next_;
    next_ = (next_ + 1) % kCapacity;
    CachedGlyph& oldest = ring_[place];
    if (oldest.slot >= 0) index_.erase(Key(oldest.slot, oldest.code));
  }
  // A second entry for the same key replaces the first.
  auto existing = index_.find(Key(slot, code));
  // The old place is emptied so that recycling it later cannot erase the index entry of the new
  // one.
  if (existing != index_.end()) ring_[existing->second] = CachedGlyph{};
  ring_[place] = CachedGlyph{slot, code, std::move(glyph)};
  index_[Key(slot, code)] = place;
  return ring_[place];
}

void GlyphCache::DropSlot(int slot) {
  for (CachedGlyph& entry : ring_) {
    if (entry.slot == slot) {
      index_.erase(Key(entry.slot, entry.code));
      entry = CachedGlyph{};
    }
  }
}

void GlyphCache::Clear() {
  ring_.clear();
  index_.clear();
  next_ = 0;
}

}  // namespace lumo
