/*
 * Creates files under names that did not exist, relying on O_CREAT with O_EXCL so that the check
 * and the creation are one step. OpenUniqueFile tries random names; CreateUniqueFile builds on it,
 * and OpenTemporaryStream wraps a descriptor in a stdio stream. SyncFile and RenameNoReplace serve
 * the later steps, writing the data through and giving the file its final name.
 */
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

// A writer that still runs changes its file far more often than this.
constexpr time_t kLeftAfterSeconds = 60;

}  // namespace

int OpenUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   unsigned mode, std::string* path) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        (folder.empty() ? "." : folder) + "/" + prefix + RandomNamePart(random) + suffix;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *path = candidate;
      return fd;
    }
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // the same way 100 times.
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

void RemoveLeftTemporaryFiles(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
  DIR* dir = listing.get();
  if (dir == nullptr) return;
  // At time 1000 the limit is 940: a file last changed at 939 goes, one changed at 940 stays.
  const time_t before = ::time(nullptr) - kLeftAfterSeconds;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryFileName(entry->d_name)) continue;
    struct stat st;
    // Without following links, a symbolic link is judged as itself, fails the regular-file test
    // and stays.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_mtime < before) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
}

std::FILE* OpenTemporaryStream(const std::string& folder, const std::string& name,
                               std::string* path, int* error) {
  const int fd = OpenTemporaryFile(folder, name, 0666, path);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    *error = errno;
    ::close(fd);
    // No stream will ever fill the file just created, so its name is removed too.
    std::remove(path->c_str());
  }
  return file;
}

// The order matters: fflush hands the stream's buffer to the kernel, and only then can fsync carry
// it to the disk.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

std::FILE* CreateNewFile(const std::string& path, int* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    *error = errno;
    ::close(fd);
    std::remove(path.c_str());
  }
  return file;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // These two errors mean the flag or the call is not supported; any other, such as EEXIST, is a
  // real refusal.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link fails when `to`
  // exists, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace lumo
