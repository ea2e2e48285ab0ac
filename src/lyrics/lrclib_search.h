#pragma once
// The lyric search's turn at the lyrics service for one song: the exact
// lookup by the song's tags and length, then the field search and the word
// search; one record that fits the song's length is stored without
// asking, several go to the chooser.
#include <atomic>
#include <optional>
#include <string>

#include "lyrics/lrclib.h"
#include "lyrics/lyric_search.h"
#include "platform/https_client.h"

namespace lumo {

// Shared by the search's sources: the fetcher's options of a search, and
// the empty file that marks a song as searched.
HttpsOptions LyricFetchOptions(const LyricSiteConfig& config, const std::atomic<bool>* cancel);
bool WriteEmptyLyricMarker(const std::string& target);
// True when the search was asked to stop.
bool SearchCancelled(const std::atomic<bool>* cancel);
// What the chooser's answer settles: nothing when it picked one of the
// `hitCount` hits (go on and store it); the user's "none" writes the empty
// marker; a chooser taken down or an answer beyond the hits writes nothing.
std::optional<LyricSearchOutcome> SettleChoice(int choice, size_t hitCount,
                                               const std::string& target,
                                               const std::atomic<bool>* cancel);

// What the service is asked about the song at `songPath`: title, artist
// and album from its tags (title and artist from the file name, "ARTIST -
// TITLE" or just the title, when the tags hold none), its length, and its
// search words.
LrclibQuery LrclibQueryFor(const std::string& songPath);

// Asks the service at `config.lrclib`; the outcome when it settled the
// search (stored, the empty marker of an instrumental or of a closed
// list, a failed write, cancelled), nothing when the search should go on
// with the next source. `*answered` becomes true when the service
// answered at all (a 5xx answer does not count); `*unavailable` (when
// given) true when it stayed busy (429, 503) after waiting for it once.
std::optional<LyricSearchOutcome> SearchLrclib(const std::string& songPath,
                                               const std::string& target,
                                               const LyricSiteConfig& config,
                                               const LyricHitChooser& choose,
                                               const std::atomic<bool>* cancel, bool* answered,
                                               bool* unavailable = nullptr);

// The longest wait for a busy service's Retry-After (seconds).
inline constexpr int kLrclibMaxRetryWait = 10;

}  // namespace lumo
