#include "platform/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/new_files.h"

namespace lumo {

namespace {

// The target is an absolute path without links, so it has both parts.
std::string ParentFolder(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Begin(const std::string& path) {
  Discard();
  failed_ = false;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  target_ = resolved;
  struct stat st;
  if (::stat(target_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::access(target_.c_str(), W_OK) != 0) return false;  // a read-only song stays as it is
  std::string temp;
  if (!CreateUniqueFile(ParentFolder(target_), "." + FileName(target_) + ".", ".tmp", &temp)) {
    return false;
  }
  temp_ = temp;
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0 || ::fchmod(fd_, st.st_mode & 07777) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool FileReplacement::Write(const void* bytes, size_t length) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t n = ::write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0 || failed_) {
    Discard();
    return false;
  }
  bool ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  temp_.clear();
  // Make the rename itself durable.
  int dir = ::open(ParentFolder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void FileReplacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace lumo
