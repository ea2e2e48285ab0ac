#pragma once
// The folders PathPresence reads: the names a folder lists, and the look-up
// table over them. Reading the listing is the system's part.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_presence.h"

namespace lumo {

struct PathPresence::Folder {
  int paths = 0;      // how many of the paths lie in it
  bool read = false;  // its reading was tried
  // The names listed as files or folders (not links, not of unknown kind),
  // each ended by a NUL, and an open-addressing table of where they start
  // (a power of two in size, at most half full; kEmpty marks a free slot).
  std::string names;
  std::vector<uint32_t> slots;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  static size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }

  bool Lists(std::string_view name) const {
    if (slots.empty()) return false;
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(name) & mask; slots[i] != kEmpty; i = (i + 1) & mask) {
      if (std::string_view(names.data() + slots[i]) == name) return true;
    }
    return false;
  }

  // Reads the folder's listing (path_presence_posix.cpp, win32/): `folder`
  // is the folder part of a path, its "/" included ("" for none). A
  // listing that holds more than paths * kEntriesPerPath entries is given
  // up (nothing listed).
  void Read(const std::string& folder);
  // Makes the table of the names that start at `starts`.
  void Index(const std::vector<uint32_t>& starts);
};

}  // namespace lumo
