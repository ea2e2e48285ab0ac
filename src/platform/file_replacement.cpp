/*
 * Writes a file's new content to a temporary file in the same folder, then renames that over the
 * original. Begin resolves the target and opens the temporary file, Write appends to it, and
 * Commit flushes, closes and renames, in that order. Failures in Begin and Commit go through Fail,
 * which keeps the error and discards the temporary file; a failed Write only marks the object, and
 * Commit then refuses.
 */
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
  error_ = 0;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return Fail(errno);
  target_ = resolved;
  struct stat st;
  if (::stat(target_.c_str(), &st) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return Fail(EINVAL);
  // The rename needs write permission on the folder only, so without this check a read-only file
  // would be replaced.
  if (::access(target_.c_str(), W_OK) != 0) return Fail(errno);  // a read-only song stays as it is
  const int fd = OpenTemporaryFile(ParentFolder(target_), FileName(target_), 0600, &temp_);
  handle_ = fd;
  // fchmod is not subject to the umask, unlike a mode given at creation.
  if (fd < 0 || ::fchmod(fd, st.st_mode & 07777) != 0) return Fail(errno);
  return true;
}

// Callers pass errno by value, so the close and unlink in Discard cannot change it. A zero becomes
// EIO, so Error() is nonzero after a failure.
bool FileReplacement::Fail(int error) {
  error_ = error != 0 ? error : EIO;
  Discard();
  return false;
}

bool FileReplacement::Write(const void* bytes, size_t length) {
  if (handle_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t n = ::write(handle_, p, length);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a full disk; retrying it could loop forever.
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (handle_ < 0 || failed_) return Fail(error_);
  bool ok = ::fsync(handle_) == 0;
  int error = ok ? 0 : errno;
  if (::close(handle_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // Cleared even if close failed, so that Discard does not close the same number again.
  handle_ = -1;
  if (!ok) return Fail(error);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
  // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
  // that path.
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
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace lumo
