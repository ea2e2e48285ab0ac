#pragma once
// A file's bytes mapped into memory for reading, while the object lives.
// Reading a large file this way brings in its cached pages many at a time
// instead of copying them into fresh memory page by page.
#include <string>
#include <string_view>

namespace lumo {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps a regular file of at least `minSize` (and 1) bytes; false when it
  // cannot be (missing, unreadable, smaller, not a regular file), with
  // nothing mapped. Should another program shorten the file while it is
  // mapped, reading beyond its new end ends the process: meant for files
  // only this program replaces (and then by renaming).
  bool Open(const std::string& path, size_t minSize = 1);
  // The bytes mapped (empty when none).
  std::string_view Bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace lumo
