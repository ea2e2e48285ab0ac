#pragma once
// The player window's tooltip on Windows: one tool of a TOOLTIPS_CLASSW
// window over the area the frame names; the system shows the text after
// its delay while the pointer rests there, and hides it when the pointer
// leaves or a button goes down. Made at the first tip.
//
// User-interface thread only.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <string>

namespace lumo {

class Win32Tooltip {
 public:
  explicit Win32Tooltip(HWND owner) : owner_(owner) {}
  ~Win32Tooltip();
  Win32Tooltip(const Win32Tooltip&) = delete;
  Win32Tooltip& operator=(const Win32Tooltip&) = delete;

  // The text for `area` (window coordinates); an empty text hides it.
  void Set(const std::u16string& text, const RECT& area);

 private:
  bool Create();
  TOOLINFOW Tool();

  HWND owner_;
  HWND tip_ = nullptr;
  std::wstring text_;
};

}  // namespace lumo
