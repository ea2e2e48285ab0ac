#pragma once
// UTF-8 paths and texts to and from the UTF-16 of the Win32 functions, and
// Win32 error codes as errno values.
#include <windows.h>

#include <string>
#include <string_view>

namespace lumo {

// A UTF-8 text (a path) as UTF-16; invalid bytes become U+FFFD.
std::wstring WideOf(std::string_view utf8);
// UTF-16 from Windows as UTF-8.
std::string Utf8OfWide(std::wstring_view wide);
// A path from Windows in the form used inside: "\" turned into "/".
std::string InnerPathOfWide(std::wstring_view wide);
// The errno value nearest to a Win32 error code (EIO for the rest).
int ErrnoOfWin32(DWORD error);

// Moves the finished file `temp` over `target` in one step, where
// Windows allows even while a reader has `target` open (shared for
// deleting): MoveFileExW (one rename), else ReplaceFileW. False with the Win32 error
// in GetLastError.
bool MoveOver(const std::wstring& temp, const std::wstring& target);

// The attributes to give CreateFileW when truncating the existing file
// `path`: a hidden file (a name starting with "." under wine, say) is
// refused unless they say hidden.
DWORD AttributesToReopen(const std::string& path);

// A HANDLE that closes itself.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // Gives the handle up to the caller.
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  bool Close() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE || h == nullptr || CloseHandle(h) != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace lumo
