// Tag writes keep everything but the seven items: other items (free-form
// ones, cover art, unknown atoms) and the audio data, checked with
// mutagen and ffprobe; and a write never disturbs a song that is open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "engine/song_file.h"
#include "platform/code_page.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

using test::TempDir;
using test::TestData;

// Every item as mutagen sees it: item name (as Python writes it) -> a
// digest of its values (texts, numbers, cover images and free-form bytes
// alike), then the first value when it is a text. False when mutagen does
// not read the file as MP4.
using Items = std::map<std::string, std::string>;
bool MutagenItems(const std::string& path, Items* items) {
  auto r =
      test::Run({"/usr/bin/python3", "-c",
                 "import sys, hashlib, mutagen.mp4 as m\n"
                 "for k, v in sorted((m.MP4(sys.argv[1]).tags or {}).items()):\n"
                 "  v = v if isinstance(v, list) else [v]\n"
                 "  d = hashlib.sha1(repr([(bytes(x), getattr(x, 'imageformat', None),\n"
                 "      getattr(x, 'dataformat', None)) if isinstance(x, bytes) else x\n"
                 "      for x in v]).encode()).hexdigest()\n"
                 "  t = v[0].replace('\\n', ' ') if isinstance(v[0], str) else ''\n"
                 "  sys.stdout.buffer.write((repr(k) + '\\t' + d + ' ' + t + '\\n').encode())\n",
                 path});
  items->clear();
  if (r.status != 0) return false;
  size_t pos = 0;
  while (pos < r.out.size()) {
    size_t tab = r.out.find('\t', pos), end = r.out.find('\n', pos);
    (*items)[r.out.substr(pos, tab - pos)] = r.out.substr(tab + 1, end - tab - 1);
    pos = end + 1;
  }
  return true;
}

// The text of an item read by MutagenItems.
std::string Text(Items& items, const char* key) {
  auto found = items.find(key);
  return found == items.end() || found->second.size() < 41 ? "<none>" : found->second.substr(41);
}

// The container-level tags as ffprobe reads them ("TAG:title=...\n..."),
// or "<unreadable>".
std::string FfprobeTags(const std::string& path) {
  auto r = test::Run({"ffprobe", "-v", "error", "-show_entries",
                      "format_tags=title,artist,composer,comment,date,album,genre", "-of",
                      "default=nw=1", path});
  return r.status == 0 ? r.out : "<unreadable>";
}

// Every packet of every stream: size and content digest.
std::string PacketDigests(const std::string& path) {
  auto r = test::Run({"ffprobe", "-v", "error", "-show_data_hash", "MD5", "-show_entries",
                      "packet=stream_index,size,data_hash", "-of", "csv=p=0", path});
  return r.out;
}

const TagRecord kNewTags = {"New title", "New artist", "New composer", "New comment",
                            "2024",      "New album",  "New genre"};

// mutagen's names of the seven items (and of the numeric genre).
const char* const kSevenItems[] = {"'©nam'", "'©ART'", "'©wrt'", "'©cmt'",
                                   "'©day'", "'©alb'", "'©gen'", "'gnre'"};

class TagWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageUtf8); }
  void TearDown() override { SetAnsiCodePage(0); }
};

TEST_F(TagWriteTest, PeerFilesKeepEveryOtherItemAndTheAudio) {
  std::vector<std::string> files = test::PeerDataFiles();
  if (files.empty()) GTEST_SKIP() << "no peer data";
  const char* const kNewFfprobeTags[] = {
      "TAG:title=New title\n",     "TAG:artist=New artist\n", "TAG:composer=New composer\n",
      "TAG:comment=New comment\n", "TAG:date=2024\n",         "TAG:album=New album\n",
      "TAG:genre=New genre\n"};
  TempDir dir;
  int written = 0, tagged = 0, mutagenBlind = 0;
  for (const std::string& source : files) {
    std::string path = dir / "song.m4a";
    std::filesystem::remove(path);
    std::filesystem::copy_file(source, path);
    TagRecord old;
    Items items;
    if (ReadTags(path, &old) != 0 || !MutagenItems(path, &items)) continue;  // not an MP4 file
    std::string packets = PacketDigests(path);
    bool ffprobeReads = FfprobeTags(path) != "<unreadable>";
    std::string why;
    int status = WriteTagFields(path, kNewTags, kAllTagFields, &why);
    if (status != 0 && why.find("cut short") != std::string::npos) {
      // A file cut short is refused and left exactly as it was.
      EXPECT_EQ(test::ReadFile(path), test::ReadFile(source)) << source;
      continue;
    }
    ASSERT_EQ(status, 0) << source << ": " << why;
    ++written;
    if (!items.empty()) ++tagged;
    // ffprobe reads the new texts in every file it reads at all.
    std::string probed = FfprobeTags(path);
    for (const char* line : kNewFfprobeTags) {
      if (!ffprobeReads) break;
      EXPECT_NE(probed.find(line), std::string::npos) << source << ": " << line << probed;
    }
    EXPECT_EQ(PacketDigests(path), packets) << source;
    Items after;
    ASSERT_TRUE(MutagenItems(path, &after)) << source;
    if (after.empty()) {
      ++mutagenBlind;  // a layout whose items mutagen does not read, before or after
      EXPECT_TRUE(items.empty()) << source;
      continue;
    }
    EXPECT_EQ(Text(after, "'©nam'"), "New title") << source;
    EXPECT_EQ(Text(after, "'©ART'"), "New artist") << source;
    EXPECT_EQ(Text(after, "'©wrt'"), "New composer") << source;
    EXPECT_EQ(Text(after, "'©cmt'"), "New comment") << source;
    EXPECT_EQ(Text(after, "'©day'"), "2024") << source;
    EXPECT_EQ(Text(after, "'©alb'"), "New album") << source;
    EXPECT_EQ(Text(after, "'©gen'"), "New genre") << source;
    for (const char* seven : kSevenItems) {
      items.erase(seven);
      after.erase(seven);
    }
    EXPECT_EQ(after, items) << source;
  }
  std::printf(
      "peer data: tags written into %d MP4 files (%d with items before, %d in a layout "
      "mutagen does not read); every other item and every packet kept\n",
      written, tagged, mutagenBlind);
  EXPECT_GT(written, 0);
}

// TagLib's own writer drops this file's free-form item whose name holds a
// colon; every item stays here.
TEST_F(TagWriteTest, FreeFormNamesWithColonsSurvive) {
  std::string source;
  for (const std::string& f : test::PeerDataFiles()) {
    if (f.size() >= 19 && f.compare(f.size() - 19, 19, "/taglib/infloop.m4a") == 0) source = f;
  }
  if (source.empty()) GTEST_SKIP() << "no peer data";
  TempDir dir;
  std::string path = dir / "infloop.m4a";
  std::filesystem::copy_file(source, path);
  Items before, after;
  ASSERT_TRUE(MutagenItems(path, &before));
  const std::string colonItem = "'----:com.apple.iTunes:UFIDhttp://www.cddb.com/id3/taginfo1.html'";
  ASSERT_EQ(before.count(colonItem), 1u);
  ASSERT_EQ(WriteTags(path, kNewTags), 0);
  ASSERT_TRUE(MutagenItems(path, &after));
  EXPECT_EQ(after.count(colonItem), 1u);
  EXPECT_EQ(after[colonItem], before[colonItem]);
}

// A song whose index precedes its audio (so a longer index moves the
// audio) is open and half played when its tags are rewritten: it goes on
// reading the old bytes, and the new file holds the same audio at the
// moved offsets.
TEST_F(TagWriteTest, APlayingSongKeepsItsBytes) {
  TempDir dir;
  std::string path = dir / "fast.m4a";
  auto made = test::Run({"ffmpeg", "-v", "error", "-i", TestData("lc-stereo.m4a"), "-c", "copy",
                         "-movflags", "+faststart", path});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string original = test::ReadFile(path);
  ASSERT_LT(original.find("moov"), original.find("mdat"));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::string packets = PacketDigests(path);

  auto samples = [](SongFile& song, uint32_t from, uint32_t to) {
    Mp4AudioReader* reader = song.reader();
    int track = song.AudioTrack();
    std::vector<uint8_t> unit(reader->MaxSampleSize(track));
    std::string all;
    for (uint32_t n = from; n < to; ++n) {
      uint32_t size = reader->ReadSample(track, n, unit.data(), static_cast<uint32_t>(unit.size()));
      all.append(unit.begin(), unit.begin() + size);
    }
    return all;
  };
  SongFile reference;
  ASSERT_EQ(reference.Open(path), 0);
  uint32_t count = reference.reader()->SampleCount(0);
  std::string expected = samples(reference, 0, count);
  reference.Close();

  SongFile playing;
  ASSERT_EQ(playing.Open(path), 0);
  std::string heard = samples(playing, 0, count / 2);
  TagRecord tags = kNewTags;
  tags.title = std::string(40, 'T');  // a longer index than before
  ASSERT_EQ(WriteTags(path, tags), 0);
  heard += samples(playing, count / 2, count);
  EXPECT_TRUE(heard == expected) << "the playing song read changed bytes";

  std::string rewritten = test::ReadFile(path);
  EXPECT_NE(rewritten.size(), original.size());
  EXPECT_LT(rewritten.find("moov"), rewritten.find("mdat"));
  EXPECT_EQ(PacketDigests(path), packets);
  SongFile reopened;
  ASSERT_EQ(reopened.Open(path), 0);
  EXPECT_TRUE(samples(reopened, 0, count) == expected);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing but the song is left in its folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

// The peer file whose path ends in `tail`, or "" without peer data.
std::string PeerFile(const std::string& tail) {
  for (const std::string& f : test::PeerDataFiles()) {
    if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0) {
      return f;
    }
  }
  return "";
}

// How often `what` occurs in `bytes`.
int Occurrences(const std::string& bytes, const std::string& what) {
  int n = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

// Setting one field (lumo-tool tags --set, in a UTF-8 and in a GBK locale)
// changes that item only: every other item keeps its value whole, however
// long, and the audio keeps its bytes. Files with 64-bit box headers are
// rewritten as any other: one item list, every item kept.
TEST_F(TagWriteTest, SettingOneFieldKeepsEveryOtherItem) {
  TempDir dir;
  // 18 Chinese characters, a 56-byte album and a full date.
  const std::string longTags = dir / "long.m4a";
  std::filesystem::copy_file(TestData("lc-stereo.m4a"), longTags);
  auto tagged = test::Run(
      {"/usr/bin/python3", "-c",
       "import sys, mutagen.mp4 as m\n"
       "f = m.MP4(sys.argv[1])\n"
       "f['\\xa9nam'] = ['Old']\n"
       "f['\\xa9ART'] = ['\\u4e2d' * 18]\n"
       "f['\\xa9alb'] = ['A' * 56]\n"
       "f['\\xa9day'] = ['2021-03-25T00:00:00Z']\n"
       "f['\\xa9cmt'] = ['\\u6ce8' * 30]\n"
       "f['\\xa9gen'] = ['Rock']\n"
       "f.save()\n",
       longTags});
  ASSERT_EQ(tagged.status, 0) << tagged.err;
  struct Case {
    std::string source;  // "" when the peer file is missing
    const char* locale;  // LC_ALL for lumo-tool
    const char* field;
    const char* item;  // mutagen's name of the changed item
  } cases[] = {
      {longTags, "C.UTF-8", "title", "'©nam'"},
      {longTags, "zh_CN.GBK", "title", "'©nam'"},
      {longTags, "C.UTF-8", "genre", "'©gen'"},
      {PeerFile("/taglib/64bit.mp4"), "C.UTF-8", "title", "'©nam'"},
      {PeerFile("/taglib/64bit.mp4"), "C.UTF-8", "album", "'©alb'"},
  };
  std::string locales = TestData("locale");
  for (const Case& c : cases) {
    if (c.source.empty()) continue;  // no peer data
    SCOPED_TRACE(c.source + " " + c.locale + " " + c.field);
    std::string path = dir / "song.m4a";
    std::filesystem::remove(path);
    std::filesystem::copy_file(c.source, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    Items before, after;
    ASSERT_TRUE(MutagenItems(path, &before));
    std::string packets = PacketDigests(path);
    auto set = test::Run({"env", "LOCPATH=" + locales, std::string("LC_ALL=") + c.locale,
                          test::ToolPath(), "tags", path, "--set",
                          std::string(c.field) + "=New"});
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_TRUE(MutagenItems(path, &after));
    EXPECT_EQ(Text(after, c.item), "New");
    before.erase(c.item);
    after.erase(c.item);
    EXPECT_EQ(after, before);
    EXPECT_EQ(PacketDigests(path), packets);
    EXPECT_EQ(Occurrences(test::ReadFile(path), "ilst"), 1);
  }
}

// A song in a folder that takes no new files cannot be rewritten: the
// write says so and why, and the song keeps its bytes.
TEST_F(TagWriteTest, AFolderThatTakesNoNewFilesFailsWithTheReason) {
  TempDir dir;
  std::string folder = dir / "locked";
  std::filesystem::create_directory(folder);
  std::string path = folder + "/song.m4a";
  std::filesystem::copy_file(TestData("tagged-ap.m4a"), path);
  std::string bytes = test::ReadFile(path);
  TagRecord record;
  record.title = "New";
  std::string why;
  int result = 0;
  {
    test::LockedFolder lock(folder);
    if (!lock.locked()) GTEST_SKIP() << "cannot lock a folder here";
    result = WriteTagFields(path, record, 1u, &why);
  }
  EXPECT_EQ(result, -1);
  EXPECT_NE(why, "");
  EXPECT_EQ(test::ReadFile(path), bytes);
}

}  // namespace
}  // namespace lumo
