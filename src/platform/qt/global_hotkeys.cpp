/*
 * Turns key symbols into the key codes of the current keyboard map, grabs those codes on the X
 * root window and runs the matching action from a filter on the application's native events. Grab
 * fills grabs_, which the filter searches and Release empties. The key codes are looked up during
 * Grab, so a keyboard layout changed later does not move existing grabs.
 */
#include "platform/qt/global_hotkeys.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace lumo {

namespace {

constexpr uint16_t kLockMask = XCB_MOD_MASK_LOCK;  // Caps Lock
constexpr uint16_t kNumLockMask = XCB_MOD_MASK_2;  // Num Lock on every common layout
// X compares a grab's modifiers exactly, so a grab for Ctrl alone would stay silent while Caps
// Lock is on; each lock state needs a grab of its own.
constexpr uint16_t kLockVariants[4] = {0, kLockMask, kNumLockMask, kLockMask | kNumLockMask};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return screen ? screen->root : 0;
}

// The key codes whose first symbols include `keysym`, from the server's map.
std::vector<uint8_t> KeycodesFor(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  // Both ends are included: codes 8 to 255 make 248.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> reply(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
  std::vector<uint8_t> codes;
  if (!reply) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int perCode = reply->keysyms_per_keycode;
  for (int i = 0; i < count; ++i) {
    // Columns 0 and 1: the unshifted and shifted symbols of group 1.
    for (int col = 0; col < perCode && col < 2; ++col) {
      if (syms[i * perCode + col] == keysym) {
        codes.push_back(static_cast<uint8_t>(first + i));
        // A key with the symbol in both columns is listed once, else it would be grabbed twice.
        break;
      }
    }
  }
  return codes;
}

bool GrabOne(xcb_connection_t* c, xcb_window_t root, uint8_t keycode, uint16_t modifiers) {
  bool any = false;
  for (uint16_t lock : kLockVariants) {
    xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, modifiers | lock, keycode,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(c, cookie));
    // One granted variant is enough for the key to count; Release later ungrabs all four.
    any = any || !error;
  }
  return any;
}

}  // namespace

GlobalHotkeys::~GlobalHotkeys() {
  Release();
  if (filterInstalled_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

int GlobalHotkeys::Grab(const std::vector<HotkeyBinding>& bindings) {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  xcb_window_t root = RootWindow(c);
  int count = 0;
  for (const HotkeyBinding& b : bindings) {
    bool grabbedAny = false;
    for (uint8_t keycode : KeycodesFor(c, b.keysym)) {
      if (!GrabOne(c, root, keycode, b.modifiers)) continue;
      grabs_.push_back({keycode, b.modifiers, b.action});
      grabbedAny = true;
    }
    // Counts bindings, not keys: a symbol found on two keys can add two entries to grabs_ but one
    // here.
    count += grabbedAny ? 1 : 0;
  }
  xcb_flush(c);
  if (!grabs_.empty() && !filterInstalled_) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    filterInstalled_ = true;
  }
  return count;
}

void GlobalHotkeys::Release() {
  xcb_connection_t* c = grabs_.empty() ? nullptr : Connection();
  if (c) {
    xcb_window_t root = RootWindow(c);
    for (const Grabbed& g : grabs_) {
      for (uint16_t lock : kLockVariants) xcb_ungrab_key(c, g.keycode, root, g.modifiers | lock);
    }
    xcb_flush(c);
  }
  grabs_.clear();
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client and is not part of the type.
  const uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Leaves the modifiers without the locks, and without the mouse button bits above 0xFF: Ctrl+Alt
  // with Num Lock, 0x1C, becomes 0x0C.
  const uint16_t state = key->state & ~(kLockMask | kNumLockMask) & 0xFF;
  for (const Grabbed& g : grabs_) {
    if (g.keycode != key->detail || g.modifiers != state) continue;
    // Only a grabbed key's own events arrive at the root window: the
    // focused window of this program receives its keys as usual.
    if (key->event != key->root) return false;
    // A release is consumed as well but runs nothing.
    if (type == XCB_KEY_PRESS && g.action) g.action(key->detail);
    return true;
  }
  return false;
}

}  // namespace lumo
