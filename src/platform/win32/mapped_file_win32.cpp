/*
 * Maps a whole disk file read-only into memory, where the view lasts until the object is
 * destroyed.
 */
#include <windows.h>

#include "platform/mapped_file.h"
#include "platform/win32/wide_text.h"

namespace lumo {

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
}

bool MappedFile::Open(const std::string& path, size_t minSize) {
  // Refused after an earlier success, since overwriting data_ would leak the first view.
  if (data_ != nullptr) return false;
  OwnedHandle file(CreateFileW(WideOf(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  // Empty files are refused even when minSize is 0, because Windows cannot map zero bytes.
  if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
      static_cast<uint64_t>(size.QuadPart) < minSize) {
    return false;
  }
  OwnedHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping.ok()) return false;
  const void* data = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
  if (data == nullptr) return false;
  // The view keeps the mapping alive, so neither handle is needed past this point.
  data_ = static_cast<const char*>(data);
  size_ = static_cast<size_t>(size.QuadPart);
  return true;
}

}  // namespace lumo
