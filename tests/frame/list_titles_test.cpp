// The list's rows named by the songs' tags ("artist - title", the title
// alone, else the file name), the 标题 / 文件名 choice, the reader that
// reads them behind the window, and a tag edit showing at once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "frame_fixture.h"
#include "playlist/song_info_reader.h"
#include "shell/frame/menu_ids.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo::test {
namespace {

// Checks the text and the drawing of the list's rows against a table of tagged files. The fixture
// copies one real song per table entry into a temporary folder, writes that entry's tags into the
// copy and adds it to the playlist, then adds one file that is no song. Rows asks the frame for
// every title and Expected builds the matching column of the table; the two are compared by
// position, so table and playlist must keep the same order. The tests get to the titles through
// plain frames, the menu choice, a background reader and a tag edit.
struct TaggedSong {
  const char* file;
  const char* title;
  const char* artist;
  const char* byTags;  // the row's text with 标题 chosen
  const char* byName;  // ... and with 文件名
};

// The entries cover both tags, a title alone, no tags and an artist alone, which is not enough and
// falls back to the file name. The tag edit test uses entry 1 by its index, so new entries belong
// after it.
const TaggedSong kSongs[] = {
    {.file = "moon.m4a",
     .title = "月亮代表我的心",
     .artist = "邓丽君",
     .byTags = "邓丽君 - 月亮代表我的心",
     .byName = "moon"},
    {.file = "track01.m4a",
     .title = "Moon River",
     .artist = "Audrey Hepburn",
     .byTags = "Audrey Hepburn - Moon River",
     .byName = "track01"},
    {.file = "01 - Unknown.m4a",
     .title = "晴天",
     .artist = "",
     .byTags = "晴天",
     .byName = "01 - Unknown"},
    {.file = "untagged.m4a", .title = "", .artist = "", .byTags = "untagged", .byName = "untagged"},
    {.file = "artist only.m4a",
     .title = "",
     .artist = "周杰伦",
     .byTags = "artist only",
     .byName = "artist only"},
};

class ListTitlesTest : public FrameTest {
 public:
  void SetUp() override {
    FrameTest::SetUp();
    // Skipping inside SetUp also keeps the test body from running.
    if (!std::filesystem::exists(TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
    for (const TaggedSong& song : kSongs) {
      const std::string path = dir_ / song.file;
      // Each song gets its own copy because WriteTags changes the file, and the shared test data
      // must stay as it is.
      std::filesystem::copy_file(TestData("he2-stereo.m4a"), path);
      TagRecord tags;
      tags.title = song.title;
      tags.artist = song.artist;
      ASSERT_EQ(WriteTags(path, tags), 0) << song.file;
      playlist_.AddEntry(path, song.file, "");
    }
    // Not a song: named by its file.
    WriteFile(dir_ / "broken.m4a", std::string(3000, 'x'));
    playlist_.AddEntry(dir_ / "broken.m4a", "broken.m4a", "");
    // The entries went straight into the playlist, so the frame has to be told that its list needs
    // drawing again.
    frame_->state().flags.listDirty = true;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < playlist_.Count(); ++i) rows.push_back(frame_->RowTitle(i));
    return rows;
  }
  // The column is a pointer to a member, so one function serves both byTags and byName.
  static std::vector<std::string> Expected(const char* TaggedSong::*column) {
    std::vector<std::string> rows;
    for (const TaggedSong& song : kSongs) rows.push_back(song.*column);
    // The file that is no song comes last in the playlist and has the same name in both modes.
    rows.push_back("broken");
    return rows;
  }
  // The pixels of the list's first row.
  std::vector<uint32_t> FirstRowPixels() {
    std::vector<uint32_t> pixels;
    // Eleven pixel lines, from 5 above RowY(0) to 5 below it.
    for (int y = RowY(0) - 5; y < RowY(0) + 6; ++y)
      for (int x = 10; x < 280; ++x) pixels.push_back(skin.compositionSurface->PixelAt(x, y));
    return pixels;
  }

  TempDir dir_;
};

TEST_F(ListTitlesTest, RowsShowTheTagsOrTheFileNameAsChosen) {
  Frames(200);
  EXPECT_EQ(Rows(), Expected(&TaggedSong::byTags));
  const auto byTags = FirstRowPixels();

  // Clears the earlier calls, so the Check calls found below come from the menu command.
  services_.Take();
  frame_->ExecuteMenuCommand(menu::kListTitlesFileName);
  Frame();
  EXPECT_EQ(Rows(), Expected(&TaggedSong::byName));
  EXPECT_NE(FirstRowPixels(), byTags) << "the row is drawn anew";
  EXPECT_EQ(settings.listTitles, ListTitleMode::kFileName);
  std::string stored;
  // The choice must reach the ini as well as the settings in memory.
  EXPECT_TRUE(settings.theIni.GetString(kMainSection, "ListTitles", &stored));
  EXPECT_EQ(stored, "filename");
  const auto calls = services_.Take();
  // Searched for instead of compared whole, so other calls and their order do not matter.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Check 40051 1"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Check 40050 0"), calls.end());

  frame_->ExecuteMenuCommand(menu::kListTitlesTags);
  Frame();
  EXPECT_EQ(Rows(), Expected(&TaggedSong::byTags));
  EXPECT_EQ(FirstRowPixels(), byTags);
}

TEST_F(ListTitlesTest, TheReaderNamesTheRowsBehindTheWindow) {
  std::mutex mutex;
  std::condition_variable ready;
  int read = 0;
  // Declared after the mutex, the condition and the counter its callback uses, so it is destroyed
  // before them.
  SongInfoReader reader([&] {
    std::lock_guard lock(mutex);
    ++read;
    ready.notify_all();
  });
  frame_->SetSongInfoReader(&reader);
  Frame();  // the first picture asks for the rows in view and the next page
  {
    std::unique_lock lock(mutex);
    // The count is tested under the lock, so reads finished before the wait began are not missed.
    // All six entries must be reported, and the time limit turns a stuck reader into a failure
    // instead of a hang.
    ASSERT_TRUE(
        ready.wait_for(lock, std::chrono::seconds(20), [&] { return read == playlist_.Count(); }));
  }
  Frame();  // takes what was read
  EXPECT_EQ(Rows(), Expected(&TaggedSong::byTags));
  // The reader is a local and the frame outlives it, so the frame must let go of the pointer
  // first.
  frame_->SetSongInfoReader(nullptr);
}

TEST_F(ListTitlesTest, ATagEditShowsInTheRowAtOnce) {
  Frames(200);
  ASSERT_EQ(frame_->RowTitle(1), "Audrey Hepburn - Moon River");
  TagRecord tags;
  // Reading the record first keeps the artist, which the expected row still shows after only the
  // title has changed.
  ASSERT_EQ(ReadTags(dir_ / kSongs[1].file, &tags), 0);
  tags.title = "Two Drifters";
  ASSERT_EQ(WriteTags(dir_ / kSongs[1].file, tags), 0);
  // Takes the row counted from 0, like RowTitle; a single frame afterwards must be enough.
  frame_->SongFileChanged(1);
  Frame();
  EXPECT_EQ(frame_->RowTitle(1), "Audrey Hepburn - Two Drifters");
}

}  // namespace
}  // namespace lumo::test
