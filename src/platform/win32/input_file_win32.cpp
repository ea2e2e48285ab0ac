// Song files through Win32: opened with every sharing mode, so that other
// programs may read, write, rename or delete a song that is playing.
#include <windows.h>

#include "platform/input_file.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {
HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

InputFile::~InputFile() { Close(); }

// Closes any earlier file first, so after a failed Open() the object holds none.
bool InputFile::Open(const std::string& path) {
  Close();
  if (!IsRegularFile(path)) return false;
  HANDLE h = CreateFileW(WideOf(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed open yields INVALID_HANDLE_VALUE, which is -1 here and so already means closed.
  handle_ = reinterpret_cast<intptr_t>(h);
  return handle_ != -1;
}

void InputFile::Close() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
  handle_ = -1;
}

// Repeats ReadFile until the buffer is full. A short count means the end of the file or a read
// error, which look alike to the caller.
uint32_t InputFile::Read(void* buffer, uint32_t length) {
  if (handle_ == -1) return 0;
  uint32_t total = 0;
  auto* out = static_cast<char*>(buffer);
  while (total < length) {
    DWORD n = 0;
    if (!ReadFile(Handle(handle_), out + total, length - total, &n, nullptr) || n == 0) break;
    total += n;
  }
  return total;
}

bool InputFile::Seek(uint64_t position) {
  // The Win32 offset is signed: a position above INT64_MAX would turn negative.
  if (handle_ == -1 || position > static_cast<uint64_t>(INT64_MAX)) return false;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN) != 0;
}

// 0 stands for an empty file, a closed one and a failed query alike.
uint64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (handle_ == -1 || !GetFileSizeEx(Handle(handle_), &size)) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

bool IsRegularFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// An empty file succeeds with empty bytes. One that shrinks between Size() and Read() gives false,
// with the unread tail of the buffer left as zeros.
bool ReadFileBytes(const std::string& path, std::string* bytes, uint32_t mostBytes) {
  InputFile file;
  if (!file.Open(path) || file.Size() > mostBytes) return false;
  bytes->assign(static_cast<size_t>(file.Size()), '\0');
  return file.Read(bytes->data(), static_cast<uint32_t>(bytes->size())) == bytes->size();
}

}  // namespace lumo
