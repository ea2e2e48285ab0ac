/*
 * Walks sibling boxes by parsing a header at the cursor, then moving past the stated size.
 */
#include "mp4/box_walker.h"

namespace lumo::mp4 {

bool ReadHeader(Cursor& c, BoxHeader* header) {
  if (!ParseBoxHeader(c.Here(), c.Remaining(), c.Remaining(), header)) return false;
  c.Skip(header->headerLength);
  return true;
}

bool BoxWalker::Next(Box* box) {
  Box b;
  b.start = range_.Position();
  if (!ReadHeader(range_, &b.header)) return false;
  const uint64_t room = range_.Size() - b.start;
  b.whole = b.header.FitsIn(room);
  // Cannot wrap, since ParseBoxHeader refuses a size below headerLength; Sub cuts the body.
  b.body = range_.Sub(b.header.size - b.header.headerLength);
  range_.SetPosition(b.whole ? b.start + static_cast<size_t>(b.header.size) : range_.Size());
  *box = b;
  return true;
}

}  // namespace lumo::mp4
