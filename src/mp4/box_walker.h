#pragma once
// The boxes of a buffered byte range, one after another: each with its
// header, its offset in the range and its body, cut at the range's end.
#include <cstddef>
#include <cstdint>

#include "mp4/box_cursor.h"
#include "mp4/box_header.h"

namespace lumo::mp4 {

struct Box {
  BoxHeader header;
  size_t start = 0;   // offset of the header in the walked range
  bool whole = true;  // false when the stated size runs past the range
  Cursor body{nullptr, 0};
};

class BoxWalker {
 public:
  // Walks `range` from its current position.
  explicit BoxWalker(Cursor range) : range_(range) {}
  // The next box; false at the end of the range or at a malformed header
  // (the walk then stays there). After a box that is not whole, the walk
  // is at the range's end.
  bool Next(Box* box);
  // Where the next box would start.
  size_t Position() const { return range_.Position(); }

 private:
  Cursor range_;
};

// The header of the box at the cursor, which then stands at its body;
// false (the cursor unmoved) when none can be read. A size of 0 covers
// the rest of the cursor's range.
bool ReadHeader(Cursor& c, BoxHeader* header);

}  // namespace lumo::mp4
