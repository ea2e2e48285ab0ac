#pragma once
// Whether many paths name existing files or folders, each answer the same
// as PathExists gives, without a file-system look-up per path: a folder
// that many of the paths share is read once, and a name listed in it as a
// file or folder needs nothing more. Every other answer (a name not listed
// there, a symbolic link, a folder that was not or could not be read) asks
// the path itself.
//
// One thread; meant for one pass over a list (a listing is not refreshed).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumo {

class PathPresence {
 public:
  // `paths`: the paths that will be asked about. Only a folder that holds
  // enough of them is read, and only when it does not hold many more
  // entries than that: the reading never costs much more than looking up
  // each of its paths would.
  explicit PathPresence(const std::vector<std::string_view>& paths);
  ~PathPresence();
  PathPresence(const PathPresence&) = delete;
  PathPresence& operator=(const PathPresence&) = delete;

  // True when `path` names an existing file or folder.
  bool Exists(const std::string& path);

  // A folder is read when at least this many of the paths lie in it...
  static constexpr int kPathsWorthReading = 8;
  // ...and given up when it holds more than this many entries per path.
  static constexpr int kEntriesPerPath = 16;

 private:
  struct Folder;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<Folder>, Hash, std::equal_to<>> folders_;
};

}  // namespace lumo
