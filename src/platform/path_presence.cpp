/*
 * Answers existence queries from folder listings where that pays. The constructor counts the paths
 * per folder and keeps an entry for the well-filled ones; Exists reads such a folder at its first
 * query, then looks names up in the table that Index builds, and falls back to PathExists.
 */
#include "platform/path_presence.h"

#include <cstdint>

#include "platform/file_system.h"
#include "platform/path_presence_folder.h"

namespace lumo {

namespace {

// Where the name of `path` starts: after its last "/", the separator that
// the kernel goes by whatever the code page.
size_t NameStart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

void PathPresence::Folder::Index(const std::vector<uint32_t>& starts) {
  size_t size = 1;
  while (size < starts.size() * 2) size *= 2;
  // Ten names need 20 slots and get 32. The power of two lets a mask replace the modulo, and the
  // free slots end each probe for an absent name.
  slots.assign(size, kEmpty);
  for (uint32_t start : starts) {
    size_t i = Hash(names.data() + start) & (size - 1);
    while (slots[i] != kEmpty) i = (i + 1) & (size - 1);
    slots[i] = start;
  }
}

PathPresence::PathPresence(const std::vector<std::string_view>& paths) {
  std::unordered_map<std::string_view, int> counts;
  for (std::string_view path : paths) ++counts[path.substr(0, NameStart(path))];
  for (const auto& [folder, count] : counts) {
    if (count < kPathsWorthReading) continue;
    auto entry = std::make_unique<Folder>();
    entry->paths = count;
    folders_.emplace(std::string(folder), std::move(entry));
  }
}

PathPresence::~PathPresence() = default;

bool PathPresence::Exists(const std::string& path) {
  const size_t nameStart = NameStart(path);
  const std::string_view name = std::string_view(path).substr(nameStart);
  auto folder = folders_.find(std::string_view(path).substr(0, nameStart));
  // A path ending in "/" has no name to look up and goes straight to PathExists.
  if (folder != folders_.end() && !name.empty()) {
    Folder& f = *folder->second;
    if (!f.read) f.Read(folder->first);
    if (f.Lists(name)) return true;
  }
  return PathExists(path);
}

}  // namespace lumo
