#include "tags/tag_editor.h"

#include <array>
#include <memory>

#include "platform/code_page.h"

namespace lumo {

int editingIndex = -1;
std::string editingPath;

namespace {

constexpr size_t kFieldChars = 40;

struct EditorState {
  TagEditorViewFactory factory;
  TagsWrittenHook written;
  std::unique_ptr<TagEditorView> view;
  // The texts the fields showed after the song was loaded.
  std::array<std::u16string, kTagEditorRows> shown;
  // The genre field showed "Pop" for a song without a genre.
  bool defaultGenreShown = false;
};

EditorState& State() {
  static EditorState state;
  return state;
}

// A field counts as changed when the user edited it and it no longer shows
// what it showed, or when the user edited the "Pop" shown for a song
// without a genre and left it so (confirming it).
bool FieldChanged(int row) {
  EditorState& state = State();
  if (!state.view->FieldEdited(row)) return false;
  if (state.view->FieldText(row) != state.shown[row]) return true;
  return row == kTagEditorGenreRow && state.defaultGenreShown;
}

// The editor's song's texts from the rows the user edited, and which rows
// those are; false (and the user told why) when one cannot be stored.
bool EditedRecord(TagRecord* record, TagFieldMask* edited) {
  EditorState& state = State();
  *edited = 0;
  for (int row = 0; row < kTagEditorRows; ++row) {
    if (!FieldChanged(row)) continue;
    std::string ansi;
    std::u16string problem = TagFieldProblem(row, state.view->FieldText(row), &ansi);
    if (!problem.empty()) {
      state.view->ShowMessage(problem);
      return false;
    }
    record->*kTagFields[row].member = ansi;
    *edited |= 1u << row;
  }
  return true;
}

// Writes the fields the user edited into the editor's song; false when
// they could not be stored (the user was told, the fields stay as they
// are).
bool SaveEditedSong() {
  TagRecord record;
  TagFieldMask edited = 0;
  if (!EditedRecord(&record, &edited)) return false;
  if (edited == 0) return true;
  std::string why;
  if (WriteTagFields(editingPath, record, edited, &why) != 0) {
    State().view->ShowMessage(u"标记没有保存：" + AnsiToUtf16(why));
    return false;
  }
  if (State().written) State().written(editingIndex);
  return true;
}

void LoadSong(const std::string& path, int index) {
  editingIndex = index;
  editingPath = path;
  TagRecord record;
  ReadWholeTags(path, &record);
  SetTagFields(record);
}

}  // namespace

std::u16string TagFieldShown(const std::string& ansi) { return AnsiToUtf16(ansi); }

std::u16string TagFieldProblem(int row, const std::u16string& text, std::string* ansi) {
  static const char16_t* const kNames[kTagEditorRows] = {u"歌名", u"演唱者", u"作曲者", u"备注",
                                                         u"年代", u"专集",   u"曲风"};
  size_t limit = row == kTagEditorYearRow ? kTagYearCapacity - 1 : kFieldChars;
  size_t chars = 0;  // characters as the user sees them: a surrogate pair is one
  for (char16_t c : text) chars += (c & 0xFC00) != 0xDC00;
  std::u16string name = kNames[row];
  if (chars > limit) {
    return u"“" + name + u"”太长：最多 " + AnsiToUtf16(std::to_string(limit)) + u" 个字，现在是 " +
           AnsiToUtf16(std::to_string(chars)) + u" 个字。";
  }
  if (!Utf16ToCodePage(text, AnsiCodePage(), ansi)) {
    return u"“" + name + u"”里有无法保存的字。";
  }
  return u"";
}

std::string TagFieldStored(const std::u16string& shown, size_t capacity) {
  std::u16string head = shown.substr(0, kFieldChars);
  return CutAtCharBoundary(Utf16ToAnsi(head), capacity - 1, AnsiCodePage());
}

void RegisterTagEditorClasses(TagEditorViewFactory factory, TagsWrittenHook written) {
  State().factory = std::move(factory);
  State().written = std::move(written);
}

void OpenTagEditor(const std::string& path, int index) {
  EditorState& state = State();
  if (editingIndex >= 0 || !state.factory) return;
  state.view = state.factory({PressTagEditorUpdate, CloseTagEditor});
  if (!state.view) return;
  LoadSong(path, index);
}

void SwitchTagEditor(const std::string& path, int index) {
  if (path.empty() || editingIndex < 0 || !State().view) return;
  if (!SaveEditedSong()) return;  // the edits stay on screen, on their song
  LoadSong(path, index);
}

void SetTagFields(const TagRecord& record) {
  EditorState& state = State();
  if (!state.view) return;
  for (int row = 0; row < kTagEditorRows; ++row) {
    std::u16string text = TagFieldShown(record.*kTagFields[row].member);
    if (row == kTagEditorGenreRow) {
      state.defaultGenreShown = text.empty();
      if (text.empty()) text = kDefaultGenre;
    }
    state.view->SetFieldText(row, text);
    state.shown[row] = text;
  }
}

void GetTagFields(TagRecord* record) {
  EditorState& state = State();
  if (!state.view) return;
  for (int row = 0; row < kTagEditorRows; ++row) {
    const TagField& field = kTagFields[row];
    record->*field.member = TagFieldStored(state.view->FieldText(row), field.capacity);
  }
}

void PressTagEditorUpdate() {
  if (editingIndex < 0 || !State().view) return;
  if (SaveEditedSong()) CloseTagEditor();
}

void CloseTagEditor() {
  // Keep the view alive until the state is reset: its destruction may call
  // back (a window that reports its own closing).
  std::unique_ptr<TagEditorView> view = std::move(State().view);
  editingIndex = -1;
  editingPath.clear();
  view.reset();
}

}  // namespace lumo
