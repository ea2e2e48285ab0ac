#pragma once
// The player's main window on Windows: a borderless top-level window of
// 300 x 220 pixels, cut to the skin's outline (SetWindowRgn), that shows
// the composition surface as it is (a 16-bit 5-6-5 DIB over the surface's
// own memory) and records the mouse, keyboard, wheel and drop messages for
// the frame. Every message that may change the picture also wakes the
// message loop's frame schedule.
//
// User-interface thread only.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/frame/shell_services.h"

namespace lumo {

class PlayerFrame;
class Surface;

// The main window's class: a later start finds the running player by it.
constexpr wchar_t kPlayerWindowClass[] = L"LumoPlayerWindow";

// Where the window sends what it records besides the frame's input.
struct Win32WindowHooks {
  std::function<void()> wake;                  // a message arrived: frames may be due
  std::function<void()> acting;                // a button, key, wheel or drop comes next
  std::function<void(int x, int y)> openMenu;  // right button released (screen point)
  std::function<void()> closeRequested;        // the window system asked to close
  std::function<void()> restored;              // back from minimised
  std::function<void()> firstPictureShown;     // the first presented picture was painted
  // A message of the shell's own (engine events, the files of a later
  // start); true when handled.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> other;
};

class Win32MainWindow {
 public:
  // Shows `surface` (300 x 220, 16 bits per pixel; it must outlive the
  // window) and records input into `frame`. The window exists once
  // Create has returned true.
  Win32MainWindow(const Surface& surface, PlayerFrame& frame, Win32WindowHooks hooks);
  ~Win32MainWindow();
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  bool Create(int x, int y);
  HWND hwnd() const { return hwnd_; }

  // The composition surface has a new picture.
  void Present();
  // The outline: the top `height` rows of the surface without the skin's
  // transparent colour. False when the surface gives no outline.
  bool SetShape(int height);
  void SetTopmost(bool on);
  // The window system moves the window while the left button stays down
  // (run after the frame, which asked for it, has ended).
  void DragNow();
  void SetCursorShape(CursorShape shape);

  // Where start-up puts the window: centred horizontally in the work area
  // and vertically at (bottom - 220) / 2.
  static POINT StartPosition();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool Mouse(UINT message, WPARAM wParam, LPARAM lParam);
  bool Key(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void Dropped(HDROP drop);
  void Wake();
  void Acting();

  const Surface& surface_;
  PlayerFrame& frame_;
  Win32WindowHooks hooks_;
  HWND hwnd_ = nullptr;
  BITMAPINFO* info_ = nullptr;  // the DIB's header and its three colour masks
  std::vector<unsigned char> infoBytes_;
  HCURSOR cursor_ = nullptr;
  bool tracking_ = false;      // WM_MOUSELEAVE asked for
  bool presented_ = false;     // Present has run
  bool pictureShown_ = false;  // a presented picture has been painted
  bool minimised_ = false;
};

// The files of a WM_DROPFILES message, in order, as UTF-16 paths with "/".
std::vector<std::string> DroppedFilesOf(HDROP drop);

}  // namespace lumo
