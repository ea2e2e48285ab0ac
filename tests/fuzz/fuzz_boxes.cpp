// The box header's size rules and the walk over a buffered range, on
// arbitrary bytes: every box is walked into to a bounded depth, and each
// box the walk yields lies within the range.
#include <cstdint>
#include <cstdlib>

#include "mp4/box_walker.h"

namespace {

void Walk(lumo::mp4::Cursor range, int depth) {
  lumo::mp4::BoxWalker walker(range);
  lumo::mp4::Box box;
  while (walker.Next(&box)) {
    const uint64_t end = box.start + box.header.headerLength + box.body.Size();
    if (end > range.Size() || (box.whole && end != box.start + box.header.size)) std::abort();
    if (depth < 16) Walk(box.body, depth + 1);
  }
  if (walker.Position() > range.Size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walk(lumo::mp4::Cursor(data, size), 0);
  for (uint64_t room : {uint64_t{size}, uint64_t{size / 2}, UINT64_MAX}) {
    lumo::mp4::BoxHeader h;
    if (lumo::mp4::ParseBoxHeader(data, size, room, &h) && h.size < h.headerLength) std::abort();
  }
  return 0;
}
