#pragma once
// The tag editor: one window at a time in which the user edits the seven
// tags of one playlist song. The window itself is a TagEditorView made by
// the factory given at start-up; this file holds what the editor does.
//
// Only what the user changed is written: a song whose fields were not
// edited is never rewritten (neither by "更新" nor when the selection moves
// to another song), and the "Pop" shown for a song without a genre is
// stored only when the user edited the genre field. Fields the user did not
// touch keep the file's own items byte for byte.
//
// Nothing is cut silently: the fields show the stored texts whole, an
// edited field is stored as typed, and one longer than its limit (40
// characters, 4 for the year) or holding a character the code page lacks
// is refused with a message before anything is written. A save that fails
// says so and why; the window then stays open with the user's edits.
//
// The shell owns one TagEditor (the editing session); tests make their own.
// User-interface thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/tag_editor_view.h"
#include "tags/tag_record.h"

namespace lumo {

// Called with a playlist index after the editor wrote that song's file, so
// that its information is read again.
using TagsWrittenHook = std::function<void(int index)>;

class TagEditor {
 public:
  TagEditor() = default;
  // Closes an open window.
  ~TagEditor() { Close(); }
  TagEditor(const TagEditor&) = delete;
  TagEditor& operator=(const TagEditor&) = delete;

  // Start-up: how editor windows are made and who hears of written songs.
  void RegisterClasses(TagEditorViewFactory factory, TagsWrittenHook written);

  // Opens the editor for the song unless one is open already.
  void Open(const std::string& path, int index);
  // Saves the open editor's song when its fields were edited and loads
  // another song into the same window; nothing when `path` is empty or no
  // editor is open.
  void Switch(const std::string& path, int index);
  // Shows a record in the fields (genre "Pop" when it has none); the texts
  // shown become the ones that count as unchanged.
  void SetFields(const TagRecord& record);
  // Takes every field's text into the record.
  void GetFields(TagRecord* record);
  // "更新": writes the edited fields and closes. "取消" and Escape: closes.
  void PressUpdate();
  void Close();

  // The playlist position of the song being edited, -1 while the editor
  // is closed, and that song's path (empty while closed).
  int editingIndex() const { return editingIndex_; }
  const std::string& editingPath() const { return editingPath_; }

 private:
  bool FieldChanged(int row) const;
  bool EditedRecord(TagRecord* record, TagFieldMask* edited);
  bool SaveEditedSong();
  void LoadSong(const std::string& path, int index);

  int editingIndex_ = -1;
  std::string editingPath_;
  TagEditorViewFactory factory_;
  TagsWrittenHook written_;
  std::unique_ptr<TagEditorView> view_;
  // The texts the fields showed after the song was loaded.
  std::array<std::u16string, kTagEditorRows> shown_;
  // The genre field showed "Pop" for a song without a genre.
  bool defaultGenreShown_ = false;
};

// The pure rules, for tests and for the functions above.
// A field's text as shown: the whole ANSI text as UTF-16.
std::u16string TagFieldShown(const std::string& ansi);
// What is wrong with an edited field's text before it can be stored
// (too long, or a character the code page lacks), in the words shown to
// the user; empty when it can be stored, with *ansi its stored form.
std::u16string TagFieldProblem(int row, const std::u16string& text, std::string* ansi);
// A field's text as stored: the first 40 UTF-16 characters in the ANSI code
// page, cut at a character boundary to `capacity` - 1 bytes.
std::string TagFieldStored(const std::u16string& shown, size_t capacity);
// The genre shown for a song without one.
inline constexpr char16_t kDefaultGenre[] = u"Pop";

}  // namespace lumo
