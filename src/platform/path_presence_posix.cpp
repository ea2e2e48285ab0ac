// PathPresence's folder listings through POSIX: readdir, with the kinds
// of the entries as the file system reports them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/path_presence_folder.h"

namespace lumo {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

void PathPresence::Folder::Read(const std::string& folder) {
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
  Index(starts);
}

}  // namespace lumo
