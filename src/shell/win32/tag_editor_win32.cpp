#include "shell/win32/tag_editor_win32.h"

#include <array>
#include <string>
#include <utility>

#include "platform/shown_text.h"

namespace lumo {
namespace {

constexpr wchar_t kEditorClass[] = L"TAGEDITOR";
constexpr wchar_t kFieldClass[] = L"SUPEREDIT";

// The editor's own messages to its window.
constexpr UINT kShowMessage = WM_APP + 1;   // lParam: a std::u16string* to show
constexpr UINT kDestroyLater = WM_APP + 2;  // the view let go of the window

constexpr int kFirstFieldId = 100;

constexpr const auto& kRows = kTagEditorRowLayout;
constexpr const auto& kButtons = kTagEditorButtons;
// The buttons' ids, in their order (档名获取, 更新, 取消).
constexpr int kFirstButtonId = 110;
constexpr int kUpdateId = kFirstButtonId + 1;
constexpr int kCancelId = kFirstButtonId + 2;

// A control's place in the window's client area.
struct Box {
  int x, y, width, height;
};

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The edit class's own procedure, to which the fields pass what they do
// not take themselves.
WNDPROC editProcedure = nullptr;

// The labels and fields are Chinese (and the tags typed into them mostly
// so): Verdana has no Chinese characters and Windows does not reliably fall
// back from it to a face that has them, so the editor takes the Chinese
// face the player's other windows use in the text mode, whose Latin
// letters serve too. The layout is in dialog base units, not the face's.
const wchar_t* EditorFace() { return TraditionalShown() ? L"微軟正黑體" : L"黑体"; }

// A GDI font that deletes itself, `pixels` high.
class OwnedFont {
 public:
  explicit OwnedFont(int pixels)
      : font_(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, EditorFace())) {}
  ~OwnedFont() {
    if (font_) DeleteObject(font_);
  }
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(const OwnedFont&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

// The window. It owns itself: it is deleted when its window is destroyed
// (by the view letting go of it, or with its owner).
class TagEditorWindow {
 public:
  explicit TagEditorWindow(TagEditorEvents events) : events_(std::move(events)) {}

  bool Create(HWND owner);
  HWND hwnd() const { return hwnd_; }
  HWND Field(int row) const { return fields_[row]; }
  void FocusRow(int row) { SetFocus(fields_[(row + kTagEditorRows) % kTagEditorRows]); }
  void Cancel() { Report(events_.cancel); }
  // The logic let go of the window: no more reports.
  void Detach() { detached_ = true; }
  void FieldFocused(HWND field) { lastField_ = field; }
  // Deletes this with its window, once the window was made.
  bool owned() const { return owned_; }

  static TagEditorWindow* Of(HWND window) {
    return window ? reinterpret_cast<TagEditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                  : nullptr;
  }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void MakeControls();
  void Place(HWND owner);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND Control(const wchar_t* cls, const wchar_t* text, DWORD style, Box at, int id, HFONT font);
  void Report(const std::function<void()>& report) {
    if (!detached_ && report) report();
  }

  TagEditorEvents events_;
  HWND hwnd_ = nullptr;
  int baseX_ = 8, baseY_ = 16;  // the system's dialog base units
  OwnedFont labelFont_{16};
  OwnedFont fieldFont_{12};
  std::array<HWND, kTagEditorRows> fields_{};
  HWND lastField_ = nullptr;  // the field that had the focus last
  bool owned_ = false;        // the window was made: its end deletes this
  bool detached_ = false;
};

// A field: Tab and Enter move to the next field, Shift+Tab to the previous
// one, Escape closes the window; the edit control does the rest (the keys
// it would only beep at do not reach it as characters either).
LRESULT CALLBACK FieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool ours = wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE;
  if (message == WM_CHAR && ours) return 0;
  TagEditorWindow* window = TagEditorWindow::Of(GetParent(field));
  if (message == WM_SETFOCUS && window != nullptr) window->FieldFocused(field);
  if (message != WM_KEYDOWN || !ours || window == nullptr)
    return CallWindowProcW(editProcedure, field, message, wParam, lParam);
  const int row = GetDlgCtrlID(field) - kFirstFieldId;
  if (wParam == VK_ESCAPE)
    window->Cancel();
  else
    window->FocusRow(wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000) ? row - 1 : row + 1);
  return 0;
}

HWND TagEditorWindow::Control(const wchar_t* cls, const wchar_t* text, DWORD style, Box at, int id,
                              HFONT font) {
  HWND control = CreateWindowExW(
      0, cls, text, WS_CHILD | WS_VISIBLE | style, at.x, at.y, at.width, at.height, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// Labels and fields row by row, then the buttons in a row below them.
void TagEditorWindow::MakeControls() {
  const int bx = baseX_, by = baseY_;
  for (int row = 0; row < kTagEditorRows; ++row) {
    const int y = row * (by + 6) + 2;
    const std::u16string label = ShownText(std::u16string_view(kRows[row].label));
    Control(L"STATIC", Wide(label.c_str()), SS_NOPREFIX, {bx, y, 8 * bx, by + 4},
            kFirstFieldId + row, labelFont_.get());
    DWORD style = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    if (row == kTagEditorYearRow) style |= ES_NUMBER;
    fields_[row] = Control(kFieldClass, L"", style, {9 * bx, y, kRows[row].width * bx, by + 4},
                           kFirstFieldId + row, fieldFont_.get());
  }
  int x = 21 * bx;
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const TagEditorButtonLayout& button = kButtons[i];
    HWND made = Control(L"BUTTON", Wide(button.text), WS_BORDER | BS_PUSHBUTTON,
                        {x, 7 * by + 54, button.width * bx, by + 4},
                        kFirstButtonId + static_cast<int>(i), fieldFont_.get());
    if (i == 0) EnableWindow(made, FALSE);
    x += (button.width + 1) * bx;
  }
}

// Always on top, at the main window's client area's top-left corner plus
// (0, 220), without changing the owner's place in the stacking order.
void TagEditorWindow::Place(HWND owner) {
  POINT at = {0, 220};
  if (owner) ClientToScreen(owner, &at);
  const UINT keep = owner ? 0 : SWP_NOMOVE;
  SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, 51 * baseX_, 10 * baseY_ + 60,
               SWP_NOOWNERZORDER | keep);
}

bool TagEditorWindow::Create(HWND owner) {
  const LONG units = GetDialogBaseUnits();
  baseX_ = LOWORD(units);
  baseY_ = HIWORD(units);
  hwnd_ = CreateWindowExW(0, kEditorClass, L"MP4 Tag Editor", WS_POPUP | WS_CAPTION, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  owned_ = true;
  MakeControls();
  Place(owner);
  return true;
}

LRESULT CALLBACK TagEditorWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* made =
        static_cast<TagEditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    made->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
  }
  TagEditorWindow* window = Of(hwnd);
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (window->owned()) delete window;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return window->Handle(message, wParam, lParam);
}

LRESULT TagEditorWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kUpdateId) Report(events_.update);
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kCancelId) Cancel();
      return 0;
    case WM_KEYUP:
      if (wParam != VK_ESCAPE) break;
      Cancel();
      return 0;
    case WM_CLOSE:
      if (detached_)
        DestroyWindow(hwnd_);
      else
        Cancel();
      return 0;
    case WM_SETFOCUS:  // the window activated again: its field takes the keys
      if (lastField_) SetFocus(lastField_);
      return 0;
    case WM_CTLCOLORSTATIC:  // the labels on the window's white
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case kShowMessage: {
      std::unique_ptr<std::u16string> text(reinterpret_cast<std::u16string*>(lParam));
      if (!detached_) MessageBoxW(hwnd_, Wide(text->c_str()), L"Lumo", MB_OK | MB_ICONWARNING);
      return 0;
    }
    case kDestroyLater:
      DestroyWindow(hwnd_);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The view the logic owns. Dropping it hides the window at once and
// destroys it once control is back in the message loop, so it may happen
// inside a report; a window destroyed with its owner first is let be.
class Win32TagEditorView : public TagEditorView {
 public:
  explicit Win32TagEditorView(HWND window) : window_(window) {}
  ~Win32TagEditorView() override {
    TagEditorWindow* window = Editor();
    if (window == nullptr) return;
    window->Detach();
    ShowWindow(window_, SW_HIDE);
    PostMessageW(window_, kDestroyLater, 0, 0);
  }
  Win32TagEditorView(const Win32TagEditorView&) = delete;
  Win32TagEditorView& operator=(const Win32TagEditorView&) = delete;

  void SetFieldText(int row, const std::u16string& text) override {
    TagEditorWindow* window = Editor();
    if (window == nullptr) return;
    HWND field = window->Field(row);
    SetWindowTextW(field, Wide(text.c_str()));
    SendMessageW(field, EM_SETMODIFY, FALSE, 0);
    SendMessageW(field, EM_SETSEL, 0, 0);
  }
  std::u16string FieldText(int row) const override {
    TagEditorWindow* window = Editor();
    if (window == nullptr) return {};
    HWND field = window->Field(row);
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, u'\0');
    const int got = GetWindowTextW(field, reinterpret_cast<wchar_t*>(text.data()),
                                   static_cast<int>(text.size()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
  }
  bool FieldEdited(int row) const override {
    TagEditorWindow* window = Editor();
    return window != nullptr && SendMessageW(window->Field(row), EM_GETMODIFY, 0, 0) != 0;
  }
  void ShowMessage(const std::u16string& text) override {
    if (Editor() == nullptr) return;
    auto* copy = new std::u16string(text);
    if (!PostMessageW(window_, kShowMessage, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
  }
  void SetSongName(const std::u16string& name) override {
    if (Editor() == nullptr) return;
    const std::u16string title = u"MP4 Tag Editor - " + name;
    SetWindowTextW(window_, Wide(title.c_str()));
  }

 private:
  // The window while it is there.
  TagEditorWindow* Editor() const {
    return IsWindow(window_) ? TagEditorWindow::Of(window_) : nullptr;
  }

  HWND window_;
};

bool RegisterEditorClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &TagEditorWindow::Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kEditorClass;
  return RegisterClassExW(&wc) != 0;
}

// "SUPEREDIT": the system's edit class with the fields' procedure in front.
void RegisterFieldClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(nullptr, L"EDIT", &wc)) return;
  editProcedure = wc.lpfnWndProc;
  wc.cbSize = sizeof(wc);
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpfnWndProc = &FieldProcedure;
  wc.lpszClassName = kFieldClass;
  RegisterClassExW(&wc);
}

}  // namespace

bool RegisterTagEditorClasses() {
  static const bool registered = [] {
    if (!RegisterEditorClass()) return false;
    RegisterFieldClass();
    return true;
  }();
  return registered;
}

std::unique_ptr<TagEditorView> CreateWin32TagEditor(HWND mainWindow, TagEditorEvents events) {
  if (!RegisterTagEditorClasses()) return nullptr;
  auto* window = new TagEditorWindow(std::move(events));
  if (!window->Create(mainWindow)) {
    if (!window->owned()) delete window;
    return nullptr;
  }
  ShowWindow(window->hwnd(), SW_SHOW);
  SetForegroundWindow(window->hwnd());
  window->FocusRow(0);
  return std::make_unique<Win32TagEditorView>(window->hwnd());
}

}  // namespace lumo
