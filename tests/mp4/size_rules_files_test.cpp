// The size rules on real songs, as the player's reader and the tag reader
// and writer meet them: a "moov" whose size is 0 (to the end of the file)
// or written in the 64-bit form, and a 32-bit size of 2 GiB before it,
// give the same song as the file they were made from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/song_file.h"
#include "platform/code_page.h"
#include "support/box_builder.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

using test::Be32;
using test::Be64;
using test::TempDir;

uint32_t Be32At(const std::string& s, size_t pos) {
  return (uint32_t{static_cast<uint8_t>(s[pos])} << 24) |
         (uint32_t{static_cast<uint8_t>(s[pos + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[pos + 2])} << 8) | static_cast<uint8_t>(s[pos + 3]);
}

// Where the song's last top-level box, its "moov", starts.
size_t MoovStart(const std::string& song) {
  size_t pos = 0;
  while (pos + 8 <= song.size()) {
    uint32_t size = Be32At(song, pos);
    if (song.compare(pos + 4, 4, "moov") == 0 && pos + size == song.size()) return pos;
    if (size < 8) break;
    pos += size;
  }
  ADD_FAILURE() << "the song's moov is not its last box";
  return 0;
}

// Writes `head`, then a hole of `gap` bytes (a sparse "free" box when
// gap > 0), then `tail`.
void WriteWithGap(const std::string& path, const std::string& head, uint64_t gap,
                  const std::string& tail) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
  if (gap > 0) {
    std::string header = Be32(static_cast<uint32_t>(gap)) + "free";
    std::fwrite(header.data(), 1, header.size(), f);
    ASSERT_EQ(fseeko(f, static_cast<off_t>(gap - header.size()), SEEK_CUR), 0);
  }
  std::fwrite(tail.data(), 1, tail.size(), f);
  std::fclose(f);
}

struct SizeCase {
  const char* name;
  uint64_t gap;      // a free box of this size before the moov, 0: none
  bool sizeZero;     // the moov's size field 0
  bool largeHeader;  // the moov's size in the 64-bit form
};

TEST(SizeRulesFilesTest, SongsReadAndTagAsTheirSource) {
  SetAnsiCodePage(kCodePageUtf8);
  const std::string source = test::TestData("tagged-ff.m4a");
  const std::string song = test::ReadFile(source);
  const size_t moovAt = MoovStart(song);
  const std::string head = song.substr(0, moovAt);
  const std::string moovBody = song.substr(moovAt + 8);
  StreamFormat expected;
  ASSERT_EQ(ProbeSong(source, &expected), 0);
  TagRecord expectedTags;
  ASSERT_EQ(ReadTags(source, &expectedTags), 0);
  const SizeCase cases[] = {
      {.name = "MoovSizeZero", .gap = 0, .sizeZero = true, .largeHeader = false},
      {.name = "MoovLargeHeader", .gap = 0, .sizeZero = false, .largeHeader = true},
      {.name = "FreeOf2GiB", .gap = 0x80000000u, .sizeZero = false, .largeHeader = false},
      {.name = "FreeOf4GiBLess1", .gap = 0xFFFFFFFFu, .sizeZero = false, .largeHeader = false},
  };
  TempDir dir;
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string moov =
        c.largeHeader
            ? Be32(1) + "moov" + Be64(16 + moovBody.size()) + moovBody
            : Be32(c.sizeZero ? 0 : static_cast<uint32_t>(8 + moovBody.size())) + "moov" + moovBody;
    std::string path = dir / (std::string(c.name) + ".m4a");
    WriteWithGap(path, head, c.gap, moov);
    StreamFormat format;
    std::string why;
    ASSERT_EQ(ProbeSong(path, &format, &why), 0) << why;
    EXPECT_EQ(format.sampleCount, expected.sampleCount);
    EXPECT_EQ(format.sampleRate, expected.sampleRate);
    EXPECT_EQ(format.delay, expected.delay);
    EXPECT_EQ(format.frames, expected.frames);
    TagRecord tags;
    ASSERT_EQ(ReadTags(path, &tags), 0);
    EXPECT_EQ(tags.title, expectedTags.title);
    if (c.gap != 0) continue;  // a 2 GiB copy is not worth the time
    tags.title = "Rewritten";
    ASSERT_EQ(WriteTags(path, tags), 0);
    TagRecord back;
    ASSERT_EQ(ReadTags(path, &back), 0);
    EXPECT_EQ(back.title, "Rewritten");
    ASSERT_EQ(ProbeSong(path, &format), 0);
    EXPECT_EQ(format.frames, expected.frames);
  }
  SetAnsiCodePage(0);
}

}  // namespace
}  // namespace lumo
