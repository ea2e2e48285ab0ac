#pragma once
// The tag editor's window as the editor's logic (tags/tag_editor.h) sees
// it: seven labelled text fields in row order (title, artist, composer,
// comment, year, album, genre) and the buttons. The window system
// implements it (platform/qt/tag_editor_window.h); tests use a plain one.
//
// User-interface thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace lumo {

inline constexpr int kTagEditorRows = 7;
inline constexpr int kTagEditorYearRow = 4;
inline constexpr int kTagEditorGenreRow = 6;

// The window's layout, the same on every system: each row's label and the
// width of its field, and the buttons (档名获取, shown disabled; 更新; 取消),
// in horizontal dialog base units.
struct TagEditorRowLayout {
  const char16_t* label;
  int width;
};
inline constexpr std::array<TagEditorRowLayout, kTagEditorRows> kTagEditorRowLayout = {{
    {u"歌\u3000名", 40},
    {u"演唱者", 40},
    {u"作曲者", 40},
    {u"备\u3000注", 40},
    {u"年\u3000代", 5},
    {u"专\u3000集", 40},
    {u"曲\u3000风", 40},
}};
struct TagEditorButtonLayout {
  const char16_t* text;
  int width;
};
inline constexpr std::array<TagEditorButtonLayout, 3> kTagEditorButtons = {
    {{u"档名获取", 10}, {u"更新", 8}, {u"取消", 8}}};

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
  // The file name of the song being edited, for the window's title.
  virtual void SetSongName(const std::u16string& /*name*/) {}
};

// What the window reports to the logic.
struct TagEditorEvents {
  std::function<void()> update;  // "更新" pressed
  std::function<void()> cancel;  // "取消" pressed, Escape, or the window closed otherwise
};

// Opens a new, empty editor window that reports to `events`.
using TagEditorViewFactory = std::function<std::unique_ptr<TagEditorView>(TagEditorEvents events)>;

}  // namespace lumo
