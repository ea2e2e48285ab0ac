#pragma once
// The tag editor's window as the editor's logic (tags/tag_editor.h) sees
// it: seven labelled text fields in row order (title, artist, composer,
// comment, year, album, genre) and the buttons. The window system
// implements it (platform/qt/tag_editor_window.h); tests use a plain one.
//
// User-interface thread only.
#include <functional>
#include <memory>
#include <string>

namespace lumo {

inline constexpr int kTagEditorRows = 7;
inline constexpr int kTagEditorYearRow = 4;
inline constexpr int kTagEditorGenreRow = 6;

class TagEditorView {
 public:
  // Destroying the view closes the window. It may happen inside one of the
  // event callbacks below: the window is then taken down once the callback
  // has returned.
  virtual ~TagEditorView() = default;
  virtual void SetFieldText(int row, const std::u16string& text) = 0;
  virtual std::u16string FieldText(int row) const = 0;
  // True when the user changed the field's text (typing, deleting, pasting)
  // since SetFieldText last set it.
  virtual bool FieldEdited(int row) const = 0;
  // Tells the user something (a save that failed, a field that is too
  // long) without closing the window; returns at once.
  virtual void ShowMessage(const std::u16string& text) = 0;
};

// What the window reports to the logic.
struct TagEditorEvents {
  std::function<void()> update;  // "更新" pressed
  std::function<void()> cancel;  // "取消" pressed, Escape, or the window closed otherwise
};

// Opens a new, empty editor window that reports to `events`.
using TagEditorViewFactory = std::function<std::unique_ptr<TagEditorView>(TagEditorEvents events)>;

}  // namespace lumo
