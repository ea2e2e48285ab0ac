// lumo-tool find-lyrics against two stand-in lyrics sites over HTTPS.
#include <gtest/gtest.h>

#include "lyric_server.h"

namespace lumo::test {
namespace {

// Served as a download body and also expected back as the stored file, so it has to be what the
// tool writes in a UTF-8 locale: UTF-8 with no signature.
const std::string kLrc = "[00:01.00]晴天\n[00:05.00]故事的小黄花\n";
// Request targets as they arrive at the server, with each UTF-8 byte of the word percent-encoded:
// 晴 is E6 99 B4 and 天 is E5 A4 A9. They serve both as keys for the prepared answers and as
// expected log entries, so the spelling must match to the letter, upper-case hex included.
const std::string kSunnyA = "/search?q=%E6%99%B4%E5%A4%A9";  // 晴天
const std::string kMoonA = "/search?q=%E6%9C%88%E4%BA%AE";   // 月亮

// With an empty string this is still a well-formed results page, which makes "the site answered,
// but has no hits" different from a failed request.
std::string Page(const std::string& hits) {
  return "<html><body><ul>\n" + hits + "</ul></body></html>\n";
}

// The words of the file name are asked in order, 月亮 and then 晴天, and the empty first page does not
// end the search. Of the three hits for 晴天, "Sunny 晴天" is left out because its title does not
// begin with the word. The numbers count only the hits kept, so the third one on the page is
// printed as 2. Without --pick the hits are only listed and no file is written.
TEST(FindLyrics, HitsOnSiteAArePrintedAndSiteBIsNotAsked) {
  LyricServer a(
      {{200, kSunnyA,
        Page(SiteAHit("111", "晴天 (live)", "周杰伦") + SiteAHit("112", "Sunny 晴天", "Other") +
             SiteAHit("113", "晴天", "Jay Chou"))},
       {200, kMoonA, Page("")}});
  LyricServer b({});
  LyricHome home(a.base(), b.base());
  CommandResult r = home.FindLyrics("/music/月亮 - 晴天.m4a");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\t周杰伦\t晴天 (live)\n2\tJay Chou\t晴天\n");
  EXPECT_EQ(a.Requests(), (std::vector<std::string>{kMoonA, kSunnyA}));
  EXPECT_TRUE(b.Requests().empty());
  EXPECT_FALSE(FileExists(home.LyricsDir() + "/月亮 - 晴天.lrc"));
}

// Site A does answer for Moon, but with the title "Sun", which is no hit, so site B gets its turn.
// B is asked for River even though Moon already gave a hit there. The River answer, "Moon River"
// by Y, does not begin with River and is not listed, which leaves one hit for --pick 1 to take.
TEST(FindLyrics, NoHitOnSiteAAsksSiteBForEveryWord) {
  LyricServer a({{200, "/search?q=Moon", Page(SiteAHit("1", "Sun", "X"))}});
  LyricServer b(
      {{200, "/search?name=Moon&type=song", Page(SiteBHit("12345", "Moon River", "Andy Williams"))},
       {200, "/search?name=River&type=song", Page(SiteBHit("9", "Moon River", "Y"))},
       {200, "/lyrics/12345/lrc", "[00:01.00]Moon river\n"}});
  LyricHome home(a.base(), b.base());
  CommandResult r = home.FindLyrics("/music/Moon River.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The lyric file takes the song's name with .lrc in place of .m4a. Its path is printed after the
  // list of hits.
  std::string target = home.LyricsDir() + "/Moon River.lrc";
  EXPECT_EQ(r.out, "1\tAndy Williams\tMoon River\n" + target + "\n");
  EXPECT_EQ(a.Requests(), (std::vector<std::string>{"/search?q=Moon", "/search?q=River"}));
  EXPECT_EQ(b.Requests(),
            (std::vector<std::string>{"/search?name=Moon&type=song", "/search?name=River&type=song",
                                      "/lyrics/12345/lrc"}));
  EXPECT_EQ(ReadFile(target), "[00:01.00]Moon river\n");
}

// With the lyrics service first, a record for the song is stored at once
// and the tool names the service as the source; the sites are not asked.
TEST(FindLyrics, TheServiceAnswersFirstAndIsNamed) {
  // The file name is split at " - ": the part before it is sent as the artist, the part after it
  // as the track. The \\n in this literal reaches the tool as a JSON escape, and the stored file
  // must hold a real line break.
  LyricServer service(
      {{200, "/api/get?track_name=Moon%20River&artist_name=Andy%20Williams",
        "{\"id\":5,\"trackName\":\"Moon River\",\"syncedLyrics\":\"[00:01.00]Moon river\\n\"}"}});
  // This site is configured but has no answers prepared, so its empty request log shows that it
  // was passed over, not that it was unavailable.
  LyricServer a({});
  LyricHome home(a.base(), "", service.base());
  CommandResult r = home.FindLyrics("/music/Andy Williams - Moon River.m4a");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string target = home.LyricsDir() + "/Andy Williams - Moon River.lrc";
  EXPECT_EQ(r.out, target + "\n");
  EXPECT_NE(r.err.find("source: lrclib"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(target), "[00:01.00]Moon river\n");
  EXPECT_TRUE(a.Requests().empty());
}

// With the lyrics service first and no --pick: nothing found is a failure,
// several hits are listed with a word on how to take one.
TEST(FindLyrics, TheServiceWithoutAPick) {
  const std::string get = "/api/get?track_name=Moon%20River&artist_name=Andy%20Williams";
  const std::string search = "/api/search?track_name=Moon%20River&artist_name=Andy%20Williams";
  // The two-hit case puts this same record in the answer twice: equal records are not merged, and
  // both count as hits.
  const std::string hit = "{\"id\":1,\"trackName\":\"Moon River\",\"artistName\":\"Andy\","
                          "\"duration\":900,\"syncedLyrics\":\"[00:01.00]x\"}";
  struct Case {
    const char* name;
    std::string found;  // the search's answer
    int status;
    const char* says;
  } cases[] = {
      {"nothing found", "[]", 1, "no lyrics found"},
      {"two hits", "[" + hit + "," + hit + "]", 0, "2 hits: choose one with --pick N"},
  };
  for (const Case& c : cases) {
    // The exact lookup answers 404, which sends the tool on to the search. An empty search result
    // ends with status 1, while a list to choose from counts as success, though nothing has been
    // stored yet.
    LyricServer service({{404, get, "{}"}, {200, search, c.found}});
    LyricHome home("", "", service.base());
    CommandResult r = home.FindLyrics("/music/Andy Williams - Moon River.m4a");
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
}

// Each download's bytes and the file stored from them (the tests run in
// a UTF-8 locale, so Unicode text is stored as UTF-8 without signature).
struct Download {
  const char* name;
  std::string body;
  std::string stored;
};

// Writes the byte order mark FF FE and then each code unit with its low byte first, whatever the
// byte order of the machine: 晴 is U+6674 and becomes 74 66.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Unicode bodies end up as the same UTF-8 text, with a signature or byte order mark dropped. The
// GBK bytes are not valid UTF-8 (C7 would need a continuation byte, and E7 is none), and they are
// stored as they came.
TEST(FindLyrics, PickedDownloadIsStoredInTheLocaleCodePage) {
  const std::string gbk = "[00:01.00]\xC7\xE7\xCC\xEC\n";  // 晴天 in GBK: stored unchanged
  const Download downloads[] = {
      {"utf8", kLrc, kLrc},
      {"utf8-signature", "\xEF\xBB\xBF" + kLrc, kLrc},
      {"utf16", Utf16Le(u"[00:01.00]晴天\n[00:05.00]故事的小黄花\n"), kLrc},
      {"gbk", gbk, gbk},
  };
  for (const Download& d : downloads) {
    SCOPED_TRACE(d.name);
    // A new server and home for each case, so that a file stored by one case cannot pass for the
    // result of the next.
    LyricServer a(
        {{200, kSunnyA, Page(SiteAHit("7", "晴天", "周杰伦"))}, {200, "/download/lrc/7", d.body}});
    LyricHome home(a.base(), "");
    CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(home.LyricsDir() + "/晴天.lrc"), d.stored);
  }
}

// The letters a to n stand between the separators, so a separator that is not recognised shows up
// as a joined word in the log. The run of two spaces and two hyphens before n must not produce an
// empty word, and the extension is not searched for.
TEST(FindLyrics, WordsAreSplitAtEverySeparator) {
  LyricServer a({});
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/a b-c_d(e)f<g>h[i]j.k《l》m  --n.m4a");
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> expected;
  for (char c = 'a'; c <= 'n'; ++c) expected.push_back(std::string("/search?q=") + c);
  EXPECT_EQ(a.Requests(), expected);
}

// Left unescaped, & would end the query value, # would start a fragment, + could be read as a
// space and % would begin an escape. In site B's address the & matters twice, because another
// parameter follows the name.
TEST(FindLyrics, ReservedCharactersReachTheSiteIntact) {
  LyricServer a({});
  LyricServer b({});
  LyricHome home(a.base(), b.base());
  home.FindLyrics("/music/R&B #1 a+b=c 100% why?.m4a");
  EXPECT_EQ(a.Requests(),
            (std::vector<std::string>{"/search?q=R%26B", "/search?q=%231", "/search?q=a%2Bb%3Dc",
                                      "/search?q=100%25", "/search?q=why%3F"}));
  EXPECT_EQ(b.Requests().front(), "/search?name=R%26B&type=song");
}

// The id comes from the site's page. Put into the path as it stands, "../../secret?x=1#y" would
// climb from /download/lrc/ to /secret and add a query. With its slashes, ? and # escaped it
// remains a single path segment. The last prepared answer is there to catch the unescaped form.
TEST(FindLyrics, ScrapedIdStaysInsideTheDownloadPath) {
  LyricServer a({{200, kSunnyA, Page(SiteAHit("../../secret?x=1#y", "晴天", "周杰伦"))},
                 {200, "/download/lrc/..%2F..%2Fsecret%3Fx%3D1%23y", kLrc},
                 {200, "/secret?x=1", "not lyrics"}});
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(a.Requests().back(), "/download/lrc/..%2F..%2Fsecret%3Fx%3D1%23y");
  EXPECT_EQ(ReadFile(home.LyricsDir() + "/晴天.lrc"), kLrc);
}

// The search succeeds and only the download fails. The body of an error page must not be stored as
// lyrics, and no empty marker is left either; the status goes to the error log.
TEST(FindLyrics, ErrorStatusDownloadStoresNothing) {
  for (int status : {404, 500}) {
    SCOPED_TRACE(status);
    LyricServer a({{200, kSunnyA, Page(SiteAHit("7", "晴天", "周杰伦"))},
                   {status, "/download/lrc/7", "<html>error page</html>"}});
    LyricHome home(a.base(), "");
    CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(FileExists(home.LyricsDir() + "/晴天.lrc"));
    EXPECT_NE(ReadFile(home.ErrorLog()).find("HttpStatus=" + std::to_string(status)),
              std::string::npos);
  }
}

TEST(FindLyrics, BodyOverTheLimitIsRefused) {
  const size_t limit = 8 * 1024 * 1024;
  // The text begins with a proper lyric line, so its size is the only reason to refuse it: 12
  // bytes over the limit, 8388620 in all.
  std::string body = "[00:01.00]x\n" + std::string(limit, ' ');
  LyricServer a(
      {{200, kSunnyA, Page(SiteAHit("7", "晴天", "周杰伦"))}, {200, "/download/lrc/7", body}});
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(FileExists(home.LyricsDir() + "/晴天.lrc"));
  EXPECT_EQ(ReadFile(home.ErrorLog()), "pDownloadData 2\n");
}

// The connection is refused before a request is sent, hence the empty request log. A failed
// connection does not show that the song has no lyrics, so the empty marker that a fruitless
// search leaves must not appear here.
TEST(FindLyrics, UnknownAuthorityIsRefusedLoggedAndLeavesTheSongSearchable) {
  LyricServer a({{200, kSunnyA, Page(SiteAHit("7", "晴天", "周杰伦"))}}, ServerKind::kUntrusted);
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(a.Requests().empty());
  EXPECT_EQ(ReadFile(home.ErrorLog()), "HttpSendRequest Error=60\n");
  EXPECT_FALSE(FileExists(home.LyricsDir() + "/晴天.lrc"));
}

// The site answers, but "Sunny 晴天" does not begin with the word and is no hit, so --pick 1 has
// nothing to take.
TEST(FindLyrics, NothingFoundLeavesTheEmptyMarker) {
  LyricServer a({{200, kSunnyA, Page(SiteAHit("7", "Sunny 晴天", "X"))}});
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 1);
  std::string target = home.LyricsDir() + "/晴天.lrc";
  // Checked before the contents, so that an empty read means an empty file and not a missing one.
  ASSERT_TRUE(FileExists(target));
  EXPECT_EQ(ReadFile(target), "");
}

// Hits are numbered from 1 and there is just one. Since the search did find something, a wrong
// number must not leave the empty marker.
TEST(FindLyrics, APickBeyondTheHitsWritesNothing) {
  LyricServer a({{200, kSunnyA, Page(SiteAHit("7", "晴天", "周杰伦"))}});
  LyricHome home(a.base(), "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no hit 2"), std::string::npos);
  EXPECT_FALSE(FileExists(home.LyricsDir() + "/晴天.lrc"));
}

// No search took place, so there is neither a marker for the song nor an entry in the error log;
// the message on the error output is the only trace.
TEST(FindLyrics, NoSiteConfiguredAsksNothingAndWritesNothing) {
  LyricHome home("", "");
  CommandResult r = home.FindLyrics("/music/晴天.m4a", {"--pick", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no lyric site configured"), std::string::npos);
  EXPECT_FALSE(FileExists(home.LyricsDir() + "/晴天.lrc"));
  EXPECT_FALSE(FileExists(home.ErrorLog()));
}

}  // namespace
}  // namespace lumo::test
