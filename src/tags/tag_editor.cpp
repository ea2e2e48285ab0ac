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

// The record the editor's song has on disk, with the rows the user edited
// replaced by the fields' texts; false when no row was edited.
bool EditedRecord(TagRecord* record) {
  TagRecord fields;
  GetTagFields(&fields);
  record->Clear();
  ReadTags(editingPath, record);
  bool edited = false;
  for (int row = 0; row < kTagEditorRows; ++row) {
    if (!FieldChanged(row)) continue;
    edited = true;
    record->*kTagFields[row].member = fields.*kTagFields[row].member;
  }
  return edited;
}

// Writes the editor's song when the user edited it.
void SaveEditedSong() {
  TagRecord record;
  if (!EditedRecord(&record)) return;
  WriteTags(editingPath, record);
  if (State().written) State().written(editingIndex);
}

void LoadSong(const std::string& path, int index) {
  editingIndex = index;
  editingPath = path;
  TagRecord record;
  ReadTags(path, &record);
  SetTagFields(record);
  if (State().view) State().view->SetSongName(AnsiToUtf16(path.substr(path.rfind('/') + 1)));
}

}  // namespace

std::u16string TagFieldShown(const std::string& ansi) {
  std::u16string text = AnsiToUtf16(ansi);
  if (text.size() > kFieldChars) text.resize(kFieldChars);
  return text;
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
  SaveEditedSong();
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
  SaveEditedSong();
  CloseTagEditor();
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
