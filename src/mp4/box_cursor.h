#pragma once
// Big-endian reads over a bounded byte range: the view of a buffered box.
// Reads past the end yield zeros and leave the cursor at the end, like a
// short file read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumo::mp4 {

inline bool NameIs(const char* name, const char* what) { return std::memcmp(name, what, 4) == 0; }

class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - pos_; }
  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = std::min(pos, size_); }
  void Skip(size_t n) { pos_ = n > Remaining() ? size_ : pos_ + n; }
  uint64_t Uint(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Uint(1)); }
  uint32_t U32() { return static_cast<uint32_t>(Uint(4)); }
  // Descriptor length: up to four bytes of seven bits each.
  uint32_t DescriptorLength() {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = U8();
      length = (length << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return length;
  }
  // A sub-range of `length` bytes from here (cut at the end).
  Cursor Sub(uint64_t length) const {
    size_t n = static_cast<size_t>(std::min<uint64_t>(length, Remaining()));
    return Cursor(data_ + pos_, n);
  }
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Entry count of a table, never more than the bytes left can hold.
inline uint32_t EntriesThatFit(const Cursor& c, uint32_t stated, size_t entryBytes) {
  return static_cast<uint32_t>(std::min<uint64_t>(stated, c.Remaining() / entryBytes));
}

}  // namespace lumo::mp4
