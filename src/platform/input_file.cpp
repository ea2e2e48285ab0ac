/*
 * Reads regular files through a POSIX descriptor that an InputFile owns from Open until Close, the
 * next Open or its destructor. OpenRegularFile does the opening and turns away whatever is not a
 * regular file; ReadFileBytes combines the steps to load a whole file, size first. Read and Seek
 * share the descriptor's position.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumo {

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  handle_ = OpenRegularFile(path);
  return handle_ >= 0;
}

void InputFile::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

uint32_t InputFile::Read(void* buffer, uint32_t length) {
  if (handle_ < 0) return 0;
  uint32_t total = 0;
  auto* out = static_cast<char*>(buffer);
  while (total < length) {
    ssize_t n = ::read(handle_, out + total, length - total);
    // A signal that interrupts the call before a byte arrives is not an end of file, so the read
    // is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<uint32_t>(n);
  }
  return total;
}

bool InputFile::Seek(uint64_t position) {
  // Beyond INT64_MAX the cast to a signed 64-bit offset would turn negative.
  if (handle_ < 0 || position > static_cast<uint64_t>(INT64_MAX)) return false;
  return ::lseek(handle_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

uint64_t InputFile::Size() const {
  struct stat st;
  if (handle_ < 0 || ::fstat(handle_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

int OpenRegularFile(const std::string& path) {
  // A device is never opened (opening one may do something); without
  // O_NONBLOCK a FIFO put in the file's place meanwhile would hold the open
  // until a writer came (on a regular file the flag changes nothing).
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The name may have changed hands since the stat above, so the opened descriptor is checked
  // itself.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  ::close(fd);
  errno = EINVAL;
  return -1;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFileBytes(const std::string& path, std::string* bytes, uint32_t mostBytes) {
  InputFile file;
  if (!file.Open(path) || file.Size() > mostBytes) return false;
  bytes->assign(static_cast<size_t>(file.Size()), '\0');
  // A file that shrank since its size was taken gives fewer bytes, hence false.
  return file.Read(bytes->data(), static_cast<uint32_t>(bytes->size())) == bytes->size();
}

}  // namespace lumo
