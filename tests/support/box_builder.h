#pragma once
// Builds small MP4 box trees in memory for the reader's table tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lumo::test {

inline std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
inline std::string Be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Be64(uint64_t v) {
  return Be32(static_cast<uint32_t>(v >> 32)) + Be32(static_cast<uint32_t>(v));
}

// A box with a 32-bit size.
inline std::string Box(const std::string& name, const std::string& body) {
  return Be32(static_cast<uint32_t>(8 + body.size())) + name + body;
}
// A box with the 64-bit size form (size field 1).
inline std::string LargeBox(const std::string& name, const std::string& body) {
  return Be32(1) + name + Be64(16 + body.size()) + body;
}
inline std::string Concat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p;
  return s;
}

inline std::string FullBoxBody(const std::vector<uint32_t>& words) {
  std::string s = Be32(0);  // version and flags
  for (uint32_t w : words) s += Be32(w);
  return s;
}

// stts with (count, delta) runs.
inline std::string Stts(const std::vector<std::pair<uint32_t, uint32_t>>& runs) {
  std::vector<uint32_t> w = {static_cast<uint32_t>(runs.size())};
  for (auto [count, delta] : runs) {
    w.push_back(count);
    w.push_back(delta);
  }
  return Box("stts", FullBoxBody(w));
}
inline std::string StszTable(const std::vector<uint32_t>& sizes) {
  std::vector<uint32_t> w = {0, static_cast<uint32_t>(sizes.size())};
  w.insert(w.end(), sizes.begin(), sizes.end());
  return Box("stsz", FullBoxBody(w));
}
inline std::string StszConstant(uint32_t size, uint32_t count) {
  return Box("stsz", FullBoxBody({size, count}));
}
// stsc with (first chunk, samples per chunk) runs.
inline std::string Stsc(const std::vector<std::pair<uint32_t, uint32_t>>& runs) {
  std::vector<uint32_t> w = {static_cast<uint32_t>(runs.size())};
  for (auto [first, perChunk] : runs) {
    w.push_back(first);
    w.push_back(perChunk);
    w.push_back(1);
  }
  return Box("stsc", FullBoxBody(w));
}
inline std::string Stco(const std::vector<uint32_t>& offsets) {
  std::vector<uint32_t> w = {static_cast<uint32_t>(offsets.size())};
  w.insert(w.end(), offsets.begin(), offsets.end());
  return Box("stco", FullBoxBody(w));
}

// An esds with ES, decoder-config and decoder-specific descriptors.
inline std::string Esds(const std::string& config, uint32_t avgBitrate) {
  std::string dsi = std::string("\x05", 1) + static_cast<char>(config.size()) + config;
  std::string dcd = std::string("\x40\x15", 2) + Be16(0) + std::string("\x00", 1) + Be32(128000) +
                    Be32(avgBitrate) + dsi;
  dcd = std::string("\x04", 1) + static_cast<char>(dcd.size()) + dcd;
  std::string es = Be16(1) + std::string("\x00", 1) + dcd + std::string("\x06\x01\x02", 3);
  es = std::string("\x03", 1) + static_cast<char>(es.size()) + es;
  return Box("esds", Be32(0) + es);
}
inline std::string Mp4a(const std::string& esds) {
  return Box("mp4a", std::string(6, '\0') + Be16(1) + std::string(8, '\0') + Be16(2) + Be16(16) +
                         Be32(0) + Be32(44100u << 16) + esds);
}
inline std::string Stsd(const std::string& entry) { return Box("stsd", Be32(0) + Be32(1) + entry); }
// moov/trak/mdia/minf/stbl around the given table boxes.
inline std::string Trak(const std::string& stblBody) {
  return Box("trak", Box("mdia", Box("minf", Box("stbl", stblBody))));
}
inline std::string Moov(const std::string& body) { return Box("moov", body); }
inline std::string Co64(const std::vector<uint64_t>& offsets) {
  std::string s = Be32(0) + Be32(static_cast<uint32_t>(offsets.size()));
  for (uint64_t o : offsets) s += Be64(o);
  return Box("co64", s);
}

// Track identity and fragment boxes.
inline std::string Tkhd(uint32_t trackId) {
  return Box("tkhd", FullBoxBody({0, 0, trackId, 0, 0}) + std::string(60, '\0'));
}
inline std::string Trex(uint32_t trackId, uint32_t defaultSize) {
  return Box("trex", FullBoxBody({trackId, 1, 1024, defaultSize, 0}));
}
// tfhd with the optional fields its flags name, in their order.
inline std::string Tfhd(uint32_t flags, uint32_t trackId, uint64_t baseOffset = 0,
                        uint32_t defaultSize = 0) {
  std::string s = Be32(flags) + Be32(trackId);
  if (flags & 0x1) s += Be64(baseOffset);
  if (flags & 0x2) s += Be32(1);
  if (flags & 0x8) s += Be32(1024);
  if (flags & 0x10) s += Be32(defaultSize);
  if (flags & 0x20) s += Be32(0);
  return Box("tfhd", s);
}
// A trak that carries its ID (for fragments) around the table boxes.
inline std::string TrakWithId(uint32_t trackId, const std::string& stblBody) {
  return Box("trak", Tkhd(trackId) + Box("mdia", Box("minf", Box("stbl", stblBody))));
}
// trun: with per-sample sizes (and durations) when `sizes` is not empty,
// else `count` samples of the default size; a data offset when `offset`
// is given.
inline std::string Trun(const std::vector<uint32_t>& sizes, const int32_t* offset = nullptr,
                        uint32_t count = 0) {
  uint32_t flags = (offset ? 0x1 : 0) | (sizes.empty() ? 0 : 0x300);
  std::string s = Be32(flags) + Be32(sizes.empty() ? count : static_cast<uint32_t>(sizes.size()));
  if (offset) s += Be32(static_cast<uint32_t>(*offset));
  for (uint32_t size : sizes) s += Be32(1024) + Be32(size);
  return Box("trun", s);
}

}  // namespace lumo::test
