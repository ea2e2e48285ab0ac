// window_probe.exe --screen: the screen's size as Windows takes it
// ("WIDTHxHEIGHT"; wine keeps the size of the display its first program
// of the session met).
// window_probe.exe CLASS: tells what Windows knows of the first top-level
// window of class CLASS (in the same wine prefix): one line of
// name=value pairs (visible, topmost, transparent, layered, noactivate,
// its rectangle, the work area, the screen's width, whether it is the
// foreground window, and the class of the window WindowFromPoint finds at
// its centre, the rows of its list view). Exit status 1 when there is no such window.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

std::string Narrow(const wchar_t* wide) {
  char out[512] = {};
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  if (!hwnd || GetClassNameW(hwnd, name, 256) == 0) return "none";
  return Narrow(name);
}

// The rows of the window's list view (control 113); -1 without one.
int Rows(HWND hwnd) {
  HWND list = GetDlgItem(hwnd, 113);
  return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  if (std::wstring(argv[1]) == L"--screen") {
    std::printf("%dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
  }
  HWND hwnd = FindWindowW(argv[1], nullptr);
  if (!hwnd) return 1;
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  RECT r = {}, work = {};
  GetWindowRect(hwnd, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  std::printf(
      "title=%s visible=%d topmost=%d transparent=%d layered=%d noactivate=%d rect=%ld,%ld,%ld,%ld "
      "work=%ld,%ld,%ld,%ld screen=%d foreground=%d frompoint=%s rows=%d\n",
      Narrow(title).c_str(), IsWindowVisible(hwnd) ? 1 : 0, (ex & WS_EX_TOPMOST) ? 1 : 0,
      (ex & WS_EX_TRANSPARENT) ? 1 : 0, (ex & WS_EX_LAYERED) ? 1 : 0,
      (ex & WS_EX_NOACTIVATE) ? 1 : 0, r.left, r.top, r.right, r.bottom, work.left, work.top,
      work.right, work.bottom, GetSystemMetrics(SM_CXSCREEN), GetForegroundWindow() == hwnd ? 1 : 0,
      ClassOf(WindowFromPoint(centre)).c_str(), Rows(hwnd));
  return 0;
}
