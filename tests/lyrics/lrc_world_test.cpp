// The LRC cases other players' test suites hold (peer-data/lrc-world),
// through the comparison script that comes with them: every case agrees
// but the ones where Lumo reads a file differently on purpose, and each of
// those still differs (so the list the README gives stays true).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace lumo {
namespace {

// The cases Lumo reads differently, each for a reason the README gives.
const std::set<std::string> kDifferOnPurpose = {
    "navidrome-no-text-weird-times",  // [01:00:00] is 1:00.00 here, not one hour
    "navidrome-multiple-timestamps",  // [51:00:00.00] (hours) is not a time
    "navidrome-sort-repeated",        // the same
    "navidrome-multiline",            // lines without a time are not continuations
    "gramophone-offset-plus3",        // the same, with an offset on a lyric line
    "gramophone-offset-bogus-plus200",
    "gramophone-offset-minus200",
    "gramophone-offset-dual",
    "lrckit-enhanced-foobar2000",     // [..] inside a text stays text
    "gramophone-synthetic-newlines",  // the same: one line stays one line
    "lrcparser-kar-inline",           // the same
    "lrckit-line-time-trim",          // blanks inside a time tag
    "lrckit-line-two-timestamps",     // the same
    "lrckit-line-prefix-0",           // three second digits are not a time
    "jslyrics-4digit-fraction",       // four fraction digits are not a time
    "gramophone-dream-thread-translation",  // the empty entry at 0 is kept
    "gramophone-am-i-dreaming-apple",       // speaker prefixes stay in the text
    "gramophone-walaoke",                   // the same
    "clrc-enhanced",              // the text is shown without its word stamps
    "magiclen-time-then-comment",  // [:] is no comment mark
};

TEST(LrcWorld, AgreesButWhereItDiffersOnPurpose) {
  namespace fs = std::filesystem;
  const std::string peer = test::PeerDataDir();
  // As every test over the shared peer data: a checkout without it skips.
  if (peer.empty()) GTEST_SKIP() << "no shared peer data beside the checkout";
  const fs::path cases = fs::path(peer) / "lrc-world";
  ASSERT_TRUE(fs::exists(cases / "cases.json"));
  // The script writes its findings beside the cases: it works on links to
  // them in a folder of its own.
  test::TempDir work;
  for (const auto& entry : fs::directory_iterator(cases)) {
    if (entry.path().filename() == "lumo-observed.json") continue;
    fs::create_symlink(entry.path(), fs::path(work.path()) / entry.path().filename());
  }
  test::CommandResult r = test::Run({"/usr/bin/python3", (cases / "run_cases.py").string(),
                                     work.path(), test::ToolPath(), test::TestData("locale")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> differing;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("MISMATCH ", 0) != 0) continue;
    std::string id = line.substr(9, line.find(' ', 9) - 9);
    differing.insert(id);
    EXPECT_TRUE(kDifferOnPurpose.count(id)) << line;
  }
  for (const std::string& id : kDifferOnPurpose) {
    EXPECT_TRUE(differing.count(id)) << id << " agrees now: take it off the list";
  }
  EXPECT_NE(r.out.find(" agree"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lumo
