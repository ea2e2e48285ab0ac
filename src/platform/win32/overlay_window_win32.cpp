/*
 * Shows a picture with per-pixel alpha in a layered popup window. Create makes the window hidden
 * and gives it an all-clear first picture; SetVisible then brings it up without activating it. New
 * pixels are copied into a DIB section in memory, and Show passes that section to the system,
 * which composes it over what lies below. The section's size is set when the window is made, so
 * pictures of another size are dropped.
 */
#include "platform/win32/overlay_window_win32.h"

#include <algorithm>
#include <cstring>

namespace lumo {
namespace {

bool RegisterOverlayClass() {
  // The static runs the lambda on the first call and keeps its answer: a failed registration is
  // not tried again.
  static const bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;  // the window handles no message itself
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));     // the program icon
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kOverlayWindowClass;
    // A class that is already registered under this name counts as success.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// A memory device context with a 32-bit top-down DIB section selected.
class PictureSection {
 public:
  // Failures leave members null instead of throwing; ok() must be asked before the section is
  // used.
  PictureSection(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    // The bitmap that was selected before is kept, as the destructor has to put it back.
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
    // All-zero pixels have alpha 0, so the section starts fully transparent. The cast makes the
    // product a size_t, not an int.
    if (bits_) std::memset(bits_, 0, static_cast<size_t>(width) * height * 4);
  }
  ~PictureSection() {
    // GDI does not delete a bitmap that is still selected in a device context, so the old one goes
    // back in first.
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  PictureSection(const PictureSection&) = delete;
  PictureSection& operator=(const PictureSection&) = delete;

  bool ok() const { return bits_ != nullptr && old_ != nullptr; }
  HDC dc() const { return dc_; }
  // 0xAARRGGBB in memory is the section's B, G, R, A bytes.
  void Copy(const uint32_t* pixels, const OverlayRect& part) {
    for (int y = part.top; y < part.bottom; ++y) {
      // `pixels` is the whole picture, not just the part, so both sides use the same offsets. With
      // width 100 and the part {10, 2, 30, 4}, pixels 210 to 229 and then 310 to 329 are copied.
      // The part must lie inside the section.
      const size_t row = static_cast<size_t>(y) * width_;
      std::copy(pixels + row + part.left, pixels + row + part.right, bits_ + row + part.left);
    }
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

class Win32OverlayWindow : public OverlayWindow {
 public:
  // Takes over `hwnd`: the destructor destroys it, which Windows allows only on the thread that
  // created it.
  Win32OverlayWindow(HWND hwnd, int x, int y, int width, int height)
      : hwnd_(hwnd), at_{x, y}, section_(width, height) {}
  ~Win32OverlayWindow() override { DestroyWindow(hwnd_); }
  Win32OverlayWindow(const Win32OverlayWindow&) = delete;
  Win32OverlayWindow& operator=(const Win32OverlayWindow&) = delete;

  bool ok() const { return section_.ok(); }

  void SetImage(const uint32_t* pixels, int width, int height) override {
    UpdateImage(pixels, width, height, OverlayRect{0, 0, width, height});
  }

  void UpdateImage(const uint32_t* pixels, int width, int height,
                   const OverlayRect& changed) override {
    // Copy uses the section's width as the row length of `pixels` too, so a picture of another
    // size would be read at wrong offsets.
    if (width != section_.width() || height != section_.height()) return;
    // Clipped to the picture, as Copy checks no bounds: with width 100 and height 50, {-5, 0, 120,
    // 10} becomes {0, 0, 100, 10}.
    const OverlayRect part{std::max(changed.left, 0), std::max(changed.top, 0),
                           std::min(changed.right, width), std::min(changed.bottom, height)};
    if (part.empty()) return;
    section_.Copy(pixels, part);
    RECT dirty{part.left, part.top, part.right, part.bottom};
    Show(&dirty);
  }

  void SetVisible(bool visible) override {
    ShowWindow(hwnd_, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (visible) {
      // Raises the window again above other topmost windows; the zero position and size are
      // ignored because of the flags.
      SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
  bool visible() const override { return IsWindowVisible(hwnd_) != FALSE; }

  // Sends the section to the window: source over with each pixel's own
  // alpha (the colours are premultiplied), `dirty` the part that changed.
  void Show(const RECT* dirty) {
    SIZE size{section_.width(), section_.height()};
    POINT source{0, 0};
    // The constant alpha of 255 leaves the pixels' own alpha as the only one that counts.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info = {};
    info.cbSize = sizeof(info);
    info.pptDst = &at_;
    info.psize = &size;
    info.hdcSrc = section_.dc();
    info.pptSrc = &source;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    // Null stands for the whole window, as Create asks for with the first picture.
    info.prcDirty = dirty;
    UpdateLayeredWindowIndirect(hwnd_, &info);
  }

 private:
  HWND hwnd_;
  POINT at_;
  PictureSection section_;
};

}  // namespace

bool Win32OverlayWindowSystem::PrimaryScreen(OverlayScreen* screen) {
  RECT work = {};
  const int width = GetSystemMetrics(SM_CXSCREEN);
  // On failure `screen` is left as it was.
  if (width <= 0 || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return false;
  screen->left = 0;
  screen->width = width;
  // The work area's bottom is exclusive: 1040 gives 1039, the last usable row.
  screen->availableBottom = static_cast<int>(work.bottom) - 1;
  return true;
}

std::unique_ptr<OverlayWindow> Win32OverlayWindowSystem::Create(int x, int y, int width,
                                                                int height) {
  if (width <= 0 || height <= 0 || !RegisterOverlayClass()) return nullptr;
  HWND hwnd = CreateWindowExW(
      WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
      kOverlayWindowClass, kOverlayWindowTitle, WS_POPUP, x, y, width, height, owner_, nullptr,
      GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return nullptr;
  // From here the object owns the window, so the early return below destroys it too.
  auto window = std::make_unique<Win32OverlayWindow>(hwnd, x, y, width, height);
  if (!window->ok()) return nullptr;
  // A layered window shows nothing before its first picture: it starts
  // clear.
  window->Show(nullptr);
  return window;
}

}  // namespace lumo
