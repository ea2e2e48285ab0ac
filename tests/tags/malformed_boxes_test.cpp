// Songs whose box tree is malformed or absurdly deep: reading and writing
// their tags refuse them with a reason and never crash, from the library,
// from lumo-tool and from the tag editor; a deep tree that is still sane
// is read and written as any other.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "support/box_builder.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

using test::Be32;
using test::Box;
using test::TempDir;
using test::TestData;

// A "moov" box of the given body followed by an "mdat".
std::string MoovOnly(const std::string& body) { return Box("moov", body) + Box("mdat", "audio"); }

// `levels` nested "udta" boxes, innermost empty.
std::string NestedUdta(size_t levels) {
  std::string chain;
  chain.reserve(levels * 8);
  for (size_t i = 0; i < levels; ++i)
    chain += Be32(static_cast<uint32_t>(8 * (levels - i))) + "udta";
  return chain;
}

// A real song (its "moov" the last box, as ffmpeg writes it) with `extra`
// appended inside its "moov".
std::string SongWithMoovTail(const std::string& extra) {
  std::string song = test::ReadFile(TestData("tagged-ff.m4a"));
  size_t pos = 0;
  while (pos + 8 <= song.size()) {
    uint32_t size = (uint32_t{static_cast<uint8_t>(song[pos])} << 24) |
                    (uint32_t{static_cast<uint8_t>(song[pos + 1])} << 16) |
                    (uint32_t{static_cast<uint8_t>(song[pos + 2])} << 8) |
                    static_cast<uint8_t>(song[pos + 3]);
    if (song.compare(pos + 4, 4, "moov") == 0 && pos + size == song.size()) {
      return song.substr(0, pos) + Be32(static_cast<uint32_t>(size + extra.size())) +
             song.substr(pos + 4) + extra;
    }
    if (size < 8) break;
    pos += size;
  }
  ADD_FAILURE() << "the song's moov is not its last box";
  return song;
}

// An item list whose last bytes are no item (a box running past the list).
std::string ListEndingInJunk() {
  std::string hdlr = Box("hdlr", std::string(8, '\0') + "mdirappl" + std::string(9, '\0'));
  std::string artist = Box("\251ART", Box("data", Be32(1) + Be32(0) + "Artist"));
  std::string list = Box("ilst", artist + Be32(1000) + "iiii" + "junk");
  return MoovOnly(Box("udta", Box("meta", Be32(0) + hdlr + list)));
}

struct HostileCase {
  const char* name;
  std::string bytes;
};

std::vector<HostileCase> HostileCases() {
  const std::string smallest = Be32(15) + "moov" + Be32(0) + "udta" + Be32(0) + "meta";
  static const char* const kMetaNames[] = {"Meta0", "Meta1", "Meta2", "Meta3"};
  std::vector<HostileCase> cases = {{.name = "SmallestInput", .bytes = smallest}};
  for (size_t n = 0; n < 4; ++n) {
    cases.push_back(
        {.name = kMetaNames[n], .bytes = MoovOnly(Box("udta", Box("meta", std::string(n, '\0'))))});
  }
  cases.push_back({.name = "Udta100000Deep", .bytes = SongWithMoovTail(NestedUdta(100000))});
  cases.push_back({.name = "ItemClaimsPastTheEnd", .bytes = ListEndingInJunk()});
  // A box inside the first of two nested "moov" boxes claims the bytes
  // where a write would put the item list.
  cases.push_back({.name = "ClaimOverTheNewItems",
                   .bytes = Be32(15) + "moov" + Be32(15) + "moov" + Be32(255) + "junk" +
                            std::string(40, '\xff')});
  return cases;
}

class MalformedBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageUtf8); }
  void TearDown() override { SetAnsiCodePage(0); }
  TempDir dir_;
};

// Each hostile file: the write fails with a reason and leaves the bytes,
// lumo-tool refuses it (status 1: not read, 3: not written; never a crash), and reading never
// crashes.
TEST_F(MalformedBoxesTest, HostileFilesAreRefusedNotCrashedOn) {
  std::string tool = test::ToolPath();
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ / (std::string(c.name) + ".m4a");
    test::WriteFile(path, c.bytes);
    TagRecord record;
    record.title = "New";
    std::string why;
    EXPECT_EQ(WriteTagFields(path, record, 1u, &why), -1);
    EXPECT_NE(why, "");
    EXPECT_EQ(test::ReadFile(path), c.bytes);
    ReadTags(path, &record);
    auto set = test::Run({tool, "tags", path, "--set", "title=New"});
    EXPECT_TRUE(set.status == 1 || set.status == 3) << set.status << " " << set.err;
    EXPECT_NE(set.err, "");
    EXPECT_EQ(test::ReadFile(path), c.bytes);
  }
}

// A tree too deep for the tag library is refused at reading; 10,000
// levels are still a song whose tags read and write.
TEST_F(MalformedBoxesTest, DepthBoundsReading) {
  struct Case {
    const char* name;
    size_t levels;
    int read;
  };
  for (const Case& c : {Case{.name = "TenThousand", .levels = 10000, .read = 0},
                        Case{.name = "HundredThousand", .levels = 100000, .read = -1}}) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ / "deep.m4a";
    test::WriteFile(path, SongWithMoovTail(NestedUdta(c.levels)));
    TagRecord record;
    EXPECT_EQ(ReadTags(path, &record), c.read);
    EXPECT_EQ(record.title, c.read == 0 ? "中文标题" : "");
    std::string lyrics;
    EXPECT_EQ(ReadLyricsTag(path, &lyrics), -1);
    if (c.read != 0) continue;
    record.title = "Deep title";
    ASSERT_EQ(WriteTags(path, record), 0);
    TagRecord back;
    ASSERT_EQ(ReadTags(path, &back), 0);
    EXPECT_EQ(back.title, "Deep title");
  }
}

// Writes that succeed read back as written: a box whose size is 0 runs to
// the end of its parent, and a write that adds the item list after it
// states its size, so that the new items are not taken into it.
TEST_F(MalformedBoxesTest, WrittenItemsReadBack) {
  const HostileCase cases[] = {
      {.name = "FreeToTheEnd", .bytes = MoovOnly(Be32(0) + "free" + "some padding")},
      {.name = "FuzzedMoov", .bytes = Be32(15) + "moov" + Be32(0) + "\x0fmoov" + Be32(0) + "eta"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ / "song.m4a";
    test::WriteFile(path, c.bytes);
    TagRecord record;
    record.title = "Written";
    std::string why;
    ASSERT_EQ(WriteTagFields(path, record, 1u, &why), 0) << why;
    TagRecord back;
    ASSERT_EQ(ReadTags(path, &back), 0);
    EXPECT_EQ(back.title, "Written");
  }
}

}  // namespace
}  // namespace lumo
