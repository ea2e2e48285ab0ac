/*
 * Installs the overlay window system and the result dialog, and takes them down again in the
 * opposite order.
 */
#include "shell/win32/lyric_windows_win32.h"

#include <memory>

#include "platform/overlay_window.h"
#include "platform/win32/overlay_window_win32.h"
#include "platform/win32/result_dialog_win32.h"

namespace lumo {
namespace {
std::unique_ptr<Win32OverlayWindowSystem> overlays;
}  // namespace

void InstallWin32LyricWindows(HWND player) {
  overlays = std::make_unique<Win32OverlayWindowSystem>(player);
  SetOverlayWindowSystem(overlays.get());
  InstallWin32ResultDialog(player);
}

void UninstallWin32LyricWindows() {
  UninstallWin32ResultDialog();
  // Clears the raw pointer before the object it points to goes.
  SetOverlayWindowSystem(nullptr);
  overlays.reset();
}

}  // namespace lumo
