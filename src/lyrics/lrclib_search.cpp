#include "lyrics/lrclib_search.h"

#include <algorithm>
#include <chrono>
#include <thread>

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

// What the service's answers told so far.
struct ServiceState {
  bool* answered;     // it answered (200 or 404)
  bool* unavailable;  // it stayed busy (429, 503) after waiting once
  bool silent = false;  // a request got no answer at all: it is not asked again
};

// Waits the seconds a busy answer asked for (1 when it named none, at
// most kLrclibMaxRetryWait), in short steps that a cancel or the search's
// deadline ends. False when the wait was cut short.
bool WaitToRetry(const HttpsResponse& busy, const LyricSiteConfig& config,
                 const std::atomic<bool>* cancel) {
  using Clock = std::chrono::steady_clock;
  const int seconds = std::clamp(busy.retryAfterSeconds < 0 ? 1 : busy.retryAfterSeconds, 0,
                                 kLrclibMaxRetryWait);
  const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
  if (until > config.deadline) return false;
  while (Clock::now() < until) {
    if (SearchCancelled(cancel)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool IsBusy(int status) { return status == 429 || status == 503; }

// One request; the body when the service answered 200 (it counts as an
// answer once it has been read). A 404 is an answer with nothing in it; a
// busy answer (429, 503) is asked once more after its Retry-After, and
// when still busy leaves the service unavailable; anything else is
// logged. After a request without any answer the service is silent and
// not asked again.
bool Ask(HttpsClient& client, const std::string& url, const LyricSiteConfig& config,
         const std::atomic<bool>* cancel, ServiceState* state, std::string* body) {
  HttpsResponse response;
  if (state->silent || *state->unavailable) return false;
  bool ok = client.Get(url, false, &response);
  if (ok && IsBusy(response.status) && WaitToRetry(response, config, cancel)) {
    ok = client.Get(url, false, &response);
  }
  if (!ok) {
    state->silent = response.status == 0;  // it would not answer the next request either
    return false;
  }
  bool* answered = state->answered;
  if (IsBusy(response.status)) {
    *state->unavailable = true;
    LogError(config.errorLogPath, "HttpStatus=%d\n", response.status);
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

LrclibQuery LrclibQueryFor(const std::string& songPath) {
  LrclibQuery q;
  TagRecord tags;
  if (ReadTags(songPath, &tags) == 0) {
    q.title = AnsiToUtf8(Trimmed(tags.title));
    q.artist = AnsiToUtf8(Trimmed(tags.artist));
    q.album = AnsiToUtf8(Trimmed(tags.album));
    q.tagged = !q.title.empty() || !q.artist.empty();
  }
  const std::string name = LyricSongName(songPath);
  if (q.title.empty()) {
    size_t dash = name.find(" - ");
    if (dash != std::string::npos) {
      if (q.artist.empty()) q.artist = AnsiToUtf8(Trimmed(name.substr(0, dash)));
      q.title = AnsiToUtf8(Trimmed(name.substr(dash + 3)));
    } else {
      q.title = AnsiToUtf8(Trimmed(name));
    }
  }
  StreamFormat format;
  if (ProbeSong(songPath, &format) == 0 && format.sampleRate != 0) {
    // Rounded to the nearest second, as the service rounds its own.
    const int64_t samples = static_cast<int64_t>(format.sampleCount) * 1024 * (format.sbr ? 2 : 1);
    q.durationSeconds = static_cast<int>((samples + format.sampleRate / 2) / format.sampleRate);
  }
  for (const std::string& word : LyricSearchWords(name)) {
    if (!q.words.empty()) q.words += ' ';
    q.words += word;
  }
  return q;
}

namespace {

// The searches: by title and artist, then, for a song without tags, by
// the words of its file name; the records with lyrics of the first that
// has any. False when the search was cancelled.
bool SearchRecords(HttpsClient& client, const LrclibQuery& q, const LyricSiteConfig& config,
                   const std::atomic<bool>* cancel, ServiceState* state,
                   std::vector<LrclibRecord>* records) {
  std::vector<std::string> urls;
  if (!q.title.empty()) urls.push_back(LrclibSearchUrl(config.lrclib, q));
  if (!q.words.empty() && !q.tagged) urls.push_back(LrclibWordSearchUrl(config.lrclib, q));
  std::string body, why;
  for (const std::string& url : urls) {
    if (SearchCancelled(cancel)) return false;
    body.clear();
    if (!Ask(client, url, config, cancel, state, &body)) continue;
    std::vector<LrclibRecord> found;
    if (!ParseLrclibRecords(body, &found, &why)) {
      LogError(config.errorLogPath, "LrclibRecords=%s\n", why.c_str());
      continue;
    }
    *state->answered = true;
    for (LrclibRecord& r : found) {
      if (LrclibHasLyrics(r)) records->push_back(std::move(r));
    }
    if (!records->empty()) break;
  }
  return !SearchCancelled(cancel);
}

// One synced record that fits the song is stored unasked; otherwise the
// chooser gets them all, synced first, nearest first.
LyricSearchOutcome PickAndStore(std::vector<LrclibRecord>& records, int songSeconds,
                                const std::string& target, const LyricHitChooser& choose,
                                const std::atomic<bool>* cancel) {
  int pick = LrclibOnlyMatch(records, songSeconds);
  if (pick < 0) {
    SortLrclibRecords(&records, songSeconds);
    std::vector<LyricHit> hits;
    hits.reserve(records.size());
    for (const LrclibRecord& r : records) hits.push_back(HitOf(r));
    pick = choose ? choose(hits) : -1;
    if (auto settled = SettleChoice(pick, records.size(), target, cancel)) return *settled;
  }
  return StoreRecord(records[static_cast<size_t>(pick)], songSeconds, target);
}

}  // namespace

std::optional<LyricSearchOutcome> SearchLrclib(const std::string& songPath,
                                               const std::string& target,
                                               const LyricSiteConfig& config,
                                               const LyricHitChooser& choose,
                                               const std::atomic<bool>* cancel, bool* answered,
                                               bool* unavailable) {
  const LrclibQuery q = LrclibQueryFor(songPath);
  if (q.title.empty() && q.words.empty()) return std::nullopt;
  HttpsClient client(LyricFetchOptions(config, cancel));
  client.Connect(config.lrclib);
  std::string body, why;
  bool busy = false;
  ServiceState state{answered, unavailable != nullptr ? unavailable : &busy};

  // The exact record first.
  if (!q.title.empty() &&
      Ask(client, LrclibGetUrl(config.lrclib, q), config, cancel, &state, &body)) {
    LrclibRecord record;
    if (!ParseLrclibRecord(body, &record, &why)) {
      LogError(config.errorLogPath, "LrclibRecord=%s\n", why.c_str());
    } else {
      *answered = true;
      if (LrclibHasLyrics(record)) return StoreRecord(record, q.durationSeconds, target);
    }
  }
  if (SearchCancelled(cancel)) return LyricSearchOutcome::kCancelled;
  std::vector<LrclibRecord> records;
  const bool searched = SearchRecords(client, q, config, cancel, &state, &records);
  client.Close();
  if (!searched) return LyricSearchOutcome::kCancelled;
  if (records.empty()) return std::nullopt;
  return PickAndStore(records, q.durationSeconds, target, choose, cancel);
}

}  // namespace lumo
