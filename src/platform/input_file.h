#pragma once
// A file opened for reading with 64-bit positions. Other programs may
// read and write the file while it is open (songs being tagged, say).
#include <cstdint>
#include <string>

namespace lumo {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file; false when it does not exist or cannot be read.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != -1; }

  // Reads up to `length` bytes at the current position; returns the count
  // read (short at the end of the file, 0 on error).
  uint32_t Read(void* buffer, uint32_t length);
  // Moves to an absolute position; false on error.
  bool Seek(uint64_t position);
  // The file's size in bytes, 0 when closed.
  uint64_t Size() const;

 private:
  // The open file: a descriptor on Linux, a HANDLE on Windows; -1 when none.
  intptr_t handle_ = -1;
};

// Reads the whole file into `bytes`; false when it cannot be opened or
// read, or is larger than `mostBytes`.
bool ReadFileBytes(const std::string& path, std::string* bytes, uint32_t mostBytes = UINT32_MAX);

// Opens `path` for reading when it names a regular file (or a link to
// one): its descriptor, or -1 (errno EINVAL for a device, a FIFO, a
// folder, which are never opened). Opening never waits, not even on a
// FIFO put in the file's place.
int OpenRegularFile(const std::string& path);

// True when `path` names an existing regular file (or a link to one).
bool IsRegularFile(const std::string& path);

}  // namespace lumo
