/*
 * Searches the lyrics service for one song and stores what it finds as the song's lyric file.
 * LrclibQueryFor gathers title, artist, album, length and search words from the tags, the file
 * name and the audio format. SearchLrclib asks for the exact record first, then runs the field
 * search and, if that brings nothing usable, the word search. A single record of fitting length is
 * taken directly; otherwise the chooser decides, and StoreRecord writes the result. All requests
 * share one client and one `silent` flag, which stops further requests once the service has failed
 * to respond.
 */
#include "lyrics/lrclib_search.h"

#include "engine/song_file.h"
#include "lyrics/lyric_sites.h"
#include "platform/code_page.h"
#include "platform/error_log.h"
#include "tags/tag_record.h"

namespace lumo {

namespace {

// Only ASCII spaces are removed; a text made up of nothing else becomes empty, which lets the
// query fall back to the file name.
std::string Trimmed(std::string text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A record as a row of the result dialog.
LyricHit HitOf(const LrclibRecord& r) {
  LyricHit hit;
  hit.id = std::to_string(r.id);
  hit.title = r.trackName;
  hit.artist = r.artistName;
  hit.album = r.albumName;
  // Rounds to the nearest second, so 215.5 shows as 216; an unknown length stays -1.
  hit.durationSeconds = r.duration < 0 ? -1 : static_cast<int>(r.duration + 0.5);
  hit.synced = r.syncedLyrics.empty() ? 0 : 1;
  return hit;
}

// Stores the record as the song's lyric file (an instrumental as the
// empty marker).
LyricSearchOutcome StoreRecord(const LrclibRecord& record, int songSeconds,
                               const std::string& target) {
  std::string text = LrclibLyricFile(record, songSeconds);
  // Empty text comes from an instrumental or from plain lyrics holding only blank lines. Success
  // is then reported as kNothingChosen, not kStored.
  if (text.empty()) {
    return WriteEmptyLyricMarker(target) ? LyricSearchOutcome::kNothingChosen
                                         : LyricSearchOutcome::kWriteFailed;
  }
  return StoreDownloadedLyrics(text, target) ? LyricSearchOutcome::kStored
                                             : LyricSearchOutcome::kWriteFailed;
}

// One request; the body when the service answered 200 (it counts as an
// answer once it has been read). A 404 is an answer with nothing in it;
// anything else is logged. After a request without any answer, `*silent`
// is true and the service is not asked again.
bool Ask(HttpsClient& client, const std::string& url, const LyricSiteConfig& config, bool* answered,
         bool* silent, std::string* body) {
  // `body` is changed only when the result is true. `*answered` is left to the caller on a 200,
  // because the body may still prove unreadable.
  HttpsResponse response;
  if (*silent) return false;
  if (!client.Get(url, false, &response)) {
    *silent = response.status == 0;  // it would not answer the next request either
    return false;
  }
  if (response.status == 404) *answered = true;
  if (response.status == 200) {
    *body = std::move(response.body);
    return true;
  }
  if (response.status != 404) LogError(config.errorLogPath, "HttpStatus=%d\n", response.status);
  return false;
}

}  // namespace

// Tags take precedence and the file name fills the gaps, but the search words come from the name
// in either case.
LrclibQuery LrclibQueryFor(const std::string& songPath) {
  LrclibQuery q;
  TagRecord tags;
  if (ReadTags(songPath, &tags) == 0) {
    q.title = AnsiToUtf8(Trimmed(tags.title));
    q.artist = AnsiToUtf8(Trimmed(tags.artist));
    q.album = AnsiToUtf8(Trimmed(tags.album));
  }
  const std::string name = LyricSongName(songPath);
  if (q.title.empty()) {
    // Splits at the first " - ": "Singer - Song" gives artist "Singer" and title "Song". An artist
    // already taken from the tags is kept.
    size_t dash = name.find(" - ");
    if (dash != std::string::npos) {
      if (q.artist.empty()) q.artist = AnsiToUtf8(Trimmed(name.substr(0, dash)));
      q.title = AnsiToUtf8(Trimmed(name.substr(dash + 3)));
    } else {
      q.title = AnsiToUtf8(Trimmed(name));
    }
  }
  StreamFormat format;
  // If the probe fails or the rate is 0, the length stays 0: the division is avoided and the exact
  // lookup sends no duration.
  if (ProbeSong(songPath, &format) == 0 && format.sampleRate != 0) {
    // Widened to 64 bits before multiplying, as the product can pass the int range. A count of
    // 10000 at 44100 Hz gives 232 s, or 464 s with sbr set.
    q.durationSeconds = static_cast<int>(static_cast<int64_t>(format.sampleCount) * 1024 *
                                         (format.sbr ? 2 : 1) / format.sampleRate);
  }
  for (const std::string& word : LyricSearchWords(name)) {
    if (!q.words.empty()) q.words += ' ';
    q.words += word;
  }
  return q;
}

// An empty result means that there was nothing to ask or that no record with lyrics was found; a
// stored, cancelled or failed search gives an outcome.
std::optional<LyricSearchOutcome> SearchLrclib(const std::string& songPath,
                                               const std::string& target,
                                               const LyricSiteConfig& config,
                                               const LyricHitChooser& choose,
                                               const std::atomic<bool>* cancel, bool* answered) {
  const LrclibQuery q = LrclibQueryFor(songPath);
  if (q.title.empty() && q.words.empty()) return std::nullopt;
  HttpsClient client(LyricFetchOptions(config, cancel));
  client.Connect(config.lrclib);
  std::string body, why;
  bool silent = false;

  // The exact record first.
  if (!q.title.empty() &&
      Ask(client, LrclibGetUrl(config.lrclib, q), config, answered, &silent, &body)) {
    LrclibRecord record;
    if (!ParseLrclibRecord(body, &record, &why)) {
      // An unreadable record is logged and does not end the search; the lookups below still run.
      LogError(config.errorLogPath, "LrclibRecord=%s\n", why.c_str());
    } else {
      *answered = true;
      // An exact record with lyrics is stored without asking the user. One without lyrics counts
      // as an answer, and the search goes on.
      if (LrclibHasLyrics(record)) return StoreRecord(record, q.durationSeconds, target);
    }
  }
  if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;

  // Then the searches: by title and artist, then by the words.
  std::vector<LrclibRecord> records;
  std::vector<std::string> urls;
  if (!q.title.empty()) urls.push_back(LrclibSearchUrl(config.lrclib, q));
  if (!q.words.empty()) urls.push_back(LrclibWordSearchUrl(config.lrclib, q));
  // Once `silent` is set, Ask returns at once, so the remaining addresses pass without a request.
  for (const std::string& url : urls) {
    if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
    body.clear();
    if (!Ask(client, url, config, answered, &silent, &body)) continue;
    std::vector<LrclibRecord> found;
    if (!ParseLrclibRecords(body, &found, &why)) {
      LogError(config.errorLogPath, "LrclibRecords=%s\n", why.c_str());
      continue;
    }
    *answered = true;
    for (LrclibRecord& r : found) {
      // Records with nothing to store are dropped here, so they are neither matched nor offered to
      // the chooser.
      if (LrclibHasLyrics(r)) records.push_back(std::move(r));
    }
    // The word search is asked only when the field search left no usable record.
    if (!records.empty()) break;
  }
  client.Close();
  if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
  if (records.empty()) return std::nullopt;

  int pick = LrclibOnlyMatch(records, q.durationSeconds);
  if (pick < 0) {
    std::vector<LyricHit> hits;
    hits.reserve(records.size());
    // Rows keep the order of `records`, so the index the chooser returns can be used on either
    // list.
    for (const LrclibRecord& r : records) hits.push_back(HitOf(r));
    pick = choose ? choose(hits) : -1;
    // Without a chooser the pick is still -1 here. Any outcome SettleChoice returns ends the
    // search; `pick` is used as an index only when it returns none.
    if (auto settled = SettleChoice(pick, records.size(), target, cancel)) return settled;
  }
  return StoreRecord(records[static_cast<size_t>(pick)], q.durationSeconds, target);
}

}  // namespace lumo
