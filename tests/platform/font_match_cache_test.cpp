// Remembered font matches: the record read back as written, refused when
// malformed, and holding only while nothing a match depends on changed;
// then lumo-tool font-match over a real fontconfig configuration.
#include "platform/font_match_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;
using test::WriteFile;

// An environment variable set for the scope of a test, then put back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
};

FontMatchRecord RecordNow(const std::vector<std::string>& watched) {
  FontMatchRecord record;
  record.origin = FontMatchOrigin(21401, "<rules/>");
  record.environment = FontEnvironmentNow();
  for (const std::string& path : watched) record.watched.emplace_back(path, PathStateNow(path));
  record.matches[FontRequest{"Verdana", 10}] = {"/fonts/DejaVu Sans.ttf", 0, "DejaVu Sans"};
  record.matches[FontRequest{"黑体", 9}] = {"/fonts/wqy-zenhei.ttc", 1, "WenQuanYi Zen Hei"};
  record.matches[FontRequest{"", 12}] = {"/fonts/default.ttf", 0, ""};
  return record;
}

TEST(FontMatchCacheTest, ARecordIsReadBackAsItWasWritten) {
  ScopedVariable set("FC_LANG", "zh-cn");
  ScopedVariable unset("FONTCONFIG_FILE", nullptr);
  const FontMatchRecord record = RecordNow({"/etc/fonts/fonts.conf", "/no/such/folder"});
  const std::optional<std::string> text = FormatFontMatches(record);
  ASSERT_TRUE(text);
  FontMatchRecord read;
  ASSERT_TRUE(ParseFontMatches(*text, &read)) << *text;
  EXPECT_EQ(read, record);
  EXPECT_EQ(FormatFontMatches(read), text);

  // A field that could not be read back is not written.
  for (auto spoil : std::vector<std::function<void(FontMatchRecord&)>>{
           [](FontMatchRecord& r) { r.origin = "a\tb"; },
           [](FontMatchRecord& r) { r.environment[0].second = "line\nbreak"; },
           [](FontMatchRecord& r) { r.watched.emplace_back("/tab\there", "-"); },
           [](FontMatchRecord& r) { r.matches[FontRequest{"Verdana", 10}].file = ""; },
           [](FontMatchRecord& r) { r.matches[FontRequest{"Ver\ndana", 10}] = {"/f", 0, ""}; },
       }) {
    FontMatchRecord spoilt = record;
    spoil(spoilt);
    EXPECT_FALSE(FormatFontMatches(spoilt));
  }
}

TEST(FontMatchCacheTest, AMalformedRecordIsRefused) {
  const std::string head = "lumo-font-matches\t1\norigin\tx\n";
  const char* texts[] = {
      "",
      "lumo-font-matches\t2\norigin\tx\n",
      "lumo-font-matches\t1\n",                     // no origin
      "lumo-font-matches\t1\norigin\tx",            // cut short
      "lumo-font-matches\t1\norigin\tx\norigin\ty\n",
      "lumo-font-matches\t1\norigin\tx\nfont\t1\n",  // unknown record
      "lumo-font-matches\t1\norigin\tx\nmatch\t10\tVerdana\t0\tDejaVu Sans\n",
      "lumo-font-matches\t1\norigin\tx\nmatch\tten\tVerdana\t0\tDejaVu Sans\t/f.ttf\n",
      "lumo-font-matches\t1\norigin\tx\nmatch\t10\tVerdana\t-1\tDejaVu Sans\t/f.ttf\n",
      "lumo-font-matches\t1\norigin\tx\nmatch\t10\tVerdana\t0\tDejaVu Sans\t\n",
      "lumo-font-matches\t1\norigin\tx\nmatch\t10\tV\t0\tA\t/a\nmatch\t10\tV\t0\tB\t/b\n",
      "lumo-font-matches\t1\norigin\tx\nwatch\t\t/etc/fonts\n",
      "lumo-font-matches\t1\norigin\tx\nenv\t\tvalue\n",
      "lumo-font-matches\t1\norigin\tx\n\n",
  };
  for (const char* text : texts) {
    FontMatchRecord record;
    EXPECT_FALSE(ParseFontMatches(text, &record)) << text;
  }
  FontMatchRecord record;
  EXPECT_TRUE(ParseFontMatches(head, &record));
}

// Every change a match depends on undoes the record; nothing else does.
TEST(FontMatchCacheTest, ARecordHoldsOnlyWhileNothingItCameFromChanged) {
  struct Case {
    const char* change;
    std::function<void(const TempDir&, FontMatchRecord&)> make;
    bool holds;
  };
  const Case cases[] = {
      {"nothing", [](const TempDir&, FontMatchRecord&) {}, true},
      {"a file beside the watched ones",
       [](const TempDir& dir, FontMatchRecord&) { WriteFile(dir / "other.conf", "x"); }, true},
      {"another origin",
       [](const TempDir&, FontMatchRecord& r) { r.origin = FontMatchOrigin(21401, "<other/>"); },
       false},
      {"a watched file rewritten",
       [](const TempDir& dir, FontMatchRecord&) { WriteFile(dir / "fonts.conf", "<longer/>"); },
       false},
      {"a watched file removed",
       [](const TempDir& dir, FontMatchRecord&) { unlink((dir / "fonts.conf").c_str()); }, false},
      {"an absent watched file made",
       [](const TempDir& dir, FontMatchRecord&) { WriteFile(dir / "absent.conf", "<x/>"); },
       false},
      {"another environment",
       [](const TempDir&, FontMatchRecord& r) {
         for (auto& [name, value] : r.environment)
           if (name == "FC_LANG") value = "zh-tw";
       },
       false},
  };
  ScopedVariable lang("FC_LANG", "zh-cn");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempDir dir;
    WriteFile(dir / "fonts.conf", "<a/>");
    FontMatchRecord record = RecordNow({dir / "fonts.conf", dir / "absent.conf"});
    const std::string origin = record.origin;
    c.make(dir, record);
    EXPECT_EQ(FontMatchesHold(record, origin), c.holds);
  }
}

// The tool opens the face as the player's start-up does: from the record
// once there is one, afresh whenever the configuration changed, and a
// record that no longer tells the truth is corrected for the next run.
TEST(FontMatchCacheTest, TheToolRemembersMatchesUntilTheConfigurationChanges) {
  TempDir dir, confDir;  // apart: the folder of a configuration file is watched
  const std::string conf = confDir / "fonts.conf";
  const std::string cache = dir / "FontMatches.cache";
  auto writeConf = [&](const std::string& rules) {
    WriteFile(conf,
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><include>/etc/fonts/fonts.conf</include>" +
                  rules + "</fontconfig>\n");
  };
  ScopedVariable file("FONTCONFIG_FILE", conf.c_str());
  auto match = [&] {
    auto r = test::Run({test::ToolPath(), "font-match", cache, "LumoTestFace", "12"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  writeConf("");
  const std::string first = match();
  ASSERT_EQ(first.rfind("matched\t", 0), 0u) << first;
  const std::string family = first.substr(first.find('\t') + 1);
  EXPECT_NE(family, "WenQuanYi Zen Hei\n");
  EXPECT_EQ(match(), "remembered\t" + family);

  writeConf(
      "<match target=\"pattern\"><test name=\"family\"><string>LumoTestFace</string></test>"
      "<edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>WenQuanYi Zen Hei</string>"
      "</edit></match>");
  EXPECT_EQ(match(), "matched\tWenQuanYi Zen Hei\n");
  EXPECT_EQ(match(), "remembered\tWenQuanYi Zen Hei\n");

  // A record claiming another face than the configuration gives (changed
  // in a way it could not see) is used once, then corrected.
  std::string text = test::ReadFile(cache);
  const size_t at = text.find("\tWenQuanYi Zen Hei\t");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string("\tWenQuanYi Zen Hei\t").size(), "\tSome Other Face\t");
  WriteFile(cache, text);
  EXPECT_EQ(match(), "remembered\tSome Other Face\n");
  EXPECT_EQ(match(), "remembered\tWenQuanYi Zen Hei\n");

  // Whatever the file holds, the face is found.
  WriteFile(cache, "lumo-font-matches\t1\norigin\t\x01\nmatch\t12\n");
  EXPECT_EQ(match(), "matched\tWenQuanYi Zen Hei\n");
  EXPECT_EQ(match(), "remembered\tWenQuanYi Zen Hei\n");
}

}  // namespace
}  // namespace lumo
