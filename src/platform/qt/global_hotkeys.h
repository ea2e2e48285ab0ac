#pragma once
// System-wide keys on X11: each binding (a key symbol and modifiers) is
// grabbed on the root window, so its presses reach this program whichever
// window has the focus, also while its own windows are hidden. Each
// combination is grabbed four times, with and without Caps Lock and Num
// Lock, so those locks do not disable it. A grab that another program
// holds, or a session that is not X11 (or XWayland), leaves that binding
// out; nothing else fails.
//
// User-interface thread only; the actions run there, from Qt's event loop.
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumo {

// X11 modifier masks for HotkeyBinding::modifiers.
inline constexpr uint16_t kHotkeyShift = 0x0001;
inline constexpr uint16_t kHotkeyControl = 0x0004;
inline constexpr uint16_t kHotkeyAlt = 0x0008;  // Mod1
inline constexpr uint16_t kHotkeyCtrlAlt = kHotkeyControl | kHotkeyAlt;

struct HotkeyBinding {
  uint32_t keysym = 0;     // X key symbol, e.g. 0xFFC2 for F5, 0x1008FF14 for XF86AudioPlay
  uint16_t modifiers = 0;  // kHotkey* masks
  // Runs on the key's press with the X key code that was pressed.
  std::function<void(int keycode)> action;
};

class GlobalHotkeys : public QAbstractNativeEventFilter {
 public:
  GlobalHotkeys() = default;
  ~GlobalHotkeys() override;  // releases every grab
  GlobalHotkeys(const GlobalHotkeys&) = delete;
  GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

  // Grabs the bindings (adding to earlier ones) and installs the event
  // filter on the application; the number of bindings grabbed. Needs a
  // QGuiApplication on the xcb platform; 0 otherwise.
  int Grab(const std::vector<HotkeyBinding>& bindings);
  // Releases every grab.
  void Release();
  int grabbed() const { return static_cast<int>(grabs_.size()); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct Grabbed {
    uint8_t keycode;
    uint16_t modifiers;
    std::function<void(int)> action;
  };
  std::vector<Grabbed> grabs_;
  bool filterInstalled_ = false;
};

}  // namespace lumo
