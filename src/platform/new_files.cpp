#include "platform/new_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <random>

namespace lumo {

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLetters = 8;
// A writer that still runs changes its file far more often than this.
constexpr time_t kLeftAfterSeconds = 60;

bool IsRandomPart(std::string_view text) {
  if (text.size() != kRandomLetters) return false;
  for (char c : text) {
    if (std::string_view(kLetters).find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

int OpenUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   unsigned mode, std::string* path) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name + suffix;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool CreateUniqueFile(const std::string& folder, const std::string& prefix,
                      const std::string& suffix, std::string* path) {
  int fd = OpenUniqueFile(folder, prefix, suffix, 0644, path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int OpenTemporaryFile(const std::string& folder, const std::string& name, unsigned mode,
                      std::string* path) {
  RemoveLeftTemporaryFiles(folder);
  return OpenUniqueFile(folder, "." + name + ".", ".tmp", mode, path);
}

bool IsTemporaryFileName(std::string_view name) {
  const size_t n = name.size();
  // ".NAME.<r>.tmp"
  if (n >= 15 && name.front() == '.' && name.substr(n - 4) == ".tmp" && name[n - 13] == '.' &&
      IsRandomPart(name.substr(n - 12, kRandomLetters))) {
    return true;
  }
  // "NAME.tmp<r>"
  return n >= 13 && name.substr(n - 12, 4) == ".tmp" && IsRandomPart(name.substr(n - 8));
}

void RemoveLeftTemporaryFiles(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
  DIR* dir = listing.get();
  if (dir == nullptr) return;
  const time_t before = ::time(nullptr) - kLeftAfterSeconds;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryFileName(entry->d_name)) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_mtime < before) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link fails when `to`
  // exists, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace lumo
