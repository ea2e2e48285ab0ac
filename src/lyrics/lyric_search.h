#pragma once
// The lyric search for one song: the sites are asked for each word of the
// song's name, the user picks a hit, the chosen LRC file is downloaded and
// stored in the lyrics folder. Plain blocking code; the lyric search
// worker (lyric_search_worker.h) runs it on its thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lyrics/lyric_sites.h"

namespace lumo {

struct Settings;

// What a search needs to know, taken from the settings on the
// user-interface thread when the search is asked for.
struct LyricSiteConfig {
  // The sources in the order they are asked: "lrclib", "siteA", "siteB".
  std::vector<std::string> sources{"siteA", "siteB"};
  std::string lrclib;        // the lyrics service's base address; empty: not asked
  std::string siteA;         // base address ("https://host[:port]"); empty: not asked
  std::string siteB;         // the same for site B
  std::string caFile;        // a certificate file trusted besides the system's
  std::string errorLogPath;  // where the web access logs its failures
  // Each request's time-outs; a site that does not answer one request is
  // not asked again in the same search.
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  // The whole search, up to the list of hits (the time the user takes to
  // pick and the download after it do not count): its requests stop then.
  long searchTimeoutMs = 30000;
  // Set by RunLyricSearch from searchTimeoutMs.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  size_t maxBodyBytes = 8 * 1024 * 1024;
};

// The configuration of `settings` as they are at the moment
// ("LyricSources", "LrclibBase", "LyricSiteA", "LyricSiteB",
// "LyricCaFile"; "Error.log" beside the settings file). User-interface
// thread.
LyricSiteConfig LyricSiteConfigFromSettings(const Settings& settings);

// The source names of a "LyricSources" value, in order, each once;
// unknown names and "none" are left out.
std::vector<std::string> ParseLyricSources(const std::string& value);

// True when at least one source in the order has a base address.
bool AnySiteConfigured(const LyricSiteConfig& config);

// The hits of a search and where they came from.
struct LyricHits {
  std::vector<LyricHit> hits;
  LyricSite site = LyricSite::kA;  // the site whose pages gave the hits
  bool answered = false;           // some site answered a search request
};

// Asks site A for every word of `songName` (the file name without its
// extension, ANSI code page) and, when that gave no hit, site B. A site
// without a base address is skipped. `cancel` stops it early.
LyricHits FindLyricHits(const std::string& songName, const LyricSiteConfig& config,
                        const std::atomic<bool>* cancel = nullptr);

// Downloads hit `index` from the site of `found`; true with the body when
// the site answered with a 2xx status and the whole body.
bool DownloadLyrics(const LyricHits& found, size_t index, const LyricSiteConfig& config,
                    std::string* body, const std::atomic<bool>* cancel = nullptr);

// Stores a downloaded body as the lyric file `target`: Unicode text is
// converted to the ANSI code page, anything else is written unchanged.
// True when the file was written.
bool StoreDownloadedLyrics(const std::string& body, const std::string& target);

// Shows the hits and answers the index picked, -1 when the user picked
// none, or kResultDialogAbandoned (or any other negative value) when it
// was taken down without the user's answer.
using LyricHitChooser = std::function<int(const std::vector<LyricHit>& hits)>;

enum class LyricSearchOutcome {
  kStored,          // a hit was picked, downloaded and stored at the target
  kNothingChosen,   // the sites answered; nothing found or picked: an empty file marks the song
  kUnreachable,     // no site answered: no file, the song stays searchable
  kDownloadFailed,  // the picked hit could not be downloaded: no file
  kWriteFailed,     // the lyric file could not be written
  kNotConfigured,   // no site configured: nothing asked, no file
  kCancelled,       // stopped from outside, or the chooser gave no answer: no file
  kNoSuchHit        // the chooser answered a hit that is not there: no file
};

// The whole search for the song at `songPath` into the lyric file
// `target`: each source in order until one finds something (the lyrics
// service: the exact lookup, then its searches, one match taken without
// asking; a site: words, hits, the chooser, download), then store.
// `answeredBy` (optional) receives the source that gave the result.
LyricSearchOutcome RunLyricSearch(const std::string& songPath, const std::string& target,
                                  const LyricSiteConfig& config, const LyricHitChooser& choose,
                                  const std::atomic<bool>* cancel = nullptr,
                                  std::string* answeredBy = nullptr);

// The song name searched for: the file name of `songPath` without its
// extension, as shown (PathTextShown).
std::string LyricSongName(const std::string& songPath);

}  // namespace lumo
