#pragma once
// Big-endian box building for the M4A writer: a box is begun, filled and
// ended, and its size is set when it ends.
#include <cstdint>
#include <string_view>
#include <vector>

namespace aac_encoder {

class BoxBuffer {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U24(uint32_t v) {
    U8(v >> 16);
    U16(v & 0xFFFF);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
  }
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void Bytes(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Begins a box (a full box with `version`/`flags` when `full`); returns
  // its start for End.
  size_t Begin(std::string_view type) {
    size_t start = bytes_.size();
    U32(0);
    Text(type);
    return start;
  }
  size_t BeginFull(std::string_view type, uint32_t version = 0, uint32_t flags = 0) {
    size_t start = Begin(type);
    U8(version);
    U24(flags);
    return start;
  }
  void End(size_t start) {
    uint32_t size = static_cast<uint32_t>(bytes_.size() - start);
    for (int i = 0; i < 4; ++i) bytes_[start + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  }
  // An MPEG-4 descriptor's tag and its length in the four-byte form.
  void Descriptor(uint32_t tag, uint32_t length) {
    U8(tag);
    U8(0x80 | ((length >> 21) & 0x7F));
    U8(0x80 | ((length >> 14) & 0x7F));
    U8(0x80 | ((length >> 7) & 0x7F));
    U8(length & 0x7F);
  }
  const std::vector<uint8_t>& Data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace aac_encoder
