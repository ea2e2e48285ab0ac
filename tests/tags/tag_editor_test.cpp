// The tag editor's logic over a plain view: what is shown, what is written
// and when.
#include "tags/tag_editor.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/code_page.h"
#include "support/mutagen_tags.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::MutagenTags;
using test::TempDir;

class FakeView : public TagEditorView {
 public:
  explicit FakeView(bool* alive) : alive_(alive) { *alive_ = true; }
  ~FakeView() override { *alive_ = false; }
  void SetFieldText(int row, const std::u16string& text) override {
    texts[row] = text;
    edited[row] = false;
  }
  std::u16string FieldText(int row) const override { return texts[row]; }
  bool FieldEdited(int row) const override { return edited[row]; }
  std::array<std::u16string, kTagEditorRows> texts;
  std::array<bool, kTagEditorRows> edited{};

 private:
  bool* alive_;
};

class TagEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTagEditorClasses(
        [this](TagEditorEvents events) {
          ++windowsMade_;
          events_ = events;
          auto view = std::make_unique<FakeView>(&viewAlive_);
          view_ = view.get();
          return view;
        },
        [this](int index) { written_.push_back(index); });
  }
  void TearDown() override {
    CloseTagEditor();
    RegisterTagEditorClasses(nullptr, nullptr);
  }
  std::string Copy(const std::string& media, const std::string& name) {
    std::string path = dir_ / name;
    test::WriteFile(path, test::ReadFile(test::TestData(media)));
    return path;
  }
  void Type(int row, const std::u16string& text) {
    view_->texts[row] = text;
    view_->edited[row] = true;
  }

  TempDir dir_;
  FakeView* view_ = nullptr;
  bool viewAlive_ = false;
  int windowsMade_ = 0;
  TagEditorEvents events_;
  std::vector<int> written_;
};

TEST_F(TagEditorTest, OpenShowsTheSongAndASecondOpenIsIgnored) {
  std::string tagged = Copy("tagged-ap.m4a", "a.m4a");
  std::string plain = Copy("lc-stereo.m4a", "b.m4a");
  OpenTagEditor(tagged, 2);
  ASSERT_TRUE(viewAlive_);
  EXPECT_EQ(editingIndex, 2);
  EXPECT_EQ(editingPath, tagged);
  std::array<std::u16string, kTagEditorRows> expected = {
      u"AP Title", u"AP Artist", u"AP Composer", u"AP Comment", u"2021", u"AP Album", u"Rock"};
  EXPECT_EQ(view_->texts, expected);
  OpenTagEditor(plain, 5);
  EXPECT_EQ(windowsMade_, 1);
  EXPECT_EQ(editingIndex, 2);
  EXPECT_EQ(view_->texts[0], u"AP Title");
}

TEST_F(TagEditorTest, UnchangedSongsAreNeverWritten) {
  // Neither "更新" nor a switch writes a song whose fields were not edited,
  // and the "Pop" shown for a song without a genre is not stored.
  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  std::string tagged = Copy("tagged-ap.m4a", "tagged.m4a");
  std::string plainBytes = test::ReadFile(plain), taggedBytes = test::ReadFile(tagged);
  OpenTagEditor(plain, 0);
  EXPECT_EQ(view_->texts[kTagEditorGenreRow], u"Pop");
  SwitchTagEditor(tagged, 1);
  EXPECT_EQ(view_->texts[0], u"AP Title");
  SwitchTagEditor(plain, 0);
  PressTagEditorUpdate();
  EXPECT_FALSE(viewAlive_);
  EXPECT_EQ(editingIndex, -1);
  EXPECT_EQ(test::ReadFile(plain), plainBytes);
  EXPECT_EQ(test::ReadFile(tagged), taggedBytes);
  EXPECT_TRUE(written_.empty());
}

TEST_F(TagEditorTest, UpdateWritesTheEditedFieldsOnly) {
  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  OpenTagEditor(plain, 3);
  Type(0, u"新的标题");
  Type(kTagEditorYearRow, u"19991");
  PressTagEditorUpdate();
  auto tags = MutagenTags(plain);
  EXPECT_EQ(tags["\xc2\xa9nam"], "新的标题");
  EXPECT_EQ(tags["\xc2\xa9"
                 "day"],
            "1999");
  EXPECT_EQ(tags.count("\xc2\xa9gen"), 0u) << "the shown Pop was not edited";
  EXPECT_EQ(written_, std::vector<int>{3});
  EXPECT_FALSE(viewAlive_);
}

TEST_F(TagEditorTest, AFieldEditedBackIsUnchangedButAConfirmedPopIsStored) {
  std::string tagged = Copy("tagged-ap.m4a", "tagged.m4a");
  std::string bytes = test::ReadFile(tagged);
  OpenTagEditor(tagged, 0);
  Type(0, u"AP Titl");
  Type(0, u"AP Title");
  PressTagEditorUpdate();
  EXPECT_EQ(test::ReadFile(tagged), bytes);

  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  OpenTagEditor(plain, 0);
  Type(kTagEditorGenreRow, u"Po");
  Type(kTagEditorGenreRow, u"Pop");
  PressTagEditorUpdate();
  EXPECT_EQ(MutagenTags(plain)["\xc2\xa9gen"], "Pop");
  EXPECT_EQ(written_, std::vector<int>{0});
}

TEST_F(TagEditorTest, SwitchingWritesAnEditedSongAndLoadsTheOther) {
  std::string first = Copy("tagged-ap.m4a", "first.m4a");
  std::string second = Copy("tagged-ff.m4a", "second.m4a");
  std::string secondBytes = test::ReadFile(second);
  OpenTagEditor(first, 2);
  Type(1, u"Someone Else");
  SwitchTagEditor(second, 4);
  EXPECT_EQ(editingIndex, 4);
  EXPECT_EQ(editingPath, second);
  EXPECT_EQ(view_->texts[0], u"中文标题");
  EXPECT_EQ(written_, std::vector<int>{2});
  auto tags = MutagenTags(first);
  EXPECT_EQ(tags["\xc2\xa9"
                 "ART"],
            "Someone Else");
  EXPECT_EQ(tags["\xc2\xa9nam"], "AP Title");
  EXPECT_EQ(tags["\xc2\xa9gen"], "Rock");
  // The second song is only shown, and closing with cancel writes nothing.
  Type(0, u"never stored");
  events_.cancel();
  EXPECT_FALSE(viewAlive_);
  EXPECT_EQ(editingIndex, -1);
  EXPECT_EQ(test::ReadFile(second), secondBytes);
  SwitchTagEditor(first, 2);  // no editor: nothing
  EXPECT_EQ(windowsMade_, 1);
}

TEST_F(TagEditorTest, SwitchWithoutAPathDoesNothing) {
  std::string first = Copy("tagged-ap.m4a", "first.m4a");
  std::string bytes = test::ReadFile(first);
  OpenTagEditor(first, 1);
  Type(0, u"edited");
  SwitchTagEditor("", 7);
  EXPECT_EQ(editingIndex, 1);
  EXPECT_EQ(view_->texts[0], u"edited");
  EXPECT_EQ(test::ReadFile(first), bytes);
}

TEST_F(TagEditorTest, FieldTextsAreCutAsTheRecordHoldsThem) {
  SetAnsiCodePage(kCodePageUtf8);
  std::u16string cjk40(40, u'中');
  struct Case {
    std::u16string shown;
    size_t capacity;
    std::string stored;
  } cases[] = {
      {std::u16string(45, u'a'), kTagTextCapacity, std::string(40, 'a')},
      {u"12345", kTagYearCapacity, "1234"},
      {u"", kTagTextCapacity, ""},
      // 40 characters of three UTF-8 bytes each: 13 whole ones fit in 40 bytes.
      {cjk40 + u"more", kTagTextCapacity, AnsiToUtf8(Utf16ToAnsi(cjk40.substr(0, 13)))},
  };
  for (const Case& c : cases) EXPECT_EQ(TagFieldStored(c.shown, c.capacity), c.stored);
  EXPECT_EQ(TagFieldShown(std::string(50, 'b')), std::u16string(40, u'b'));
  SetAnsiCodePage(0);
}

}  // namespace
}  // namespace lumo
