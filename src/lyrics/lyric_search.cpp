/*
 * Turns a song's path into a stored lyric file, or into an outcome that says why there is none.
 * RunLyricSearch walks the configured sources in order; a source that settles the search returns
 * an outcome, and an empty optional passes control to the next. For a site, the hits go through
 * the chooser, SettleChoice, the download and the store. One deadline and one cancel flag travel
 * with the requests, and the flag is checked again between steps. An empty target file marks a
 * song as searched, so outcomes that should leave it searchable write no file.
 */
#include "lyrics/lyric_search.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "lyrics/lrclib_search.h"
#include "platform/code_page.h"
#include "platform/error_log.h"
#include "platform/file_system.h"
#include "platform/https_client.h"
#include "settings/settings.h"
#include "text/lyric_store.h"

namespace lumo {

namespace {

// A base address as configured, without surrounding blanks or trailing "/".
std::string TrimBase(std::string base) {
  size_t first = base.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  base = base.substr(first, base.find_last_not_of(" \t") - first + 1);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The reference points into `config`, which must outlive its use.
const std::string& BaseOf(const LyricSiteConfig& config, LyricSite site) {
  return site == LyricSite::kA ? config.siteA : config.siteB;
}

// Asks one site for every word, until a request gets no answer at all.
void SearchSite(HttpsClient& client, LyricSite site, const std::string& base,
                const std::vector<std::string>& words, LyricHits* found,
                const std::atomic<bool>* cancel) {
  client.Connect(base);  // when this fails, every request below fails too
  for (const std::string& word : words) {
    if (SearchCancelled(cancel)) break;
    HttpsResponse page;
    if (!client.Get(SearchUrl(site, base, word), false, &page)) {
      if (page.status == 0) break;  // no answer: the other words would wait as long
      continue;
    }
    // Even a 404 counts as an answer, but a 5xx does not: if nothing else answers, the song stays
    // searchable instead of getting the empty marker.
    if (page.status < 500) found->answered = true;
    if (site == LyricSite::kA) {
      ParseSiteA(word, page.body, base, &found->hits);
    } else {
      ParseSiteB(word, page.body, &found->hits);
    }
  }
  // Reached after an early break too; FindLyricHits uses the same client for the other site next.
  client.Close();
}

// One site's part of the search: hits, the chooser, download, store;
// nothing when the site gave no hit.
std::optional<LyricSearchOutcome> SearchOneSite(const std::string& songPath,
                                                const std::string& target, LyricSite site,
                                                const LyricSiteConfig& config,
                                                const LyricHitChooser& choose,
                                                const std::atomic<bool>* cancel, bool* answered) {
  // With the other site's address blanked, FindLyricHits cannot fall through from A to B, so the
  // order of `sources` alone decides who is asked next.
  LyricSiteConfig only = config;
  (site == LyricSite::kA ? only.siteB : only.siteA).clear();
  LyricHits found = FindLyricHits(LyricSongName(songPath), only, cancel);
  if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
  // Only ever set here, so one source's answer still counts after a later source stays silent.
  if (found.answered) *answered = true;
  if (found.hits.empty()) return std::nullopt;
  // Without a chooser the result is -1, which SettleChoice treats as the user picking none.
  int choice = choose ? choose(found.hits) : -1;
  // An empty result means `choice` is a valid index, so the cast below gets no negative number.
  if (auto settled = SettleChoice(choice, found.hits.size(), target, cancel)) return settled;
  std::string body;
  only.deadline = std::chrono::steady_clock::time_point::max();  // the pick took the user's time
  // A false return covers cancellation as well as failure; the flag tells them apart.
  if (!DownloadLyrics(found, static_cast<size_t>(choice), only, &body, cancel)) {
    return SearchCancelled(cancel) ? LyricSearchOutcome::kCancelled : LyricSearchOutcome::kDownloadFailed;
  }
  return StoreDownloadedLyrics(body, target) ? LyricSearchOutcome::kStored
                                             : LyricSearchOutcome::kWriteFailed;
}

}  // namespace

// The cancel flag is passed on as a pointer, so it must outlive the client built from these
// options. A deadline left at its default sets no limit for the search as a whole.
HttpsOptions LyricFetchOptions(const LyricSiteConfig& config, const std::atomic<bool>* cancel) {
  HttpsOptions options;
  options.caFile = config.caFile;
  options.errorLogPath = config.errorLogPath;
  options.connectTimeoutMs = config.connectTimeoutMs;
  options.totalTimeoutMs = config.totalTimeoutMs;
  options.maxBodyBytes = config.maxBodyBytes;
  options.deadline = config.deadline;
  options.cancel = cancel;
  return options;
}

// A null flag means the search cannot be cancelled.
bool SearchCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// An existing file is left alone and counts as success, so lyrics that arrived during the search
// are not replaced by the empty marker.
bool WriteEmptyLyricMarker(const std::string& target) {
  return PathExists(target) || ReplaceFileContents(target, "");
}

// Empty when the download may go ahead. With 3 hits, 0 to 2 give the empty result, 3 gives
// kNoSuchHit, -1 writes the marker and -2 gives kCancelled.
std::optional<LyricSearchOutcome> SettleChoice(int choice, size_t hitCount,
                                               const std::string& target,
                                               const std::atomic<bool>* cancel) {
  // Only the user's own "none" marks the song as searched: a chooser taken
  // down (the program quitting) or an answer beyond the hits writes nothing.
  if (SearchCancelled(cancel) || choice < -1) return LyricSearchOutcome::kCancelled;
  if (choice >= 0 && static_cast<size_t>(choice) < hitCount) return std::nullopt;
  // With no hits at all, a choice of 0 or more falls through to the marker, since there was
  // nothing to pick.
  if (choice >= 0 && hitCount > 0) return LyricSearchOutcome::kNoSuchHit;
  return WriteEmptyLyricMarker(target) ? LyricSearchOutcome::kNothingChosen
                                       : LyricSearchOutcome::kWriteFailed;
}

// Case is ignored and each known name is stored in one fixed spelling, which the later comparisons
// rely on. "SiteB, lrclib;siteb" gives "siteB", "lrclib": the blank after the comma yields an
// empty name, which is unknown, and the last entry is a duplicate.
std::vector<std::string> ParseLyricSources(const std::string& value) {
  std::vector<std::string> sources;
  std::string name;
  auto take = [&] {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* known = lower == "lrclib" ? "lrclib"
                        : lower == "sitea" ? "siteA"
                        : lower == "siteb" ? "siteB"
                                           : nullptr;
    if (known && std::find(sources.begin(), sources.end(), known) == sources.end())
      sources.push_back(known);
    name.clear();
  };
  for (char c : value) {
    if (c == ',' || c == ' ' || c == '\t' || c == ';') {
      take();
    } else {
      name += c;
    }
  }
  // The last name has no separator after it, so it is taken here.
  take();
  return sources;
}

// A source needs both its name in the order and an address. RunLyricSearch tests the same pairs,
// so true means its loop has something to ask.
bool AnySiteConfigured(const LyricSiteConfig& config) {
  for (const std::string& source : config.sources) {
    if (source == "lrclib" && !config.lrclib.empty()) return true;
    if (source == "siteA" && !config.siteA.empty()) return true;
    if (source == "siteB" && !config.siteB.empty()) return true;
  }
  return false;
}

LyricSiteConfig LyricSiteConfigFromSettings(const Settings& settings) {
  LyricSiteConfig config;
  // Switched off (the menu), no source is asked.
  config.sources = settings.lyricSearch != 0 ? ParseLyricSources(settings.lyricSources)
                                             : std::vector<std::string>{};
  config.lrclib = TrimBase(settings.lrclibBase);
  config.siteA = TrimBase(settings.lyricSiteA);
  config.siteB = TrimBase(settings.lyricSiteB);
  config.caFile = settings.lyricCaFile;
  const std::string& iniPath = settings.iniPath;
  // "/home/u/a.ini" gives "/home/u/Error.log"; a bare "a.ini" gives "./Error.log".
  size_t slash = iniPath.rfind('/');
  config.errorLogPath =
      (slash == std::string::npos ? std::string(".") : iniPath.substr(0, slash)) + "/Error.log";
  return config;
}

std::string LyricSongName(const std::string& songPath) {
  size_t slash = FindLastSeparator(songPath, '/');
  std::string name = slash == std::string::npos ? songPath : songPath.substr(slash + 1);
  // The dot is looked for after the directories are cut off, so a dot in a folder name does not
  // count. Only the last extension goes: "A.B.mp3" gives "A.B".
  size_t dot = FindLastSeparator(name, '.');
  // The path's bytes become text only here, as they are shown.
  return PathTextShown(dot == std::string::npos ? name : name.substr(0, dot));
}

LyricHits FindLyricHits(const std::string& songName, const LyricSiteConfig& config,
                        const std::atomic<bool>* cancel) {
  LyricHits found;
  std::vector<std::string> words = LyricSearchWords(songName);
  // A name made only of separators, such as " - ", has no words. Counting it as answered lets the
  // search end with the marker rather than as unreachable.
  if (words.empty()) {
    found.answered = true;  // nothing to ask: nothing can be found either
    return found;
  }
  HttpsClient client(LyricFetchOptions(config, cancel));
  if (!config.siteA.empty()) {
    found.site = LyricSite::kA;
    SearchSite(client, LyricSite::kA, config.siteA, words, &found, cancel);
  }
  // `site` must match the hits, because DownloadLyrics takes both the address and the path from
  // it. B is asked only while the list is empty, so hits of the two sites do not mix.
  if (found.hits.empty() && !config.siteB.empty() && !SearchCancelled(cancel)) {
    found.site = LyricSite::kB;
    SearchSite(client, LyricSite::kB, config.siteB, words, &found, cancel);
  }
  return found;
}

bool DownloadLyrics(const LyricHits& found, size_t index, const LyricSiteConfig& config,
                    std::string* body, const std::atomic<bool>* cancel) {
  // Cleared first, so the body is empty after each failure.
  body->clear();
  if (index >= found.hits.size()) return false;
  const std::string& base = BaseOf(config, found.site);
  HttpsClient client(LyricFetchOptions(config, cancel));
  client.Connect(base);
  HttpsResponse response;
  if (!client.Get(DownloadUrl(found.site, base, found.hits[index].id), false, &response)) {
    return false;
  }
  // Get can succeed with an error status, and an error page must not be stored as lyrics.
  if (response.status < 200 || response.status > 299) {
    LogError(config.errorLogPath, "HttpStatus=%d\n", response.status);
    return false;
  }
  *body = std::move(response.body);
  return true;
}

bool StoreDownloadedLyrics(const std::string& body, const std::string& target) {
  switch (StoreLyricText(body, target)) {
    case LyricStoreResult::kWritten:
      return true;
    // Not a failure: the result is then that of writing the raw bytes.
    case LyricStoreResult::kNotUnicode:
      return ReplaceFileContents(target, body);
    case LyricStoreResult::kWriteFailed:
      break;
  }
  return false;
}

LyricSearchOutcome RunLyricSearch(const std::string& songPath, const std::string& target,
                                  const LyricSiteConfig& settings, const LyricHitChooser& choose,
                                  const std::atomic<bool>* cancel, std::string* answeredBy) {
  if (!AnySiteConfigured(settings)) return LyricSearchOutcome::kNotConfigured;
  // A copy, so the deadline does not reach the caller's configuration.
  LyricSiteConfig config = settings;
  // One deadline is shared by all sources: with 30000 ms, a first source that takes 20 s leaves 10
  // s for the rest. A negative time-out counts as 0.
  config.deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(std::max(0L, settings.searchTimeoutMs));
  bool answered = false;
  bool siteAsked = false;
  bool unavailable = false;  // the service stayed busy: the song is searched again later
  for (const std::string& source : config.sources) {
    std::optional<LyricSearchOutcome> outcome;
    if (source == "lrclib" && !config.lrclib.empty()) {
      outcome = SearchLrclib(songPath, target, config, choose, cancel, &answered, &unavailable);
    } else if ((source == "siteA" && !config.siteA.empty()) ||
               (source == "siteB" && !config.siteB.empty())) {
      siteAsked = true;
      outcome = SearchOneSite(songPath, target, source == "siteA" ? LyricSite::kA : LyricSite::kB,
                              config, choose, cancel, &answered);
    }
    // Failures settle the search too: a failed download or a pick of none does not move on to the
    // next source.
    if (outcome) {
      if (answeredBy) *answeredBy = source;
      return *outcome;
    }
    if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
  }
  // A busy service outweighs other answers: if it stayed busy and a site answered without hits, no
  // marker is written.
  if (!answered || unavailable) return LyricSearchOutcome::kUnreachable;
  // Nothing anywhere: a site's list is shown empty, as it always was.
  if (siteAsked && choose) choose({});
  // The chooser may have been closed by a cancellation while it showed the empty list; the marker
  // must not be written then.
  if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
  return WriteEmptyLyricMarker(target) ? LyricSearchOutcome::kNothingChosen
                                  : LyricSearchOutcome::kWriteFailed;
}

}  // namespace lumo
