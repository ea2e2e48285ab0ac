// The new version is written beside the file and then moved over it with
// ReplaceFileW, which keeps the old file's attributes; a reader that has
// the old file open with FILE_SHARE_DELETE keeps its bytes.
#include <windows.h>

#include <cerrno>

#include "platform/file_replacement.h"
#include "platform/new_files.h"
#include "platform/path_form.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

// handle_ keeps the handle as an integer; -1 there equals INVALID_HANDLE_VALUE and marks that no
// file is open.
HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Without a slash, npos + 1 wraps to 0 and the whole path is the name; "a/b.txt" gives "b.txt".
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Begin(const std::string& path) {
  Discard();
  failed_ = false;
  error_ = 0;
  target_ = path;
  DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(ErrnoOfWin32(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(EINVAL);
  if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(EACCES);  // a read-only song stays
  std::string temp;
  if (!CreateUniqueFile(PathFolder(path), "." + NameOf(path) + ".", ".tmp", &temp))
    return Fail(errno);
  // Set only once the file exists, so that from here on Fail() deletes it whichever step goes
  // wrong.
  temp_ = temp;
  HANDLE h = CreateFileW(WideOf(temp_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, TRUNCATE_EXISTING, AttributesToReopen(temp_), nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(ErrnoOfWin32(GetLastError()));
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

// Records the error, with EIO standing in for 0, then drops the temporary file. Commit() with no
// open file thus reports EIO unless an earlier error is still recorded.
bool FileReplacement::Fail(int error) {
  error_ = error != 0 ? error : EIO;
  Discard();
  return false;
}

bool FileReplacement::Write(const void* bytes, size_t length) {
  if (handle_ == -1 || failed_) return false;
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    DWORD n = 0;
    // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    DWORD chunk = static_cast<DWORD>(length < (1u << 30) ? length : (1u << 30));
    if (!WriteFile(Handle(handle_), p, chunk, &n, nullptr) || n == 0) {
      failed_ = true;
      error_ = n == 0 && GetLastError() == ERROR_SUCCESS ? ENOSPC : ErrnoOfWin32(GetLastError());
      return false;
    }
    p += n;
    length -= n;
  }
  return true;
}

bool FileReplacement::Commit() {
  if (handle_ == -1 || failed_) return Fail(error_);
  bool ok = FlushFileBuffers(Handle(handle_)) != 0;
  int error = ok ? 0 : ErrnoOfWin32(GetLastError());
  if (!CloseHandle(Handle(handle_)) && ok) {
    ok = false;
    error = ErrnoOfWin32(GetLastError());
  }
  // Cleared even when CloseHandle failed, so that Discard() does not close it twice; the move is
  // reached only after both flush and close succeeded.
  handle_ = -1;
  if (!ok) return Fail(error);
  std::wstring target = WideOf(target_), temp = WideOf(temp_);
  if (!MoveOver(temp, target)) return Fail(ErrnoOfWin32(GetLastError()));
  // The move has used up the temporary name; forgetting it keeps a later Discard() from deleting a
  // file that has since taken it.
  temp_.clear();
  return true;
}

void FileReplacement::Discard() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
  handle_ = -1;
  if (!temp_.empty()) DeleteFileW(WideOf(temp_).c_str());
  temp_.clear();
}

}  // namespace lumo
