#include "platform/path_presence.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/file_system.h"

namespace lumo {

namespace {

// Where the name of `path` starts: after its last "/", the separator that
// the kernel goes by whatever the code page.
size_t NameStart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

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

  // `folder` is the folder part of a path, its "/" included ("" for none).
  void Read(const std::string& folder) {
    read = true;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return;
    // Listing takes the right to read the folder, reaching a file in it the
    // right to search it.
    if (::faccessat(::dirfd(dir.get()), ".", X_OK, AT_EACCESS) != 0) return;
    const size_t limit = static_cast<size_t>(paths) * kEntriesPerPath;
    // A folder's size tells roughly how many entries it holds (each takes at
    // least a few dozen bytes on the usual file systems): one that holds
    // far more than the limit is not even begun.
    struct stat st;
    if (::fstat(::dirfd(dir.get()), &st) == 0 && static_cast<size_t>(st.st_size) / 64 > limit) {
      return;
    }
    // Room for a name of average length per path: pages reserved but never
    // written cost nothing.
    std::vector<uint32_t> starts;
    starts.reserve(static_cast<size_t>(paths));
    names.reserve(static_cast<size_t>(paths) * 64);
    size_t entries = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
      if (++entries > limit || names.size() >= kEmpty / 2) {
        names.clear();
        return;
      }
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) continue;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      starts.push_back(static_cast<uint32_t>(names.size()));
      names.append(entry->d_name);
      names.push_back('\0');
    }
    // Should the reading break off, what it listed is still there.
    size_t size = 1;
    while (size < starts.size() * 2) size *= 2;
    slots.assign(size, kEmpty);
    for (uint32_t start : starts) {
      size_t i = Hash(names.data() + start) & (size - 1);
      while (slots[i] != kEmpty) i = (i + 1) & (size - 1);
      slots[i] = start;
    }
  }
};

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
  if (folder != folders_.end() && !name.empty()) {
    Folder& f = *folder->second;
    if (!f.read) f.Read(folder->first);
    if (f.Lists(name)) return true;
  }
  return PathExists(path);
}

}  // namespace lumo
