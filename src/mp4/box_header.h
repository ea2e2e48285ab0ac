#pragma once
// The header of an MP4 box and the rules for its size, in one place for
// every reader and writer of the format:
// - the 32-bit size is unsigned (4 GiB - 1 at most);
// - a size of 1 means a 64-bit size follows the name (a 16-byte header);
// - a size of 0 means the box runs to the end of what encloses it: its
//   parent box, or the file at the top level;
// - a size below the header's own length is malformed.
// A size that runs past what encloses it is given as stated: a reader
// cuts the box there (a truncated file), a writer refuses it.
#include <cstddef>
#include <cstdint>

namespace lumo::mp4 {

inline constexpr uint32_t kLargestBoxHeader = 16;

struct BoxHeader {
  uint64_t size = 0;  // the whole box, header included
  char name[4] = {};
  uint32_t headerLength = 8;  // 16 with a 64-bit size
  // True when the box ends within `room` bytes of its start.
  bool FitsIn(uint64_t room) const { return size <= room; }
};

// The header at `bytes`, of which `have` are readable (16 always
// suffice); `room` is the number of bytes from the box's start to the end
// of its parent or of the file (UINT64_MAX when that end is unknown).
// False when the bytes are too few for the header or the size is
// malformed.
bool ParseBoxHeader(const uint8_t* bytes, size_t have, uint64_t room, BoxHeader* header);

}  // namespace lumo::mp4
