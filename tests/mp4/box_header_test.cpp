// The size rules of a box header and the walk over a buffered range.
#include "mp4/box_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mp4/box_walker.h"
#include "support/box_builder.h"

namespace lumo::mp4 {
namespace {

using test::Be32;
using test::Be64;

// Points into the string's own storage, so the string must outlive every use of the pointer. The
// bytes may include zeros, so callers pass the length separately.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(BoxHeaderTest, SizeRules) {
  struct Case {
    const char* name;
    std::string bytes;
    // Bytes from the header's start to the end of what encloses it, UINT64_MAX when that end is
    // unknown. It is independent of how many bytes are buffered: Plain has 8 buffered and a room
    // of 100.
    uint64_t room;
    bool ok;
    // This and the two fields below are compared only when ok is true, so the rejected cases leave
    // them at their defaults.
    uint64_t size = 0;
    uint32_t headerLength = 8;
    bool fits = true;
  };
  // A size must cover its own header: 8 passes and 7 fails with the short form, and 15 fails with
  // the 16-byte form. Room smaller than the header is an error (NoRoom), but a box that merely
  // overruns its room still parses, and only FitsIn turns false (PastTheEnd).
  const Case cases[] = {
      {.name = "Plain", .bytes = Be32(24) + "moov", .room = 100, .ok = true, .size = 24},
      {.name = "Empty", .bytes = Be32(8) + "free", .room = 8, .ok = true, .size = 8},
      {.name = "TwoGiBUnsigned",
       .bytes = Be32(0x80000000u) + "mdat",
       .room = UINT64_MAX,
       .ok = true,
       .size = 0x80000000u},
      {.name = "LargestPlain",
       .bytes = Be32(0xFFFFFFFFu) + "mdat",
       .room = UINT64_MAX,
       .ok = true,
       .size = 0xFFFFFFFFu},
      {.name = "LargeSize",
       .bytes = Be32(1) + "mdat" + Be64(uint64_t{1} << 33),
       .room = UINT64_MAX,
       .ok = true,
       .size = uint64_t{1} << 33,
       .headerLength = 16},
      {.name = "LargeSizeTooSmall", .bytes = Be32(1) + "mdat" + Be64(15), .room = 100, .ok = false},
      {.name = "LargeSizeCut", .bytes = Be32(1) + "mdat" + Be32(0), .room = 100, .ok = false},
      {.name = "ZeroToTheEnclosingEnd",
       .bytes = Be32(0) + "mdat",
       .room = 40,
       .ok = true,
       .size = 40},
      {.name = "ZeroToAnUnknownEnd",
       .bytes = Be32(0) + "mdat",
       .room = UINT64_MAX,
       .ok = true,
       .size = UINT64_MAX},
      {.name = "BelowHeader", .bytes = Be32(7) + "free", .room = 100, .ok = false},
      {.name = "One", .bytes = Be32(1) + "free", .room = 100, .ok = false},
      {.name = "ShortHeader", .bytes = Be32(8) + "fr", .room = 100, .ok = false},
      {.name = "NoRoom", .bytes = Be32(8) + "free", .room = 7, .ok = false},
      {.name = "PastTheEnd",
       .bytes = Be32(100) + "moov",
       .room = 50,
       .ok = true,
       .size = 100,
       .fits = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxHeader h;
    ASSERT_EQ(ParseBoxHeader(Bytes(c.bytes), c.bytes.size(), c.room, &h), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(h.size, c.size);
    EXPECT_EQ(h.headerLength, c.headerLength);
    // The name sits at bytes 4 to 7 in both forms, because the 64-bit size comes after it.
    EXPECT_EQ(std::string(h.name, 4), c.bytes.substr(4, 4));
    EXPECT_EQ(h.FitsIn(c.room), c.fits);
  }
}

// Each walk: the boxes it yields (name, start, whole, body length) and
// where it stops.
TEST(BoxWalkerTest, WalksARange) {
  struct Step {
    std::string name;
    size_t start;
    bool whole;
    // Body bytes present in the range, not the declared count: LastRunsPastTheEnd declares 30,
    // which is 22 after the header, but only 3 are there.
    size_t body;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Step> steps;
    // A cut box still moves the walk to the range's end (8 + 8 + 3 = 19), while a malformed or
    // incomplete header leaves it at that header's start (8).
    size_t stop;
  };
  const Case cases[] = {
      {.name = "TwoBoxes",
       .bytes = test::Box("aaaa", "xy") + test::Box("bbbb", ""),
       .steps = {{"aaaa", 0, true, 2}, {"bbbb", 10, true, 0}},
       .stop = 18},
      {.name = "ZeroRunsToTheEnd",
       .bytes = test::Box("aaaa", "") + Be32(0) + "bbbb" + "rest",
       .steps = {{"aaaa", 0, true, 0}, {"bbbb", 8, true, 4}},
       .stop = 20},
      {.name = "LastRunsPastTheEnd",
       .bytes = test::Box("aaaa", "") + Be32(30) + "bbbb" + "cut",
       .steps = {{"aaaa", 0, true, 0}, {"bbbb", 8, false, 3}},
       .stop = 19},
      {.name = "MalformedStops",
       .bytes = test::Box("aaaa", "") + Be32(3) + "bbbb" + test::Box("cccc", ""),
       .steps = {{"aaaa", 0, true, 0}},
       .stop = 8},
      {.name = "TrailingBytes",
       .bytes = test::Box("aaaa", "") + "junk",
       .steps = {{"aaaa", 0, true, 0}},
       .stop = 8},
      {.name = "LargeHeader",
       .bytes = test::LargeBox("aaaa", "body") + test::Box("bbbb", ""),
       .steps = {{"aaaa", 0, true, 4}, {"bbbb", 20, true, 0}},
       .stop = 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxWalker walker(Cursor(Bytes(c.bytes), c.bytes.size()));
    mp4::Box box;
    for (const Step& step : c.steps) {
      ASSERT_TRUE(walker.Next(&box));
      EXPECT_EQ(std::string(box.header.name, 4), step.name);
      EXPECT_EQ(box.start, step.start);
      EXPECT_EQ(box.whole, step.whole);
      EXPECT_EQ(box.body.Size(), step.body);
      // The body is a view into the walked bytes, starting after the header: offset 0 + 16 for the
      // first box of LargeHeader.
      EXPECT_EQ(box.body.Here(), Bytes(c.bytes) + step.start + box.header.headerLength);
    }
    // One call beyond the listed steps, so that an unexpected extra box fails the case; the
    // position is read after this refusal.
    EXPECT_FALSE(walker.Next(&box));
    EXPECT_EQ(walker.Position(), c.stop);
  }
}

}  // namespace
}  // namespace lumo::mp4
