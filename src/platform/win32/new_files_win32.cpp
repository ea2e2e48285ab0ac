/*
 * Creates files under names that are still free, flushes them to disk, renames them without
 * overwriting and clears out old temporary ones. CreateNew() has the system check and create in
 * one step, so two programs cannot both get the same name. It reports through errno, which
 * OpenUniqueFile() reads to decide whether another name is worth trying. The Win32 handle is then
 * wrapped in a C descriptor and, for streams, in a FILE, each layer taking over the closing of the
 * one below.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/new_files.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

// Creates `path` when no file has that name: its handle, or
// INVALID_HANDLE_VALUE with errno set.
HANDLE CreateNew(const std::string& path) {
  HANDLE h = CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) errno = ErrnoOfWin32(GetLastError());
  return h;
}

}  // namespace

int OpenUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   unsigned mode, std::string* path) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::string base = folder.empty() ? "." : folder;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  // Only a taken name is worth another try; after 100 of them the call fails with errno still
  // EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + prefix + RandomNamePart(random) + suffix;
    HANDLE h = CreateNew(candidate);
    if (h != INVALID_HANDLE_VALUE) {
      // On success the descriptor owns the handle and _close() closes both; on failure the handle
      // must still be closed by hand.
      int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
      if (fd < 0) {
        CloseHandle(h);
        DeleteFileW(WideOf(candidate).c_str());
        return -1;
      }
      *path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Leaves an empty, closed file behind, which holds the name until the caller reopens it.
bool CreateUniqueFile(const std::string& folder, const std::string& prefix,
                      const std::string& suffix, std::string* path) {
  int fd = OpenUniqueFile(folder, prefix, suffix, 0644, path);
  if (fd < 0) return false;
  _close(fd);
  return true;
}

// Tries just the given name, unlike OpenUniqueFile(). A failure after the file was created deletes
// it again and reports EIO.
std::FILE* CreateNewFile(const std::string& path, int* error) {
  HANDLE h = CreateNew(path);
  if (h == INVALID_HANDLE_VALUE) {
    *error = errno;
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  std::FILE* file = fd >= 0 ? _fdopen(fd, "w+b") : nullptr;
  if (file == nullptr) {
    *error = EIO;
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(h);
    }
    DeleteFileW(WideOf(path).c_str());
  }
  return file;
}

std::FILE* OpenTemporaryStream(const std::string& folder, const std::string& name,
                               std::string* path, int* error) {
  const int fd = OpenTemporaryFile(folder, name, 0666, path);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    *error = EIO;
    _close(fd);
    DeleteFileW(WideOf(*path).c_str());
  }
  return file;
}

bool SyncFile(std::FILE* file) {
  // The C library's buffer must reach the system first, or FlushFileBuffers() would miss those
  // bytes.
  if (std::fflush(file) != 0) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

void RemoveLeftTemporaryFiles(const std::string& folder) {
  std::string base = folder.empty() ? "." : folder;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(WideOf(base + "*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER before{{now.dwLowDateTime, now.dwHighDateTime}};
  // 60 * 10,000,000 is 600,000,000 units. A file written within that minute may still have a live
  // writer, so it stays.
  before.QuadPart -= 60ULL * 10000000ULL;  // a minute, in 100 ns units
  do {
    // This also passes over "." and "..", which the "*" pattern returns.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::string name = Utf8OfWide(found.cFileName);
    ULARGE_INTEGER written{
        {found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime}};
    if (IsTemporaryFileName(name) && written.QuadPart < before.QuadPart)
      DeleteFileW(WideOf(base + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails as well.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists;
  // errno says why (EEXIST: callers then try the next name).
  if (MoveFileExW(WideOf(from).c_str(), WideOf(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  errno = ErrnoOfWin32(GetLastError());
  return false;
}

}  // namespace lumo
