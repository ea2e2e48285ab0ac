// The pure parts of the lyric search: encoding, scraping, search words.
#include "lyrics/lyric_sites.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_search.h"
#include "platform/code_page.h"
#include "text/chinese_conversion.h"

namespace lumo {
namespace {

// The encoder works on bytes, not characters: 晴 is the three UTF-8 bytes E6 99 B4 and so costs
// nine output characters. Hex digits are upper case, and a space becomes %20, not a plus sign.
TEST(UrlEncode, EncodesEveryByteOutsideTheUnreservedSet) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"晴", "%E6%99%B4"},
      {"R&B", "R%26B"},
      {"a b", "a%20b"},
      {"#+?%/=:;@!'\"\x01\x7F", "%23%2B%3F%25%2F%3D%3A%3B%40%21%27%22%01%7F"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

// The default limit is 259 output bytes. An unreserved letter costs one byte, so 300 of them are
// cut to exactly 259, while an escape costs three and goes in whole or not at all.
TEST(UrlEncode, CutsWithoutSplittingAnEscape) {
  EXPECT_EQ(UrlEncode(std::string(300, 'a')).size(), 259u);
  std::string cut = UrlEncode(std::string(100, '\xE6'));  // 86 escapes fit in 259
  EXPECT_EQ(cut.size(), 258u);
  // "ab" leaves two bytes of the four, too few for the three of %E6, so the escape is dropped
  // whole.
  EXPECT_EQ(UrlEncode("ab\xE6", 4), "ab");
}

TEST(LyricUrls, WholeAddressStaysWithinItsLimitAndKeepsItsTail) {
  std::string base = "https://lyrics.example:8443";
  EXPECT_EQ(SearchUrl(LyricSite::kA, base, "R&B"), base + "/search?q=R%26B");
  EXPECT_EQ(SearchUrl(LyricSite::kB, base, "晴"), base + "/search?name=%E6%99%B4&type=song");
  // Dots are unreserved and stay, but the slash and question mark of an id are escaped, so it
  // remains one path segment and cannot start a query.
  EXPECT_EQ(DownloadUrl(LyricSite::kA, base, "../x?y"), base + "/download/lrc/..%2Fx%3Fy");
  EXPECT_EQ(DownloadUrl(LyricSite::kB, base, "12345"), base + "/lyrics/12345/lrc");
  std::string longUrl = SearchUrl(LyricSite::kB, base, std::string(200, '\xE6'));
  EXPECT_LE(longUrl.size(), kMaxLyricUrl);
  // Only the search word gives way to the limit. The ending shows both that the last escape is
  // whole and that the type parameter after it survived.
  EXPECT_TRUE(longUrl.ends_with("%E6&type=song")) << longUrl;
}

// Site A's links are absolute, so the parser needs the base address, and the pages below must use
// this same one.
std::vector<LyricHit> ParseA(const std::string& word, const std::string& page) {
  std::vector<LyricHit> hits;
  ParseSiteA(word, page, "https://a.example", &hits);
  return hits;
}

// Joins the hits into one string, so a single comparison checks their number, order and all three
// fields. No hits give an empty string.
std::string Hits(const std::vector<LyricHit>& hits) {
  std::string out;
  for (const LyricHit& h : hits) out += h.id + "|" + h.title + "|" + h.artist + ";";
  return out;
}

// A title must begin with the search word, compared after entities are decoded: R&amp;B matches
// R&B. The artist is the next singer link after the song, which several songs may share; a song
// with none after it is dropped.
TEST(ParseSiteA, PairsEachMatchingSongWithTheNextArtist) {
  const std::string song = "<a href=\"https://a.example/song/";
  const std::string singer = "<a href=\"https://a.example/singer/";
  struct Case {
    const char* name;
    std::string word, page, hits;
  } cases[] = {
      {"live", "晴天", song + "1\">晴天 (live)</a>" + singer + "9\">周杰伦</a>",
       "1|晴天 (live)|周杰伦;"},
      {"word later in title", "晴天", song + "1\">Sunny 晴天</a>" + singer + "9\">X</a>", ""},
      {"marker case", "Moon",
       "<A HREF=\"HTTPS://A.EXAMPLE/SONG/7\">Moon</a><a href=\"https://a.example/Singer/8\">Y</a>",
       "7|Moon|Y;"},
      {"two songs one artist", "M",
       song + "1\">M1</a>" + song + "2\">M2</a>" + singer + "3\">Z</a>", "1|M1|Z;2|M2|Z;"},
      {"no artist after", "M", singer + "3\">Z</a>" + song + "1\">M1</a>", ""},
      {"no marker", "M", "<html>nothing</html>", ""},
      {"unterminated id", "M", song + "1", ""},
      {"unterminated title", "M", song + "1\">M1", ""},
      {"quote at end", "M", song + "1\"", ""},
      {"short title", "Moon River", song + "1\">Moon</a>" + singer + "3\">Z</a>", ""},
      {"entities decoded", "R&B",
       song + "1\">R&amp;B &#x6674;&#22825;</a>" + singer + "3\">Someone &amp; Co</a>",
       "1|R&B 晴天|Someone & Co;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hits(ParseA(c.word, c.page)), c.hits) << c.name;
}

// Anything not a complete, valid reference stays as written, including zero, surrogates and
// 1114112, one past the last Unicode code point. The no-break space literal is split in two
// because the letter b would otherwise extend the hex escape.
TEST(DecodeHtmlEntities, ReplacesKnownReferencesAndLeavesTheRest) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Someone &amp; Co", "Someone & Co"},
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"a&nbsp;b",
       "a\xC2\xA0"
       "b"},
      {"&#26228;&#X5929;&#x1F3B5;", "晴天🎵"},
      {"&amp;amp;", "&amp;"},  // decoded once
      {"R&B", "R&B"},
      {"&amp", "&amp"},
      {"&unknown; &#; &#x; &#0; &#xD800; &#1114112; &#12a;",
       "&unknown; &#; &#x; &#0; &#xD800; &#1114112; &#12a;"},
      {"&#0000000000065;", "&#0000000000065;"},  // longer than any reference
      {"&", "&"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.in), c.out) << c.in;
}

// The title is 3 + 300 bytes and is cut to 259, the 3 of 晴 and 256 letters. The artist's
// characters take three bytes each, so the 87th would end at 261 and is left out.
TEST(ParseSiteA, CutsLongTextsAtACharacterBoundary) {
  std::string title = "晴" + std::string(300, 'x');
  std::string artist;
  for (int i = 0; i < 100; ++i) artist += "周";  // 300 bytes
  auto hits = ParseA("晴", "https://a.example/song/1\">" + title +
                               "</a>https://a.example/singer/2\">" + artist + "</a>");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].title.size(), 259u);
  EXPECT_EQ(hits[0].artist.size(), 258u);  // 86 whole characters
}

TEST(ParseSiteB, ReadsIdToTheSlashAndTextAfterTheTag) {
  std::vector<LyricHit> hits;
  ParseSiteB("Moon",
             "<a href=\"/lyrics/12345/moon-river\">Moon River</a> by "
             "<a href=\"/artist/77/andy\">Andy Williams</a>",
             &hits);
  EXPECT_EQ(Hits(hits), "12345|Moon River|Andy Williams;");
}

// An id that would name another path of the site is no hit; the others
// are percent-encoded in the download address.
TEST(ParseSiteB, IdsOfDotsOrNothingAreRefused) {
  std::vector<LyricHit> hits;
  // A dot needs no escaping, so encoding would not defuse "." or ".."; the parser has to refuse
  // them. Song D comes last to show that scanning goes on after refused links.
  ParseSiteB("Moon",
             "<a href=\"/lyrics/../x\">Moon A</a> <a href=\"/lyrics//x\">Moon B</a>"
             "<a href=\"/lyrics/./x\">Moon C</a><a href=\"/lyrics/a b?/x\">Moon D</a>"
             "<a href=\"/artist/77/andy\">Andy</a>",
             &hits);
  EXPECT_EQ(Hits(hits), "a b?|Moon D|Andy;");
  EXPECT_EQ(DownloadUrl(LyricSite::kB, "https://b", hits[0].id), "https://b/lyrics/a%20b%3F/lrc");
}

TEST(LyricSearchWords, SplitsAtEverySeparatorInOrder) {
  // The code page is process-wide and decides how name bytes are read, so each test sets its own
  // and puts back 0 for the next.
  SetAnsiCodePage(kCodePageUtf8);
  EXPECT_EQ(LyricSearchWords("月亮 - 晴天"), (std::vector<std::string>{"月亮", "晴天"}));
  EXPECT_EQ(LyricSearchWords("《a》b(c)d[e]f<g>h.i_j-k l"),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
  // Neighbouring separators produce no empty words, so a name made only of them gives an empty
  // list.
  EXPECT_TRUE(LyricSearchWords(" - ..").empty());
  SetAnsiCodePage(0);
}

TEST(LyricSearchWords, GbkNamesBecomeUtf8Words) {
  SetAnsiCodePage(kCodePageGbk);
  // Each pair of bytes is one GBK character: D4 C2 and C1 C1 are 月亮, which comes back as six bytes
  // of UTF-8.
  EXPECT_EQ(LyricSearchWords("\xD4\xC2\xC1\xC1 - \xC7\xE7\xCC\xEC"),
            (std::vector<std::string>{"月亮", "晴天"}));
  SetAnsiCodePage(0);
}

// In traditional mode a name kept on disk in UTF-8 (BIG5 cannot hold it)
// is searched for by the words it shows, in simplified characters.
TEST(LyricSearchWords, TraditionalModeSearchesForAUtf8NameByItsWords) {
  ASSERT_TRUE(LoadConversionTables());
  SetAnsiCodePage(kCodePageBig5);
  EXPECT_EQ(LyricSearchWords("头发 - 歌手"), (std::vector<std::string>{"头发", "歌手"}));
  SetAnsiCodePage(0);
  FreeConversionTables();
}

// Only the last dot of the last path component starts the extension: a.b.c.m4a gives a.b.c, and
// the dot in the folder music.d does not shorten "plain".
TEST(LyricSongName, IsTheFileNameWithoutItsExtension) {
  EXPECT_EQ(LyricSongName("/music/月亮 - 晴天.m4a"), "月亮 - 晴天");
  EXPECT_EQ(LyricSongName("/music/a.b.c.m4a"), "a.b.c");
  EXPECT_EQ(LyricSongName("/music.d/plain"), "plain");
  EXPECT_EQ(LyricSongName("song.m4a"), "song");
}

}  // namespace
}  // namespace lumo
