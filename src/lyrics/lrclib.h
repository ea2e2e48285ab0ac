#pragma once
// The open lyrics service (LRCLIB) as the lyric search sees it: the
// addresses of its two lookups, the reading of its JSON records, and the
// lyric file a record becomes. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// One record of the service; texts in UTF-8.
struct LrclibRecord {
  int64_t id = 0;
  std::string trackName;
  std::string artistName;
  std::string albumName;
  double duration = -1;  // seconds; -1 when the record gives none
  bool instrumental = false;
  std::string plainLyrics;   // "" when null
  std::string syncedLyrics;  // LRC text; "" when null
};

// Reads one record (the answer of /api/get) or an array of records (the
// answer of /api/search). False, with `why`, for anything that is not
// that: malformed or too deeply nested JSON, a wrong type, a record
// without a numeric id, a text longer than the body limit allows. Never
// throws.
bool ParseLrclibRecord(std::string_view json, LrclibRecord* record, std::string* why = nullptr);
bool ParseLrclibRecords(std::string_view json, std::vector<LrclibRecord>* records,
                        std::string* why = nullptr);

// What the service is asked about a song.
struct LrclibQuery {
  std::string title;   // UTF-8
  std::string artist;  // UTF-8
  std::string album;   // UTF-8; may be empty
  int durationSeconds = 0;
  std::string words;  // the search words joined by spaces (the "q" search)
  bool tagged = false;  // title or artist came from the song's tags
};

// The lookup of one exact record, the field search and the word search.
// Values are percent-encoded.
std::string LrclibGetUrl(const std::string& base, const LrclibQuery& query);
std::string LrclibSearchUrl(const std::string& base, const LrclibQuery& query);
std::string LrclibWordSearchUrl(const std::string& base, const LrclibQuery& query);

// The durations the service takes (seconds); others are left out.
inline constexpr int kLrclibMinDuration = 1, kLrclibMaxDuration = 3600;

// The record among `records` taken without asking: the only one with
// synced lyrics whose duration is within 2 s of the song's; -1 when none
// or several are.
int LrclibOnlyMatch(const std::vector<LrclibRecord>& records, int songSeconds);
// The order the pick dialog shows records in: synced ones first, then by
// how far their duration is from the song's (records without one last).
void SortLrclibRecords(std::vector<LrclibRecord>* records, int songSeconds);

// True when the record carries something to store: lyrics, or the
// instrumental mark.
bool LrclibHasLyrics(const LrclibRecord& record);

// The lyric file a record becomes (UTF-8): its synced lyrics; else its
// plain lyrics as lines evenly paced over `songSeconds` (the record's own
// duration when the song's is unknown); "" for an instrumental (the empty
// marker).
std::string LrclibLyricFile(const LrclibRecord& record, int songSeconds);

}  // namespace lumo
