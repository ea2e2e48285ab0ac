// Files and folders through Win32. Paths are UTF-8 with "/" inside; the
// wide-character functions take them, so no name outside the user's ANSI
// code page is ever lost.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/new_files.h"
#include "platform/path_form.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

std::string ExecutableDir() {
  std::wstring buffer(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  std::string path = InnerPathOfWide(std::wstring_view(buffer.data(), n));
  return PathFolder(path);
}

std::string UserConfigDir() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData && appData[0] != L'\0') return InnerPathOfWide(appData);
  return {};
}

std::string UserSettingsDir() {
  const std::string config = UserConfigDir();
  return config.empty() ? std::string() : config + "/Lumo";
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWritableDir(const std::string& path) {
  if (!IsFolder(WideOf(path))) return false;
  // Attributes do not tell (access lists, a read-only share): try to
  // create a file there.
  std::string probe;
  if (!CreateUniqueFile(path, ".lumo-write-test", "", &probe)) return false;
  DeleteFileW(WideOf(probe).c_str());
  return true;
}

bool MakeDirs(const std::string& path) {
  std::wstring wide = WideOf(path);
  if (IsFolder(wide)) return true;
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash >= PathRootLength(path)) MakeDirs(path.substr(0, slash));
  CreateDirectoryW(wide.c_str(), nullptr);
  return IsFolder(wide);
}

bool MakeWritable(const std::string& path) {
  std::wstring wide = WideOf(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != 0;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  // A new name of its own in the same folder, then one rename over the
  // file: the file holds its old content or the new one, never a mixture.
  // What writers killed long ago left there goes first.
  std::string temp;
  std::string name = path.substr(path.find_last_of('/') + 1);
  const int fd = OpenTemporaryFile(PathFolder(path), name, 0666, &temp);
  if (fd < 0) return false;
  _close(fd);
  std::wstring wideTemp = WideOf(temp);
  OwnedHandle file(CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                               AttributesToReopen(temp), nullptr));
  bool ok = file.ok() && WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  ok = file.Close() && ok;
  if (ok && MoveOver(wideTemp, WideOf(path))) return true;
  DeleteFileW(wideTemp.c_str());
  return false;
}

}  // namespace lumo
