/*
 * Turns window messages into calls on the frame and copies the composition surface to the screen.
 * Procedure finds the object through the window's user data and passes the message to Handle,
 * which offers it to the shell's hook first, then to Mouse, then to its own switch. The acting
 * hook runs before the frame hears of a button, key, wheel or drop, and the wake hook runs after.
 * Pictures go the other way: Present only invalidates the window, and the WM_PAINT that follows
 * copies the pixels.
 */
#include "shell/win32/main_window_win32.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "graphics/skin.h"
#include "graphics/surface.h"
#include "shell/frame/player_frame.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/key_map_win32.h"

namespace lumo {
namespace {

bool RegisterWindowClass(WNDPROC procedure) {
  // Set only when the registration succeeds, so a later call tries again after a failure.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // Without CS_DBLCLKS the system sends no double-click messages, and OnLeftDoubleClick would not
  // be reached.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPlayerWindowClass;
  registered = RegisterClassExW(&wc) != 0;
  return registered;
}

// A player run as administrator still takes drops from the desktop and the
// files of a later start: the messages are let through the system's
// filter where it has one (Windows 7 and later; looked up at run time).
void AllowFromLowerPrograms(HWND window) {
  using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto filter = user32 ? reinterpret_cast<Filter>(
                             reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")))
                       : nullptr;
  if (!filter) return;
  constexpr UINT kCopyGlobalData = 0x0049;
  for (UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData})
    filter(window, message, 1 /* MSGFLT_ALLOW */, nullptr);
}

// GetKeyState answers as of the message being handled, not the present moment. The high bit means
// held down, the low bit means toggled on, as for Caps Lock.
bool Held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
bool On(int virtualKey) { return (GetKeyState(virtualKey) & 1) != 0; }

}  // namespace

Win32MainWindow::Win32MainWindow(const Surface& surface, PlayerFrame& frame,
                                 Win32WindowHooks hooks)
    : surface_(surface), frame_(frame), hooks_(std::move(hooks)) {
  // A top-down DIB over the surface's rows: 5-6-5 through BI_BITFIELDS,
  // the row length the surface's pitch (a multiple of four bytes).
  infoBytes_.assign(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD), 0);
  // Points into infoBytes_, which must keep its size and place from here on.
  info_ = reinterpret_cast<BITMAPINFO*>(infoBytes_.data());
  BITMAPINFOHEADER& h = info_->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  // The width comes from the pitch so that each row starts where the surface's does: a pitch of
  // 608 bytes at 2 bytes per pixel gives 304, while Paint still copies only the surface's own
  // width.
  h.biWidth = surface.pitch() / surface.bytesPerPixel();
  h.biHeight = -surface.height();
  h.biPlanes = 1;
  h.biBitCount = 16;
  h.biCompression = BI_BITFIELDS;
  auto* masks = reinterpret_cast<DWORD*>(infoBytes_.data() + sizeof(BITMAPINFOHEADER));
  masks[0] = 0xF800;
  masks[1] = 0x07E0;
  masks[2] = 0x001F;
  cursor_ = LoadCursorW(nullptr, IDC_ARROW);
}

Win32MainWindow::~Win32MainWindow() {
  if (hwnd_) {
    // DestroyWindow sends messages while it runs. With the user data cleared, Procedure gives them
    // to DefWindowProcW and no hook or frame is called from a half-destroyed object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool Win32MainWindow::Create(int x, int y) {
  if (!RegisterWindowClass(&Win32MainWindow::Procedure)) return false;
  hwnd_ = CreateWindowExW(WS_EX_ACCEPTFILES, kPlayerWindowClass, L"Lumo", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                          x, y, kWindowWidth, kWindowHeight, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  // WS_EX_ACCEPTFILES takes the drops (what DragAcceptFiles would set):
  // the shell's DLL loads at the first drop, not before the window shows.
  if (!hwnd_) return false;
  AllowFromLowerPrograms(hwnd_);
  return true;
}

// A work area ending at 1920 x 1040 gives (810, 410). When the area can't be read, the window goes
// to the top left corner.
POINT Win32MainWindow::StartPosition() {
  RECT area = {0, 0, 0, 0};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {0, 0};
  return {(area.right - kWindowWidth) / 2, (area.bottom - kWindowHeight) / 2};
}

LRESULT CALLBACK Win32MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // The constructor's `this` arrives here through CreateWindowExW's last argument. hwnd_ is set
  // now because Handle already uses it for the messages sent before CreateWindowExW returns; the
  // few that come before WM_NCCREATE find no object and get the default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32MainWindow*>(create->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The shell sees the message before the window does, so what it reports as handled goes no
  // further.
  if (hooks_.other && hooks_.other(message, wParam, lParam, &result)) return result;
  if (Mouse(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      Key(message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt with a key reaches the frame too; the system keeps Alt+F4.
      Key(message, wParam, lParam);
      break;
    case WM_PAINT:
      Paint();
      return 0;
    // Reports the background as erased: Paint covers it with the surface, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_DROPFILES:
      Dropped(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(cursor_);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (hooks_.closeRequested) hooks_.closeRequested();
      return 0;
    // The restored hook runs once for each return from minimised; other size changes find
    // minimised_ false and do nothing.
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        minimised_ = true;
      } else if (minimised_) {
        minimised_ = false;
        if (hooks_.restored) hooks_.restored();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Win32MainWindow::Mouse(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_MOUSELEAVE lies outside the mouse message range, so it is picked out here.
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) {
    if (message != WM_MOUSELEAVE) return false;
    tracking_ = false;
    frame_.OnMouseLeave();
    Wake();
    return true;
  }
  frame_.OnModifiers((wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
  // A wheel message carries screen coordinates, unlike the others here, so it returns before
  // lParam is read as a client position.
  if (message == WM_MOUSEWHEEL) {
    Acting();
    frame_.OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
    Wake();
    return true;
  }
  frame_.OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (message != WM_MOUSEMOVE) Acting();
  switch (message) {
    case WM_MOUSEMOVE:
      // The system drops the request once it has sent WM_MOUSELEAVE, so the first move after each
      // leave asks again. If the request fails, tracking_ stays false and the next move retries.
      if (!tracking_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&track) != 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // With the capture, moves and the release still arrive when the pointer is dragged out of
      // the window.
      SetCapture(hwnd_);
      frame_.OnLeftDown();
      break;
    case WM_LBUTTONDBLCLK:
      SetCapture(hwnd_);
      frame_.OnLeftDoubleClick();
      break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      frame_.OnLeftUp();
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      frame_.OnRightDown();
      break;
    case WM_RBUTTONUP: {
      frame_.OnRightUp();
      POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd_, &at);
      if (hooks_.openMenu) hooks_.openMenu(at.x, at.y);
      break;
    }
    default:
      break;
  }
  Wake();
  return true;
}

// A held key repeats as more presses (bit 30: the key was down already):
// the frame gets one press and one release and repeats by its own clock.
bool Win32MainWindow::Key(UINT message, WPARAM, LPARAM lParam) {
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // A release has bit 30 set as well, so the bit is tested for presses only.
  if (down && (lParam & (1 << 30)) != 0) return true;
  const int key = X11KeycodeOfKeyMessage(lParam);
  if (key == 0) return false;
  Acting();
  frame_.OnModifiers(Held(VK_CONTROL), Held(VK_SHIFT));
  if (down) {
    frame_.OnKeyDown(key, On(VK_CAPITAL), On(VK_NUMLOCK));
  } else {
    frame_.OnKeyUp(key, On(VK_CAPITAL), On(VK_NUMLOCK));
  }
  Wake();
  return true;
}

void Win32MainWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  const int rows = surface_.height();
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(surface_.width()), static_cast<DWORD>(rows), 0, 0,
                    0, static_cast<UINT>(rows), surface_.Row(0), info_, DIB_RGB_COLORS);
  EndPaint(hwnd_, &ps);
  // A paint before the first Present shows no finished picture and doesn't count. pictureShown_
  // keeps the hook to a single run.
  if (presented_ && !pictureShown_) {
    pictureShown_ = true;
    if (hooks_.firstPictureShown) hooks_.firstPictureShown();
  }
}

void Win32MainWindow::Present() {
  presented_ = true;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Builds one region from all the rectangles at once: a header followed by the RECT array, so 100
// runs take 32 + 100 * 16 = 1632 bytes.
bool Win32MainWindow::SetShape(int height) {
  auto runs = RegionFromSurface(&surface_, kWindowWidth, height, kSkinKeyColour);
  if (!runs || !hwnd_) return false;
  std::vector<unsigned char> bytes(sizeof(RGNDATAHEADER) + runs->size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(runs->size());
  data->rdh.rcBound = {0, 0, kWindowWidth, std::clamp(height, 0, kWindowHeight)};
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (size_t i = 0; i < runs->size(); ++i) {
    const Rect& r = (*runs)[i];
    rects[i] = {r.left, r.top, r.right, r.bottom};
  }
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()), data);
  if (!region) return false;
  // The window owns the region from here on.
  if (!SetWindowRgn(hwnd_, region, TRUE)) {
    // The system takes the region over only on success; after a failure it is still ours to
    // delete.
    DeleteObject(region);
    return false;
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

void Win32MainWindow::SetTopmost(bool on) {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32MainWindow::DragNow() {
  if (!hwnd_) return;
  // The system's move loop takes the button's release: the frame hears it
  // once the move is over, where the pointer then is.
  ReleaseCapture();
  // SendMessageW returns only when the move loop has ended, so the pointer position read below is
  // the final one.
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(hwnd_, &at);
  frame_.OnMouseMove(at.x, at.y);
  frame_.OnLeftUp();
  Wake();
}

// Applies the new shape at once if the pointer is over the window, without waiting for a mouse
// move. Otherwise cursor_ is used at the next WM_SETCURSOR.
void Win32MainWindow::SetCursorShape(CursorShape shape) {
  cursor_ = LoadCursorW(nullptr, shape == CursorShape::kHand ? IDC_HAND : IDC_ARROW);
  POINT at;
  RECT client;
  if (hwnd_ && GetCursorPos(&at) && GetWindowRect(hwnd_, &client) && PtInRect(&client, at))
    ::SetCursor(cursor_);
}

std::vector<std::string> DroppedFilesOf(HDROP drop) {
  std::vector<std::string> files;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The reported length leaves out the closing null, which the call still writes; the extra
    // character makes room for it and the resize takes it off again.
    std::wstring name(length + 1, L'\0');
    DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    std::replace(name.begin(), name.end(), L'\\', L'/');
    files.push_back(InnerPathOfWide(name));
  }
  return files;
}

void Win32MainWindow::Dropped(HDROP drop) {
  std::vector<std::string> files = DroppedFilesOf(drop);
  // Frees the drop's memory, so the names must have been copied out before this.
  DragFinish(drop);
  if (files.empty()) return;
  Acting();
  frame_.HandleDroppedFiles(files);
  Wake();
}

void Win32MainWindow::Wake() {
  if (hooks_.wake) hooks_.wake();
}

void Win32MainWindow::Acting() {
  if (hooks_.acting) hooks_.acting();
}

}  // namespace lumo
