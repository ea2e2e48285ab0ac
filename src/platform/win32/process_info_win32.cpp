/*
 * Finds a program's file, looking beside the executable before the folders of PATH, and tells how
 * much processor time this process has used.
 */
#include <windows.h>

#include "platform/file_system.h"
#include "platform/process_info.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

bool IsProgramFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// "ffmpeg" names "ffmpeg.exe"; a name with an extension stays.
std::string ProgramFileName(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("/\\");
  // A dot counts only after the last slash: "tools.v2/ffmpeg" has no extension and gets ".exe".
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return hasExtension ? name : name + ".exe";
}

}  // namespace

std::string FindProgram(const std::string& name) {
  std::string file = ProgramFileName(name);
  std::string beside = ExecutableDir() + "/" + file;
  if (IsProgramFile(beside)) return beside;
  const wchar_t* path = _wgetenv(L"PATH");
  if (path == nullptr) return {};
  std::string folders = InnerPathOfWide(path);
  size_t start = 0;
  // The last folder has no semicolon after it, so `end` becomes the size and `start` passes it:
  // "a;b" gives starts 0 and 2, then 4 ends the loop.
  while (start <= folders.size()) {
    size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    // Empty entries, as in "a;;b", are skipped.
    if (!folder.empty()) {
      std::string candidate = folder + (folder.back() == '/' ? "" : "/") + file;
      if (IsProgramFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

double ProcessCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) {
    // Widened before the shift, which would otherwise exceed the 32-bit half.
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // Kernel and user time together: 15,000,000 ticks are 1.5 seconds.
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns units
}

}  // namespace lumo
