/*
 * Lets a later start of the program find the player already running and pass it its files. A named
 * mutex tells whether there is one; its window is then looked up and sent the paths in a
 * WM_COPYDATA message, which FilesOfHandOver unpacks on the other side. Both sides rely on one
 * format: each path followed by a zero byte.
 */
#include "shell/win32/single_instance_win32.h"

#include <algorithm>

#include "shell/win32/main_window_win32.h"

namespace lumo {
namespace {

// Per user session ("Local\"): another user's player is another player.
constexpr wchar_t kMutexName[] = L"Local\\LumoPlayer";
// How long a later start looks for the window of a player still starting.
constexpr int kPatienceMs = 5000, kLookEveryMs = 50;

// Relative paths must be resolved here, since the running player may have another current folder.
// On failure the path goes out as given.
std::string AbsoluteOf(const std::string& path) {
  const std::wstring wide = WideOf(path);
  // The first call counts the terminator, the second doesn't: "C:\a.m4a" gives 9, then 8. A second
  // result of 9 or more means the path no longer fits.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return InnerPathOfWide(full);
}

}  // namespace

SessionPlayer::SessionPlayer() {
  mutex_.Reset(CreateMutexW(nullptr, FALSE, kMutexName));
  // The error code must be read before another system call can replace it. A mutex that couldn't
  // be created counts as no running player.
  running_ = mutex_.ok() && GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string HandOverBytes(const std::vector<std::string>& files) {
  std::string bytes;
  for (const std::string& f : files) {
    bytes += AbsoluteOf(f);
    bytes += '\0';
  }
  return bytes;
}

bool FilesOfHandOver(const COPYDATASTRUCT& data, std::vector<std::string>* files) {
  // Data with another tag is refused before the caller's list is touched.
  if (data.dwData != kHandOverTag) return false;
  files->clear();
  const char* bytes = static_cast<const char*>(data.lpData);
  // Copied by its stated size, so the search stays inside the data; bytes after the last zero are
  // dropped.
  const std::string all(bytes ? bytes : "", bytes ? data.cbData : 0);
  size_t start = 0;
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
    files->push_back(all.substr(start, end - start));
  return true;
}

bool HandOffToRunningPlayer(const std::vector<std::string>& files) {
  HWND player = nullptr;
  // Looks at 0, 50 and so on up to 5000, 101 times at most, and stops at the first window found.
  for (int waited = 0; waited <= kPatienceMs && !player; waited += kLookEveryMs) {
    player = FindWindowW(kPlayerWindowClass, nullptr);
    if (!player) Sleep(kLookEveryMs);
  }
  if (!player) return false;
  std::string bytes = HandOverBytes(files);
  COPYDATASTRUCT data = {kHandOverTag, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR answer = 0;
  // The player may bring itself to the front.
  AllowSetForegroundWindow(ASFW_ANY);
  // The send waits for the answer, so `bytes` stays valid while the player reads it. A timeout, a
  // hung player or an answer other than TRUE counts as not handed over.
  return SendMessageTimeoutW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, kPatienceMs, &answer) != 0 &&
         answer == TRUE;
}

}  // namespace lumo
