// The progress figures read from the decoder's and the encoder's text,
// also when an update is split across reads.
#include "convert/progress_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo {
namespace {

// `end` is the first position not read. Without digits it stays at the start position, so "abc"
// gives 0 with end 0, and a start past the text ("12" at 5) gives 0 with end 5.
TEST(ReadNumberAt, SkipsBlanksTakesSignAndDigits) {
  struct Case {
    const char* text;
    size_t pos;
    long value;
    size_t end;
  } cases[] = {
      {"00:03:25.47", 0, 0, 2}, {"00:03:25.47", 3, 3, 5}, {"00:03:25.47", 9, 47, 11},
      {"  42%", 0, 42, 4},      {"-7x", 0, -7, 2},        {"+12", 0, 12, 3},
      {"abc", 0, 0, 0},         {"12", 5, 0, 5},          {"N/A", 0, 0, 0},
  };
  for (const Case& c : cases) {
    size_t end = 0;
    EXPECT_EQ(ReadNumberAt(c.text, c.pos, &end), c.value) << c.text << " @" << c.pos;
    EXPECT_EQ(end, c.end) << c.text << " @" << c.pos;
  }
}

// Feeds the chunks in order and returns the progress after each.
template <typename Parser>
std::vector<float> FeedAll(const std::vector<std::string>& chunks, bool finish = false) {
  // Starts at -1, a value below the progress range, so a parser that has set nothing yet differs
  // from one that has set 0.
  std::atomic<float> progress{-1.0f};
  Parser parser(&progress);
  std::vector<float> seen;
  for (const std::string& chunk : chunks) {
    parser.Feed(chunk);
    seen.push_back(progress.load());
  }
  // Finish adds one more entry, so the expected list is then one longer than the chunks.
  if (finish) {
    parser.Finish();
    seen.push_back(progress.load());
  }
  return seen;
}

TEST(DecodeProgress, TheDecoderExample) {
  std::atomic<float> progress{0.0f};
  DecodeProgress parser(&progress);
  parser.Feed("Input #0, mp3, from 'song.mp3':\n  Duration: 00:03:20.00, start: 0.025057\n");
  // 3 min 20 s is 200 s, or 200000 ms. Knowing the length alone already sets the progress to 0.
  EXPECT_EQ(parser.durationMs, 200000);
  EXPECT_EQ(progress.load(), 0.0f);
  parser.Feed("size=   17268kB time=00:01:40.00 bitrate=1411.2kbits/s speed= 200x\r");
  EXPECT_EQ(parser.timeMs, 100000);
  // Decoding fills the first 5 of 100 points: 100000 of 200000 ms is half, and half of 5 is 2.5.
  EXPECT_FLOAT_EQ(progress.load(), 2.5f);
}

// A time counts only once the text after its last digit has arrived, because a further digit could
// still follow. That is why a chunk ending in "00:01:40.00" leaves the progress at 0 and the next
// chunk brings 2.5. In the case with two figures the later length applies: 100 s of 300 s gives
// 5/3.
TEST(DecodeProgress, LinesSplitAcrossReads) {
  const std::string duration = "  Duration: 00:03:20.00, start: 0.0\n";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<float> progress;
  } cases[] = {
      {"split inside time=",
       {duration + "size= 1kB ti", "me=00:01:40.00 bitrate=1\r"},
       {0.0f, 2.5f}},
      {"split inside the hundredths", {duration + "time=00:01:40.0", "0 b\r"}, {0.0f, 2.5f}},
      {"split after the last digit", {duration + "time=00:01:40.00", " b\r"}, {0.0f, 2.5f}},
      {"split inside Duration:",
       {"  Dura", "tion: 00:03:20.00, st\ntime=00:03:20.00 x\r"},
       {-1.0f, 5.0f}},
      {"update ends with its line end", {duration + "time=00:00:20.00", "\r"}, {0.0f, 0.5f}},
      // A line whose time is complete but whose second Duration is not yet
      // sets nothing until the whole line is there.
      {"two figures, the second one cut",
       {duration + "time=00:01:40.00 Duration:", " 00:05:00.00 x\r"},
       {0.0f, 5.0f / 3}},
      {"one byte at a time is the same",
       {" ", "Duration: 00:00:10.00,\n", "time=00:00:0", "5", ".", "0", "0", "\r"},
       {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f}},
  };
  for (const Case& c : cases) {
    // The vectors are compared exactly, without a float tolerance, so one wrong or missing entry
    // fails the case named in the message.
    EXPECT_EQ(FeedAll<DecodeProgress>(c.chunks), c.progress) << c.name;
  }
}

// A time without a known length has nothing to be divided by, so the progress keeps the -1 it
// started with.
TEST(DecodeProgress, NoDurationNoProgress) {
  EXPECT_EQ(FeedAll<DecodeProgress>({"  Duration: N/A, bitrate: N/A\n", "time=00:00:05.00 x\r"}),
            (std::vector<float>{-1.0f, -1.0f}));
  // A later "N/A" (a second input without a length) keeps the length known.
  EXPECT_EQ(FeedAll<DecodeProgress>({"  Duration: 00:00:10.00,\n", "  Duration: N/A,\n",
                                     "time=00:00:05.00 x\r"}),
            (std::vector<float>{0.0f, 0.0f, 2.5f}));
}

// Encoding fills the points from 5 to 100, so a percentage p becomes 5 + 0.95 * p: 42 gives 44.9,
// 30 gives 33.5 and 100 gives 100. A number at the end of a chunk waits for the next character,
// since "[4" may go on as "[42". Finish takes it as complete, so "[7" then gives 11.65.
TEST(EncodeProgress, TheEncoderExampleAndSplits) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<float> progress;
    bool finish;
  } cases[] = {
      {"the example", {"\r[42%] 00:04.087/04:00.000 (120x), ETA 00:01.900"}, {44.9f}, false},
      {"split inside the number", {"\r[4", "2%] 00:04.087"}, {-1.0f, 44.9f}, false},
      {"split after the number", {"\r[42", "%] 00:04.087"}, {-1.0f, 44.9f}, false},
      {"several updates, the last counts", {"\r[10%] a\r[20%] b\r[30%] c"}, {33.5f}, false},
      {"the end", {"\r[100%] 00:06.000/00:06.000 (111x), ETA 00:00.000  \n"}, {100.0f}, false},
      {"no bracket", {"encoder initialization failed\n"}, {-1.0f}, false},
      {"the text ends inside the number", {"\r[7"}, {-1.0f, 11.65f}, true},
  };
  for (const Case& c : cases) {
    std::vector<float> seen = FeedAll<EncodeProgress>(c.chunks, c.finish);
    // Stops the test on a length mismatch, as the loop below indexes both vectors with the same i.
    ASSERT_EQ(seen.size(), c.progress.size()) << c.name;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.progress[i]) << c.name;
  }
}

}  // namespace
}  // namespace lumo
