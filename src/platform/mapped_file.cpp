/*
 * Maps a whole regular file privately and read-only, and unmaps it in the destructor.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/input_file.h"

namespace lumo {

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::Open(const std::string& path, size_t minSize) {
  // An object takes one mapping in its life; a second Open leaves the first untouched.
  if (data_ != nullptr) return false;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st;
  void* data = MAP_FAILED;
  // mmap refuses a length of 0, so an empty file fails even when minSize is 0.
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<size_t>(st.st_size) >= minSize) {
    data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (data == MAP_FAILED) return false;
  data_ = static_cast<const char*>(data);
  size_ = static_cast<size_t>(st.st_size);
  return true;
}

}  // namespace lumo
