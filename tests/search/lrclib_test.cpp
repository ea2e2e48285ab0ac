// The lyrics service: its JSON records, its addresses, and the search
// chain against a local HTTPS stand-in written from the service's public
// API description (/api/get answers one record or 404, /api/search an
// array of records).
#include "lyrics/lrclib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lumo_version.h"
#include "lyric_server.h"
#include "lyrics/lrclib_search.h"
#include "lyrics/lyric_search.h"
#include "platform/code_page.h"
#include "platform/https_client.h"
#include "settings/settings.h"

namespace lumo {
namespace {

using test::LyricServer;
using test::Route;

// The same record variable goes through both good parses, so the second one also checks that
// nothing is left over from the first. The texts further down must fail in both the single-record
// parser and the list parser.
TEST(LrclibRecords, GoodRecordsAreReadAndEverythingElseRefused) {
  LrclibRecord r;
  ASSERT_TRUE(ParseLrclibRecord(
      R"({"id":3396226,"trackName":"I Want to Live","artistName":"Borislav Slavov",)"
      R"("albumName":"Baldur's Gate 3","duration":233,"instrumental":false,)"
      R"("plainLyrics":"I feel","syncedLyrics":"[00:17.12] I feel"})",
      &r));
  EXPECT_EQ(r.id, 3396226);
  EXPECT_EQ(r.trackName, "I Want to Live");
  EXPECT_EQ(r.albumName, "Baldur's Gate 3");
  EXPECT_EQ(r.duration, 233);
  EXPECT_EQ(r.syncedLyrics, "[00:17.12] I feel");
  // JSON null counts as absent, not as a wrong type. Null text becomes an empty string and a null
  // duration becomes -1, replacing the lyrics and the 233 seconds that r still holds from the
  // record above.
  ASSERT_TRUE(ParseLrclibRecord(R"({"id":1,"syncedLyrics":null,"plainLyrics":null,)"
                                R"("instrumental":true,"duration":null})",
                                &r));
  EXPECT_TRUE(r.instrumental);
  EXPECT_EQ(r.syncedLyrics, "");
  EXPECT_EQ(r.duration, -1);

  std::vector<LrclibRecord> list;
  ASSERT_TRUE(ParseLrclibRecords(R"([{"id":1},{"id":2,"trackName":"晴天"}])", &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].trackName, "晴天");
  // An empty array is a good answer that empties the two-entry list. The search chain depends on
  // telling this from a malformed answer: no hits lets it write the marker file, while a malformed
  // answer must store nothing.
  ASSERT_TRUE(ParseLrclibRecords("[]", &list));
  EXPECT_TRUE(list.empty());

  // A parser that recurses once per bracket would need 100000 stack frames here, so the nesting
  // has to be refused before it gets that deep.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The text with trailing bytes needs its explicit length, because a plain C string would end at
  // the zero and leave the valid record {"id":1}. The 17 bytes are 8 of record, the zero, 7 of
  // garbage and the literal's own closing zero.
  const std::string refused[] = {
      "",
      "<html>502 Bad Gateway</html>",
      R"({"id":1,"trackName":"x")",                // cut short
      R"({"trackName":"no id"})",                  // no id
      R"({"id":"7"})",                             // id of the wrong type
      R"({"id":1.5})",                             // not a whole number
      R"({"id":1,"syncedLyrics":42})",             // text of the wrong type
      R"({"id":1,"duration":"3:00"})",             // duration of the wrong type
      R"({"id":1,"instrumental":"yes"})",          // mark of the wrong type
      R"({"id":1,"trackName":"\ud800"})",          // a lone surrogate
      "[1,2,3]",                                   // not records
      deep,                                        // hostile nesting
      std::string("{\"id\":1}\0garbage", 17),      // bytes after the record
      R"({"id":1,"syncedLyrics":"[00:01]a\u0000[00:02]b"})",  // an escaped zero
  };
  for (const std::string& text : refused) {
    // Declared inside the loop so that each text starts with an empty reason. One left over from
    // the text before would hide a refusal that gives none.
    std::string why;
    // The message is cut to 40 bytes because the nested text is 200000 bytes long.
    EXPECT_FALSE(ParseLrclibRecord(text, &r, &why)) << text.substr(0, 40);
    EXPECT_FALSE(why.empty()) << text.substr(0, 40);
    EXPECT_FALSE(ParseLrclibRecords(text, &list)) << text.substr(0, 40);
  }
}

TEST(LrclibAddresses, ValuesArePercentEncoded) {
  LrclibQuery q;
  // These characters would change the address if sent raw: & starts a new parameter, # ends the
  // query, + can be read as a space and % starts an escape. A space is written as %20 and a real
  // plus as %2B, so the two stay distinct. Chinese text is encoded byte by byte from UTF-8, three
  // escapes per character.
  q.title = "晴天 R&B #1+?%";
  q.artist = "周杰伦";
  // An empty album drops the whole parameter instead of sending album_name with no value.
  q.album = "";
  q.durationSeconds = 269;
  q.words = "周杰伦 晴天";
  EXPECT_EQ(LrclibGetUrl("https://h", q),
            "https://h/api/get?track_name=%E6%99%B4%E5%A4%A9%20R%26B%20%231%2B%3F%25"
            "&artist_name=%E5%91%A8%E6%9D%B0%E4%BC%A6&duration=269");
  // The field search leaves out the duration although the query has one. Its answer may therefore
  // hold records of other lengths, and LrclibOnlyMatch has to judge the fit afterwards.
  EXPECT_EQ(LrclibSearchUrl("https://h", q),
            "https://h/api/search?track_name=%E6%99%B4%E5%A4%A9%20R%26B%20%231%2B%3F%25"
            "&artist_name=%E5%91%A8%E6%9D%B0%E4%BC%A6");
  // The word search is built from words alone; title and artist do not appear as parameters.
  EXPECT_EQ(LrclibWordSearchUrl("https://h", q),
            "https://h/api/search?q=%E5%91%A8%E6%9D%B0%E4%BC%A6%20%E6%99%B4%E5%A4%A9");
}

// The service takes durations of 1 to 3600 s and an album only when there
// is one; anything else is left out of the exact lookup.
TEST(LrclibAddresses, DurationOnlyInRangeAlbumOnlyWhenKnown) {
  struct Case {
    const char* name;
    int seconds;
    const char* album;
    const char* tail;
  } cases[] = {
      {"no length", 0, "", "&artist_name=b"},
      {"one second", 1, "", "&artist_name=b&duration=1"},
      {"an hour", 3600, "", "&artist_name=b&duration=3600"},
      {"past an hour", 3601, "", "&artist_name=b"},
      {"negative", -5, "", "&artist_name=b"},
      {"with an album", 200, "c d", "&artist_name=b&album_name=c%20d&duration=200"},
  };
  for (const Case& c : cases) {
    LrclibQuery q;
    q.title = "a";
    q.artist = "b";
    q.album = c.album;
    q.durationSeconds = c.seconds;
    // An empty base leaves just the path and query. The search tests below use the same trick to
    // name the routes of their local server.
    EXPECT_EQ(LrclibGetUrl("", q), std::string("/api/get?track_name=a") + c.tail) << c.name;
  }
}

TEST(LrclibLyrics, SyncedPlainAndInstrumentalRecordsBecomeFiles) {
  LrclibRecord r;
  r.syncedLyrics = "[00:01.00]a\n";
  r.plainLyrics = "a";
  // Synced lyrics pass through unchanged, and the song length of 100 seconds plays no part.
  EXPECT_EQ(LrclibLyricFile(r, 100), "[00:01.00]a\n");
  r.syncedLyrics.clear();
  r.plainLyrics = "one\r\n\r\ntwo\nthree\nfour\n";
  // Plain lyrics get evenly spread time stamps. The blank line is dropped and the CRLF ends become
  // LF, which leaves four lines; 100 s / 4 gives steps of 25 s, so the last line starts at 75 s,
  // written 01:15.
  EXPECT_EQ(LrclibLyricFile(r, 100), "[00:00.00]one\n[00:25.00]two\n[00:50.00]three\n[01:15.00]four\n");
  r.plainLyrics.clear();
  r.instrumental = true;
  EXPECT_EQ(LrclibLyricFile(r, 100), "");
  // An instrumental record counts as having lyrics although its file text is empty. Callers need
  // this check, since the empty text alone looks the same as a record with nothing in it.
  EXPECT_TRUE(LrclibHasLyrics(r));
  r.instrumental = false;
  EXPECT_FALSE(LrclibHasLyrics(r));  // null or empty lyrics: nothing to store

  // Within 2 s of the song, and only one such record.
  std::vector<LrclibRecord> records(3);
  for (auto& x : records) x.syncedLyrics = "[00:01.00]x";
  records[0].duration = 100;
  records[1].duration = 203.5;
  records[2].duration = 210;
  // The result is an index into the records, not an id. 203.5 is 1.5 s from 202, while 100 and 210
  // are far outside the 2 s.
  EXPECT_EQ(LrclibOnlyMatch(records, 202), 1);
  // Both neighbours miss: 203.5 is 3.5 s away and 210 is 3 s away. The nearest record is not taken
  // when it lies outside the limit.
  EXPECT_EQ(LrclibOnlyMatch(records, 207), -1);
  records[2].duration = 201;
  EXPECT_EQ(LrclibOnlyMatch(records, 202), -1);  // two fit: the user picks
  EXPECT_EQ(LrclibOnlyMatch(records, 60), -1);   // a song shorter than any record
  records[2].syncedLyrics.clear();
  EXPECT_EQ(LrclibOnlyMatch(records, 202), 1);  // of the two, one is synced
  records[1].syncedLyrics.clear();
  EXPECT_EQ(LrclibOnlyMatch(records, 202), -1);  // plain lyrics are never taken unasked

  // The list: synced first, then by distance from the song's length.
  std::vector<LrclibRecord> list(4);
  const double durations[] = {200, 260, 205, -1};
  const bool synced[] = {false, true, true, true};
  for (int i = 0; i < 4; ++i) {
    // Each id is the record's starting position, so the sorted ids show directly where every
    // record went.
    list[i].id = i;
    list[i].duration = durations[i];
    if (synced[i]) list[i].syncedLyrics = "[00:01.00]x";
  }
  SortLrclibRecords(&list, 200);
  std::vector<int64_t> order;
  for (const LrclibRecord& r : list) order.push_back(r.id);
  // Among the synced records, 2 is 5 s off and 1 is 60 s off; 3 has the unknown length -1 and
  // follows them. Record 0 matches the length exactly but still comes last, because it is not
  // synced.
  EXPECT_EQ(order, (std::vector<int64_t>{2, 1, 3, 0}));
}

// The chain against the stand-in: a song without tags whose file name
// gives artist and title.
class LrclibSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the query is built, since the file name it is read from holds UTF-8 text.
    // TearDown sets it back to 0 so that later tests do not inherit it.
    SetAnsiCodePage(kCodePageUtf8);
    song_ = dir_ / "周杰伦 - 晴天 R&B #1+?%.m4a";
    std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song_);
    // The expected routes are built from this same query, so they match what the search asks for
    // without repeating the encoded addresses.
    query_ = LrclibQueryFor(song_);
  }
  void TearDown() override { SetAnsiCodePage(0); }

  LyricSiteConfig Config(const std::string& base) {
    LyricSiteConfig config;
    config.sources = {"lrclib"};
    config.lrclib = base;
    // The local server speaks HTTPS, so the client is given the test authority to check its
    // certificate against.
    config.caFile = test::Authorities().caFile;
    config.errorLogPath = dir_ / "Error.log";
    config.connectTimeoutMs = 2000;
    config.totalTimeoutMs = 4000;
    return config;
  }
  std::string Get() const { return LrclibGetUrl("", query_); }
  std::string Search() const { return LrclibSearchUrl("", query_); }
  std::string Words() const { return LrclibWordSearchUrl("", query_); }
  // The synced argument is pasted in as raw JSON: callers pass either null or a text with its own
  // quotes. The plain lyrics are always "x", which is what a record with null synced lyrics falls
  // back to.
  std::string Record(int id, double duration, const std::string& synced) const {
    return "{\"id\":" + std::to_string(id) + ",\"trackName\":\"晴天\",\"artistName\":\"周杰伦\"," +
           "\"albumName\":\"叶惠美\",\"duration\":" + std::to_string(duration) +
           ",\"instrumental\":false,\"plainLyrics\":\"x\",\"syncedLyrics\":" + synced + "}";
  }

  test::TempDir dir_;
  std::string song_;
  LrclibQuery query_;
};

TEST_F(LrclibSearchTest, QueryComesFromTheFileNameAndTheSongLength) {
  EXPECT_EQ(query_.title, "晴天 R&B #1+?%");
  EXPECT_EQ(query_.artist, "周杰伦");
  EXPECT_EQ(query_.album, "");
  EXPECT_EQ(query_.durationSeconds, 6);
  // Untagged is what allows the third request, the word search, in the tests below.
  EXPECT_FALSE(query_.tagged);
  EXPECT_EQ(query_.words, "周杰伦 晴天 R&B #1+?%");
}

TEST_F(LrclibSearchTest, AnswersOfTheServiceAndWhatIsStored) {
  // The song lasts 6 s, so a hit at seconds + 1.5 is 7.5 s long and fits, while one at seconds +
  // 60 does not.
  const int seconds = query_.durationSeconds;
  const std::string target = dir_ / "out.lrc";
  struct Case {
    const char* name;
    std::vector<Route> routes;
    LyricSearchOutcome outcome;
    // An empty string still demands a file: it is the marker for a song that was searched without
    // result. Errors, malformed answers and refused redirects must leave no file at all.
    const char* stored;  // nullptr: no file
    size_t hitsShown;    // rows handed to the chooser (it picks the last)
  } cases[] = {
      {"exact record",
       {{200, Get(), Record(1, seconds, "\"[00:01.00]synced\"")}},
       LyricSearchOutcome::kStored, "[00:01.00]synced", 0},
      {"404 then one fitting search hit",
       {{404, Get(), "{\"code\":404}"},
        {200, Search(),
         "[" + Record(2, seconds + 1.5, "\"[00:02.00]fits\"") + "," +
             Record(3, seconds + 60, "\"[00:03.00]too long\"") + "]"}},
       LyricSearchOutcome::kStored, "[00:02.00]fits", 0},
      {"two fitting hits go to the list",
       {{404, Get(), "{}"},
        {200, Search(),
         "[" + Record(4, seconds, "\"[00:04.00]a\"") + "," + Record(5, seconds, "\"[00:05.00]b\"") +
             "]"}},
       LyricSearchOutcome::kStored, "[00:05.00]b", 2},
      {"field search empty, word search hits",
       {{404, Get(), "{}"},
        {200, Search(), "[]"},
        {200, Words(), "[" + Record(6, seconds, "\"[00:06.00]words\"") + "]"}},
       LyricSearchOutcome::kStored, "[00:06.00]words", 0},
      {"null synced lyrics: the plain ones",
       {{200, Get(), Record(7, seconds, "null")}},
       LyricSearchOutcome::kStored, "[00:00.00]x", 0},
      {"instrumental: the empty marker",
       {{200, Get(), "{\"id\":8,\"instrumental\":true,\"syncedLyrics\":null,\"plainLyrics\":null}"}},
       LyricSearchOutcome::kNothingChosen, "", 0},
      {"nothing anywhere: the empty marker",
       {{404, Get(), "{}"}, {200, Search(), "[]"}, {200, Words(), "[]"}},
       LyricSearchOutcome::kNothingChosen, "", 0},
      {"server errors: nothing stored",
       {{503, Get(), "busy"}, {500, Search(), "x"}, {502, Words(), "x"}},
       LyricSearchOutcome::kUnreachable, nullptr, 0},
      {"malformed answers: nothing stored",
       {{200, Get(), "{\"id\":1,"}, {200, Search(), "[{\"id\":\"x\"}]"}, {200, Words(), "<html>"}},
       LyricSearchOutcome::kUnreachable, nullptr, 0},
      {"redirect to plain http: refused",
       {{302, Get(), "http://127.0.0.1:9/api/get"},
        {302, Search(), "http://127.0.0.1:9/api/search"},
        {301, Words(), "http://127.0.0.1:9/api/search"}},
       LyricSearchOutcome::kUnreachable, nullptr, 0},
  };
  for (const Case& c : cases) {
    // A file left by the case before would make a case that stores nothing fail. Removing a file
    // that is not there is no error, so the first round passes too.
    std::filesystem::remove(target);
    LyricServer server(c.routes);
    size_t shown = 0;
    std::vector<LyricHit> hits;
    std::string source;
    LyricSearchOutcome outcome = RunLyricSearch(
        song_, target, Config(server.base()),
        [&](const std::vector<LyricHit>& h) {
          shown = h.size();
          hits = h;
          // For an empty list this gives -1, the answer for no choice. With two equally good hits
          // it gives 1, the second record, which also shows that ties keep the order the service
          // sent.
          return static_cast<int>(h.size()) - 1;
        },
        nullptr, &source);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(shown, c.hitsShown) << c.name;
    if (c.stored) {
      ASSERT_TRUE(test::FileExists(target)) << c.name;
      std::string text = test::ReadFile(target);
      // Compared as a prefix, so a case names just the start of the file it expects.
      EXPECT_EQ(text.substr(0, std::string(c.stored).size()), c.stored) << c.name;
    } else {
      EXPECT_FALSE(test::FileExists(target)) << c.name;
    }
    if (c.hitsShown > 0) {
      EXPECT_EQ(hits[0].album, "叶惠美") << c.name;
      EXPECT_EQ(hits[0].durationSeconds, seconds) << c.name;
      EXPECT_EQ(hits[0].synced, 1) << c.name;
    }
    if (outcome == LyricSearchOutcome::kStored) {
      EXPECT_EQ(source, "lrclib") << c.name;
    }
    for (const std::string& agent : server.Agents()) {
      EXPECT_EQ(agent, HttpsUserAgent()) << c.name;
    }
  }
  // The program, its version and its home page, as CMakeLists.txt names them.
  EXPECT_EQ(std::string(HttpsUserAgent()), "Lumo/" LUMO_VERSION " (" LUMO_HOMEPAGE_URL ")");
  // Searching backwards from position 0 can match at the very start alone, so this is a
  // starts-with test.
  EXPECT_EQ(std::string(LUMO_HOMEPAGE_URL).rfind("https://", 0), 0u);
}

// The service's rules: a busy answer (429, 503) is asked again after its
// Retry-After, and a service that stays busy leaves no marker; one synced
// hit within 2 s is taken unasked; the list shows synced hits first; a
// tagged song is not looked for by its file name's words.
TEST_F(LrclibSearchTest, BusyServiceHitsAndTaggedSongs) {
  const int seconds = query_.durationSeconds;
  const std::string target = dir_ / "busy.lrc";
  const std::string tagged = dir_ / "tagged.m4a";
  std::filesystem::copy_file(test::TestData("tagged-ap.m4a"), tagged);
  const LrclibQuery tags = LrclibQueryFor(tagged);
  // Stops here if the tags were not read, because the last case would then test an untagged song.
  ASSERT_TRUE(tags.tagged);
  struct Case {
    const char* name;
    std::vector<Route> routes;
    LyricSearchOutcome outcome;
    const char* stored;        // nullptr: no file
    size_t shown;              // hits handed to the chooser (it picks the first)
    // The count shows what the outcome cannot. A service still busy on the second try gets 2
    // requests, so the field and word searches are skipped; the tagged song also gets 2, so no
    // word search follows.
    size_t requests;           // requests the service got
    std::string song = "";     // the song (the untagged one when empty)
  } cases[] = {
      {"429, then an answer after Retry-After",
       {{429, Get(), "{RETRY-AFTER:1}{THEN:200}" + Record(1, seconds, "\"[00:01.00]later\"")}},
       LyricSearchOutcome::kStored, "[00:01.00]later", 0, 2},
      {"503 without Retry-After, then an answer",
       {{503, Get(), "{THEN:200}" + Record(2, seconds, "\"[00:02.00]back\"")}},
       LyricSearchOutcome::kStored, "[00:02.00]back", 0, 2},
      {"still busy: no marker, searched again later",
       {{429, Get(), "{RETRY-AFTER:1}busy"}, {200, Search(), "[]"}, {200, Words(), "[]"}},
       LyricSearchOutcome::kUnreachable, nullptr, 0, 2},
      {"two hits within 2 s, one synced: taken unasked",
       {{404, Get(), "{}"},
        {200, Search(),
         "[" + Record(3, seconds + 1, "null") + "," + Record(4, seconds - 1, "\"[00:04.00]s\"") +
             "]"}},
       LyricSearchOutcome::kStored, "[00:04.00]s", 0, 2},
      {"the list: synced first, nearest first",
       {{404, Get(), "{}"},
        {200, Search(),
         "[" + Record(5, seconds, "null") + "," + Record(6, seconds + 90, "\"[00:06.00]far\"") +
             "," + Record(7, seconds + 30, "\"[00:07.00]near\"") + "]"}},
       LyricSearchOutcome::kStored, "[00:07.00]near", 3, 2},
      {"an instrumental hit: the empty marker",
       {{404, Get(), "{}"},
        {200, Search(),
         "[{\"id\":8,\"duration\":" + std::to_string(seconds) +
             ",\"instrumental\":true,\"syncedLyrics\":null,\"plainLyrics\":null}]"}},
       LyricSearchOutcome::kNothingChosen, "", 1, 2},
      {"a tagged song: no word search",
       {{404, LrclibGetUrl("", tags), "{}"}, {200, LrclibSearchUrl("", tags), "[]"}},
       LyricSearchOutcome::kNothingChosen, "", 0, 2, tagged},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(target);
    LyricServer server(c.routes);
    size_t shown = 0;
    LyricSearchOutcome outcome = RunLyricSearch(
        c.song.empty() ? song_ : c.song, target, Config(server.base()),
        [&](const std::vector<LyricHit>& h) {
          shown = h.size();
          // Picking the first hit tests the sorting: of 6 s plain, 96 s synced and 36 s synced,
          // the 36 s record must lead.
          return h.empty() ? -1 : 0;
        },
        nullptr);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(server.Requests().size(), c.requests) << c.name;
    if (c.stored) {
      ASSERT_TRUE(test::FileExists(target)) << c.name;
      EXPECT_EQ(test::ReadFile(target).substr(0, std::string(c.stored).size()), c.stored)
          << c.name;
    } else {
      EXPECT_FALSE(test::FileExists(target)) << c.name;
    }
  }
}

// The service first, then the sites: a service without an answer hands
// the search on to site A.
TEST_F(LrclibSearchTest, SourcesAreAskedInOrderAndNoneAsksNothing) {
  // All three answers are valid but empty, which is what passes the search on. Site A is then
  // asked for the bare title word and, after the pick, for the lyrics of song 9.
  LyricServer service({{404, Get(), "{}"}, {200, Search(), "[]"}, {200, Words(), "[]"}});
  LyricServer site({{200, "/search?q=%E6%99%B4%E5%A4%A9",
                     test::SiteAHit("9", "晴天", "周杰伦")},
                    {200, "/download/lrc/9", "[00:09.00]site\n"}});
  LyricSiteConfig config = Config(service.base());
  config.sources = ParseLyricSources("lrclib, siteA");
  config.siteA = site.base();
  std::string source;
  EXPECT_EQ(RunLyricSearch(song_, dir_ / "chain.lrc", config,
                           [](const std::vector<LyricHit>& h) { return h.empty() ? -1 : 0; },
                           nullptr, &source),
            LyricSearchOutcome::kStored);
  EXPECT_EQ(source, "siteA");
  // The exact lookup, the field search and the word search, once each.
  EXPECT_EQ(service.Requests().size(), 3u);

  EXPECT_EQ(ParseLyricSources("none"), std::vector<std::string>{});
  // Semicolons and spaces both separate names, case is ignored, and the given order is kept. The
  // repeated lrclib and the unknown name are dropped.
  EXPECT_EQ(ParseLyricSources("SiteB;lrclib lrclib bogus"),
            (std::vector<std::string>{"siteB", "lrclib"}));
  config.sources = ParseLyricSources("none");
  // Both addresses are still set in config, so the empty source list alone is enough to turn the
  // search off.
  EXPECT_FALSE(AnySiteConfigured(config));
  // The menu's switch turns the search off whatever the sources say.
  Settings settings;
  settings.lyricSiteA = site.base();
  EXPECT_TRUE(AnySiteConfigured(LyricSiteConfigFromSettings(settings)));
  settings.lyricSearch = 0;
  EXPECT_FALSE(AnySiteConfigured(LyricSiteConfigFromSettings(settings)));
  // Uses config with its empty source list, not the settings above. The search reports this
  // outcome itself, so a caller that skipped AnySiteConfigured still gets a clear answer.
  EXPECT_EQ(RunLyricSearch(song_, dir_ / "none.lrc", config, nullptr),
            LyricSearchOutcome::kNotConfigured);
}

}  // namespace
}  // namespace lumo
