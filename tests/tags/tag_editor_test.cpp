// The tag editor's logic over a plain view: what is shown, what is written
// and when.
#include "tags/tag_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/code_page.h"
#include "support/box_builder.h"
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
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  std::array<std::u16string, kTagEditorRows> texts;
  std::vector<std::u16string> messages;
  std::array<bool, kTagEditorRows> edited{};

 private:
  bool* alive_;
};

class TagEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.RegisterClasses(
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
    editor_.Close();
    editor_.RegisterClasses(nullptr, nullptr);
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
  TagEditor editor_;
  FakeView* view_ = nullptr;
  bool viewAlive_ = false;
  int windowsMade_ = 0;
  TagEditorEvents events_;
  std::vector<int> written_;
};

TEST_F(TagEditorTest, OpenShowsTheSongAndASecondOpenIsIgnored) {
  std::string tagged = Copy("tagged-ap.m4a", "a.m4a");
  std::string plain = Copy("lc-stereo.m4a", "b.m4a");
  editor_.Open(tagged, 2);
  ASSERT_TRUE(viewAlive_);
  EXPECT_EQ(editor_.editingIndex(), 2);
  EXPECT_EQ(editor_.editingPath(), tagged);
  std::array<std::u16string, kTagEditorRows> expected = {
      u"AP Title", u"AP Artist",           u"AP Composer", u"AP Comment",
      u"2021-03-25T00:00:00Z" /* shown whole */, u"AP Album", u"Rock"};
  EXPECT_EQ(view_->texts, expected);
  editor_.Open(plain, 5);
  EXPECT_EQ(windowsMade_, 1);
  EXPECT_EQ(editor_.editingIndex(), 2);
  EXPECT_EQ(view_->texts[0], u"AP Title");
}

TEST_F(TagEditorTest, UnchangedSongsAreNeverWritten) {
  // Neither "更新" nor a switch writes a song whose fields were not edited,
  // and the "Pop" shown for a song without a genre is not stored.
  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  std::string tagged = Copy("tagged-ap.m4a", "tagged.m4a");
  std::string plainBytes = test::ReadFile(plain), taggedBytes = test::ReadFile(tagged);
  editor_.Open(plain, 0);
  EXPECT_EQ(view_->texts[kTagEditorGenreRow], u"Pop");
  editor_.Switch(tagged, 1);
  EXPECT_EQ(view_->texts[0], u"AP Title");
  editor_.Switch(plain, 0);
  editor_.PressUpdate();
  EXPECT_FALSE(viewAlive_);
  EXPECT_EQ(editor_.editingIndex(), -1);
  EXPECT_EQ(test::ReadFile(plain), plainBytes);
  EXPECT_EQ(test::ReadFile(tagged), taggedBytes);
  EXPECT_TRUE(written_.empty());
}

TEST_F(TagEditorTest, UpdateWritesTheEditedFieldsOnly) {
  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  editor_.Open(plain, 3);
  Type(0, u"新的标题");
  Type(kTagEditorYearRow, u"1999");
  editor_.PressUpdate();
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
  editor_.Open(tagged, 0);
  Type(0, u"AP Titl");
  Type(0, u"AP Title");
  editor_.PressUpdate();
  EXPECT_EQ(test::ReadFile(tagged), bytes);

  std::string plain = Copy("lc-stereo.m4a", "plain.m4a");
  editor_.Open(plain, 0);
  Type(kTagEditorGenreRow, u"Po");
  Type(kTagEditorGenreRow, u"Pop");
  editor_.PressUpdate();
  EXPECT_EQ(MutagenTags(plain)["\xc2\xa9gen"], "Pop");
  EXPECT_EQ(written_, std::vector<int>{0});
}

TEST_F(TagEditorTest, SwitchingWritesAnEditedSongAndLoadsTheOther) {
  std::string first = Copy("tagged-ap.m4a", "first.m4a");
  std::string second = Copy("tagged-ff.m4a", "second.m4a");
  std::string secondBytes = test::ReadFile(second);
  editor_.Open(first, 2);
  Type(1, u"Someone Else");
  editor_.Switch(second, 4);
  EXPECT_EQ(editor_.editingIndex(), 4);
  EXPECT_EQ(editor_.editingPath(), second);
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
  EXPECT_EQ(editor_.editingIndex(), -1);
  EXPECT_EQ(test::ReadFile(second), secondBytes);
  editor_.Switch(first, 2);  // no editor: nothing
  EXPECT_EQ(windowsMade_, 1);
}

TEST_F(TagEditorTest, SwitchWithoutAPathDoesNothing) {
  std::string first = Copy("tagged-ap.m4a", "first.m4a");
  std::string bytes = test::ReadFile(first);
  editor_.Open(first, 1);
  Type(0, u"edited");
  editor_.Switch("", 7);
  EXPECT_EQ(editor_.editingIndex(), 1);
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
  SetAnsiCodePage(0);
}

// Editing one field writes that field alone: the others keep their stored
// items whole, however long, in a UTF-8 and in a GBK code page.
TEST_F(TagEditorTest, EditingOneFieldKeepsTheOthersWhole) {
  struct Case {
    int codePage;
    bool viaSwitch;  // saved by selecting another song instead of "更新"
  } cases[] = {{kCodePageUtf8, false}, {kCodePageGbk, false}, {kCodePageUtf8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetAnsiCodePage(c.codePage);
    std::string path = Copy("lc-stereo.m4a", "long.m4a");
    auto made = test::Run({"/usr/bin/python3", "-c",
                           "import sys, mutagen.mp4 as m\n"
                           "f = m.MP4(sys.argv[1])\n"
                           "f['\\xa9ART'] = ['\\u6b4c' * 18]\n"
                           "f['\\xa9alb'] = ['B' * 56]\n"
                           "f['\\xa9day'] = ['2021-03-25T00:00:00Z']\n"
                           "f.save()\n",
                           path});
    ASSERT_EQ(made.status, 0) << made.err;
    auto before = MutagenTags(path);
    editor_.Open(path, 0);
    // What is shown is what is stored.
    EXPECT_EQ(view_->texts[1], std::u16string(18, u'歌'));
    EXPECT_EQ(view_->texts[5], std::u16string(56, u'B'));
    EXPECT_EQ(view_->texts[kTagEditorYearRow], u"2021-03-25T00:00:00Z");
    Type(0, u"新标题");
    if (c.viaSwitch) {
      editor_.Switch(Copy("lc-stereo.m4a", "other.m4a"), 1);
      editor_.Close();
    } else {
      editor_.PressUpdate();
    }
    EXPECT_FALSE(viewAlive_);
    auto after = MutagenTags(path);
    EXPECT_EQ(after["\xc2\xa9nam"], "新标题");
    after.erase("\xc2\xa9nam");
    EXPECT_EQ(after, before);
  }
  SetAnsiCodePage(0);
}

// In every locale the fields show the tags' own characters (simplified,
// traditional, Japanese, emoji; none a "?"), and appending to one stores
// exactly that field: mutagen reads it as typed and the others unchanged.
TEST_F(TagEditorTest, EveryLocaleEditsUnicodeTagsWithoutALoss) {
  for (int locale : {kCodePageUtf8, kCodePageGbk, kCodePageBig5}) {
    SCOPED_TRACE(locale);
    SetLocaleCodePage(locale);
    std::string path = Copy("lc-stereo.m4a", "unicode.m4a");
    auto made = test::Run({"/usr/bin/python3", "-c",
                           "import sys, mutagen.mp4 as m\n"
                           "f = m.MP4(sys.argv[1])\n"
                           "f['\\xa9nam'] = ['晴天 頭髮']\n"
                           "f['\\xa9ART'] = ['周杰伦']\n"
                           "f['\\xa9alb'] = ['叶惠美 🎵']\n"
                           "f['\\xa9wrt'] = ['宇多田ヒカル']\n"
                           "f.save()\n",
                           path});
    ASSERT_EQ(made.status, 0) << made.err;
    auto before = MutagenTags(path);
    editor_.Open(path, 0);
    EXPECT_EQ(view_->texts[0], u"晴天 頭髮");
    EXPECT_EQ(view_->texts[1], u"周杰伦");
    EXPECT_EQ(view_->texts[5], u"叶惠美 🎵");
    Type(1, u"周杰伦X");
    editor_.PressUpdate();
    EXPECT_FALSE(viewAlive_);
    auto after = MutagenTags(path);
    EXPECT_EQ(after["\xc2\xa9" "ART"], "周杰伦X");
    after.erase("\xc2\xa9" "ART");
    before.erase("\xc2\xa9" "ART");
    EXPECT_EQ(after, before);
  }
  SetLocaleCodePage(0);
}

// A field holds what was typed: 40 Chinese characters are stored whole
// (120 bytes of UTF-8), and one character more, or a fifth year digit, is
// refused with a message before anything is written; the edits stay.
TEST_F(TagEditorTest, AFieldIsStoredAsTypedOrRefusedAsTooLong) {
  SetAnsiCodePage(kCodePageUtf8);
  std::string path = Copy("lc-stereo.m4a", "song.m4a");
  std::string bytes = test::ReadFile(path);
  struct Case {
    int row;
    std::u16string typed;
  } refused[] = {{0, std::u16string(41, u'中')}, {kTagEditorYearRow, u"19991"}};
  for (const Case& c : refused) {
    editor_.Open(path, 0);
    Type(c.row, c.typed);
    editor_.PressUpdate();
    EXPECT_TRUE(viewAlive_);
    ASSERT_EQ(view_->messages.size(), 1u);
    EXPECT_NE(view_->messages[0].find(u"太长"), std::u16string::npos);
    EXPECT_EQ(view_->texts[c.row], c.typed);
    EXPECT_EQ(test::ReadFile(path), bytes);
    editor_.Close();
  }
  editor_.Open(path, 0);
  Type(0, std::u16string(40, u'中'));
  Type(1, u"𝄞 clef");  // a surrogate pair is one character
  editor_.PressUpdate();
  EXPECT_FALSE(viewAlive_);
  auto tags = MutagenTags(path);
  EXPECT_EQ(tags["\xc2\xa9nam"], Utf16ToUtf8(std::u16string(40, u'中')));
  EXPECT_EQ(tags["\xc2\xa9" "ART"], "𝄞 clef");
  SetAnsiCodePage(0);
}

// A save that fails (the song's folder takes no new file) says so and why,
// and the editor stays open on the same song with the user's edits, after
// "更新" and after a change of the selected song alike.
TEST_F(TagEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
  std::string folder = dir_ / "locked";
  std::filesystem::create_directory(folder);
  std::string path = folder + "/song.m4a";
  test::WriteFile(path, test::ReadFile(test::TestData("tagged-ap.m4a")));
  std::string other = Copy("lc-stereo.m4a", "other.m4a");
  std::string bytes = test::ReadFile(path);
  test::LockedFolder lock(folder);
  if (!lock.locked()) GTEST_SKIP() << "cannot lock a folder here";
  for (bool viaSwitch : {false, true}) {
    editor_.Open(path, 3);
    Type(0, u"Never saved");
    if (viaSwitch) {
      editor_.Switch(other, 4);
    } else {
      editor_.PressUpdate();
    }
    EXPECT_TRUE(viewAlive_);
    EXPECT_EQ(editor_.editingIndex(), 3);
    EXPECT_EQ(editor_.editingPath(), path);
    EXPECT_EQ(view_->texts[0], u"Never saved");
    ASSERT_EQ(view_->messages.size(), 1u);
    EXPECT_EQ(view_->messages[0].rfind(u"标记没有保存：", 0), 0u);
    EXPECT_GT(view_->messages[0].size(), 8u);  // and why
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(test::ReadFile(path), bytes);
    editor_.Close();
  }
}

// A song whose index is malformed (an empty "meta" box, the smallest such
// file) is refused with the reason, and the editor stays up.
TEST_F(TagEditorTest, AMalformedSongIsRefusedWithTheReason) {
  const std::string bytes =
      test::Be32(15) + "moov" + test::Be32(0) + "udta" + test::Be32(0) + "meta";
  std::string path = dir_ / "malformed.m4a";
  test::WriteFile(path, bytes);
  editor_.Open(path, 2);
  Type(0, u"Never saved");
  editor_.PressUpdate();
  EXPECT_TRUE(viewAlive_);
  ASSERT_EQ(view_->messages.size(), 1u);
  EXPECT_EQ(view_->messages[0].rfind(u"标记没有保存：", 0), 0u);
  EXPECT_GT(view_->messages[0].size(), 8u);
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(test::ReadFile(path), bytes);
}

}  // namespace
}  // namespace lumo
