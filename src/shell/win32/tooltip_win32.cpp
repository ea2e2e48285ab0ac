#include "shell/win32/tooltip_win32.h"

namespace lumo {
namespace {

// As wide as the Linux tip at most; longer lines wrap.
constexpr int kMaxWidth = 400;

}  // namespace

Win32Tooltip::~Win32Tooltip() {
  if (tip_) DestroyWindow(tip_);
}

TOOLINFOW Win32Tooltip::Tool() {
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = owner_;
  tool.uId = 1;
  tool.lpszText = text_.data();
  return tool;
}

bool Win32Tooltip::Create() {
  if (tip_) return true;
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tip_) return false;
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kMaxWidth);
  TOOLINFOW tool = Tool();
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

void Win32Tooltip::Set(const std::u16string& text, const RECT& area) {
  std::wstring lines(text.begin(), text.end());
  if (text.empty() && !tip_) return;
  if (!Create()) return;
  text_ = lines;
  TOOLINFOW tool = Tool();
  tool.rect = area;
  SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip_, TTM_ACTIVATE, text_.empty() ? FALSE : TRUE, 0);
  if (text_.empty()) {
    SendMessageW(tip_, TTM_POP, 0, 0);
    return;
  }
  // The frame names the area after the pointer came to rest in it: the
  // tooltip hears of the pointer there now, not at its next move.
  POINT at;
  if (!GetCursorPos(&at) || !ScreenToClient(owner_, &at)) return;
  MSG move = {owner_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y),
              static_cast<DWORD>(GetMessageTime()), {}};
  SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

}  // namespace lumo
