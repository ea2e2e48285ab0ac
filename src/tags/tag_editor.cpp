#include "tags/tag_editor.h"

#include <array>
#include <memory>

#include "platform/code_page.h"

namespace lumo {

namespace {
constexpr size_t kFieldChars = 40;
}  // namespace

// A field counts as changed when the user edited it and it no longer shows
// what it showed, or when the user edited the "Pop" shown for a song
// without a genre and left it so (confirming it).
bool TagEditor::FieldChanged(int row) const {
  if (!view_->FieldEdited(row)) return false;
  if (view_->FieldText(row) != shown_[row]) return true;
  return row == kTagEditorGenreRow && defaultGenreShown_;
}

// The editor's song's texts from the rows the user edited, and which rows
// those are; false (and the user told why) when one cannot be stored.
bool TagEditor::EditedRecord(TagRecord* record, TagFieldMask* edited) {
  *edited = 0;
  for (int row = 0; row < kTagEditorRows; ++row) {
    if (!FieldChanged(row)) continue;
    std::string ansi;
    std::u16string problem = TagFieldProblem(row, view_->FieldText(row), &ansi);
    if (!problem.empty()) {
      view_->ShowMessage(problem);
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
bool TagEditor::SaveEditedSong() {
  TagRecord record;
  TagFieldMask edited = 0;
  if (!EditedRecord(&record, &edited)) return false;
  if (edited == 0) return true;
  std::string why;
  if (WriteTagFields(editingPath_, record, edited, &why) != 0) {
    view_->ShowMessage(u"标记没有保存：" + AnsiToUtf16(why));
    return false;
  }
  if (written_) written_(editingIndex_);
  return true;
}

void TagEditor::LoadSong(const std::string& path, int index) {
  editingIndex_ = index;
  editingPath_ = path;
  TagRecord record;
  ReadWholeTags(path, &record);
  SetFields(record);
  if (view_) view_->SetSongName(AnsiToUtf16(path.substr(path.rfind('/') + 1)));
}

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

void TagEditor::RegisterClasses(TagEditorViewFactory factory, TagsWrittenHook written) {
  factory_ = std::move(factory);
  written_ = std::move(written);
}

void TagEditor::Open(const std::string& path, int index) {
  if (editingIndex_ >= 0 || !factory_) return;
  view_ = factory_({[this] { PressUpdate(); }, [this] { Close(); }});
  if (!view_) return;
  LoadSong(path, index);
}

void TagEditor::Switch(const std::string& path, int index) {
  if (path.empty() || editingIndex_ < 0 || !view_) return;
  if (!SaveEditedSong()) return;  // the edits stay on screen, on their song
  LoadSong(path, index);
}

void TagEditor::SetFields(const TagRecord& record) {
  if (!view_) return;
  for (int row = 0; row < kTagEditorRows; ++row) {
    std::u16string text = TagFieldShown(record.*kTagFields[row].member);
    if (row == kTagEditorGenreRow) {
      defaultGenreShown_ = text.empty();
      if (text.empty()) text = kDefaultGenre;
    }
    view_->SetFieldText(row, text);
    shown_[row] = text;
  }
}

void TagEditor::GetFields(TagRecord* record) {
  if (!view_) return;
  for (int row = 0; row < kTagEditorRows; ++row) {
    const TagField& field = kTagFields[row];
    record->*field.member = TagFieldStored(view_->FieldText(row), field.capacity);
  }
}

void TagEditor::PressUpdate() {
  if (editingIndex_ < 0 || !view_) return;
  if (SaveEditedSong()) Close();
}

void TagEditor::Close() {
  // Keep the view alive until the state is reset: its destruction may call
  // back (a window that reports its own closing).
  std::unique_ptr<TagEditorView> view = std::move(view_);
  editingIndex_ = -1;
  editingPath_.clear();
  view.reset();
}

}  // namespace lumo
