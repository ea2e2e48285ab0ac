#pragma once
// A new version of an existing file, written beside it and then renamed
// over it. Until Commit the old file is untouched; after it the path
// names the new file whole. A crash in between leaves the old file (and
// at worst a temporary file beside it, which a later write in the folder
// removes: OpenTemporaryFile); a reader that has the old file open keeps
// reading the old bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumo {

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an uncommitted replacement is removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts the replacement of `path`, an existing regular file this
  // process may write (a symbolic link is followed): a temporary file in
  // the same folder with the same permission bits. False when the file
  // cannot be replaced.
  bool Begin(const std::string& path);
  // Appends bytes to the new version; false once any write failed.
  bool Write(const void* bytes, size_t length);
  // Flushes the new version to the disk and renames it over the file.
  // False (and the old file untouched) on any failure.
  bool Commit();
  // The errno value of the first failure (0 while none).
  int Error() const { return error_; }

 private:
  void Discard();
  bool Fail(int error);  // records the error, discards, false

  std::string target_;
  std::string temp_;
  // The new version: a descriptor on Linux, a HANDLE on Windows; -1 when none.
  intptr_t handle_ = -1;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace lumo
