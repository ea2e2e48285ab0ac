/*
 * Decodes a box header into a local copy, handed over only after its size passes the checks, so a
 * failed parse leaves the caller's header untouched.
 */
#include "mp4/box_header.h"

#include <cstring>

namespace lumo::mp4 {

namespace {
uint64_t Be(const uint8_t* bytes, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
  return v;
}
}  // namespace

bool ParseBoxHeader(const uint8_t* bytes, size_t have, uint64_t room, BoxHeader* header) {
  if (have < 8 || room < 8) return false;
  BoxHeader h;
  h.size = Be(bytes, 4);
  std::memcpy(h.name, bytes + 4, 4);
  if (h.size == 1) {
    if (have < 16 || room < 16) return false;
    h.size = Be(bytes + 8, 8);
    h.headerLength = 16;
  } else if (h.size == 0) {
    h.size = room;
  }
  // Catches a 64-bit size too: 12 is refused against a 16-byte header.
  if (h.size < h.headerLength) return false;
  *header = h;
  return true;
}

}  // namespace lumo::mp4
