/*
 * Turns JSON replies from a lyrics service into records, builds the request URLs, and chooses
 * among records or makes LRC text of one. A reply passes the zero-byte and nesting checks, then
 * the JSON parser, then the field readers, which fill a local record that reaches the caller only
 * when everything in it was accepted. The parsed records can then go to the matching or sorting
 * functions, and a chosen one to the function that returns its synced text or times its plain
 * text. The functions share no mutable state, so each depends on its arguments alone.
 */
#include "lyrics/lrclib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "lyrics/lyric_sites.h"

namespace lumo {

namespace {

using Json = nlohmann::json;

// Records are flat; anything nested deeper is refused before parsing.
constexpr int kMaxDepth = 16;
// A value longer than this is not lyrics.
constexpr size_t kMaxUrlValue = 1024;

// Returns false so that a caller can give the reason and fail in one statement; `why` may be null
// when no reason is wanted.
bool Refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// Counts open brackets outside strings and stops at the first one past `limit`: with 16, a
// seventeenth nested "[" or "{" fails. Whether brackets pair up correctly is left to the parser.
bool NestingWithin(std::string_view json, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string and expose brackets in
        // the text to the count.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

bool ParseJson(std::string_view text, Json* out, std::string* why) {
  if (text.find('\0') != std::string_view::npos) return Refuse(why, "a zero byte");
  if (!NestingWithin(text, kMaxDepth)) return Refuse(why, "nested too deeply");
  *out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
  if (out->is_discarded()) return Refuse(why, "not JSON");
  return true;
}

// A text field: a string, or null / missing for "".
bool TextField(const Json& object, const char* key, std::string* out) {
  out->clear();
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  // No reason is set here; TextsOf gives one for all five fields.
  if (!it->is_string()) return false;
  *out = it->get_ref<const std::string&>();
  return true;
}

bool IdOf(const Json& j, LrclibRecord* r, std::string* why) {
  auto id = j.find("id");
  if (id == j.end() || !(id->is_number_integer() || id->is_number_unsigned()))
    return Refuse(why, "a record without a numeric id");
  // An unsigned id above INT64_MAX is held at that maximum, since a plain cast would make it
  // negative.
  r->id = id->is_number_unsigned()
              ? static_cast<int64_t>(std::min<uint64_t>(id->get<uint64_t>(), INT64_MAX))
              : id->get<int64_t>();
  return true;
}

bool TextsOf(const Json& j, LrclibRecord* r, std::string* why) {
  if (!TextField(j, "trackName", &r->trackName) || !TextField(j, "artistName", &r->artistName) ||
      !TextField(j, "albumName", &r->albumName) || !TextField(j, "plainLyrics", &r->plainLyrics) ||
      !TextField(j, "syncedLyrics", &r->syncedLyrics))
    return Refuse(why, "a text field of the wrong type");
  // An escaped zero ("\u0000") would end the stored lyrics early, as a raw
  // one would: refused alike.
  for (const std::string* text : {&r->trackName, &r->artistName, &r->albumName, &r->plainLyrics,
                                  &r->syncedLyrics}) {
    if (text->find('\0') != std::string::npos) return Refuse(why, "a zero character in a text");
  }
  return true;
}

// The duration (-1 when missing or not a finite length) and the
// instrumental mark (false when missing).
bool DurationAndMarkOf(const Json& j, LrclibRecord* r, std::string* why) {
  r->duration = -1;
  auto duration = j.find("duration");
  if (duration != j.end() && !duration->is_null()) {
    if (!duration->is_number()) return Refuse(why, "a duration that is not a number");
    double d = duration->get<double>();
    // A negative number is not refused: -3 leaves the duration at -1, unknown. Only a value of
    // another type fails the record.
    if (std::isfinite(d) && d >= 0) r->duration = d;
  }
  r->instrumental = false;
  auto instrumental = j.find("instrumental");
  if (instrumental != j.end() && !instrumental->is_null()) {
    if (!instrumental->is_boolean()) return Refuse(why, "an instrumental mark that is not a truth");
    r->instrumental = instrumental->get<bool>();
  }
  return true;
}

bool RecordOf(const Json& j, LrclibRecord* r, std::string* why) {
  if (!j.is_object()) return Refuse(why, "a record is not an object");
  return IdOf(j, r, why) && TextsOf(j, r, why) && DurationAndMarkOf(j, r, why);
}

std::string Param(const char* name, std::string_view value, bool first = false) {
  return std::string(first ? "?" : "&") + name + "=" + UrlEncode(value, kMaxUrlValue);
}

}  // namespace

bool ParseLrclibRecord(std::string_view json, LrclibRecord* record, std::string* why) {
  Json j;
  if (!ParseJson(json, &j, why)) return false;
  LrclibRecord r;
  if (!RecordOf(j, &r, why)) return false;
  *record = std::move(r);
  return true;
}

// One unacceptable record refuses the whole reply and leaves `*records` as it was. An empty array
// succeeds with an empty list.
bool ParseLrclibRecords(std::string_view json, std::vector<LrclibRecord>* records,
                        std::string* why) {
  Json j;
  if (!ParseJson(json, &j, why)) return false;
  if (!j.is_array()) return Refuse(why, "not an array of records");
  std::vector<LrclibRecord> out;
  out.reserve(j.size());
  for (const Json& item : j) {
    LrclibRecord r;
    if (!RecordOf(item, &r, why)) return false;
    out.push_back(std::move(r));
  }
  *records = std::move(out);
  return true;
}

std::string LrclibGetUrl(const std::string& base, const LrclibQuery& q) {
  std::string url = base + "/api/get" + Param("track_name", q.title, true) +
                    Param("artist_name", q.artist);
  // The service refuses a duration outside its range and matches an
  // empty album against nothing: both are left out.
  if (!q.album.empty()) url += Param("album_name", q.album);
  if (q.durationSeconds >= kLrclibMinDuration && q.durationSeconds <= kLrclibMaxDuration) {
    url += "&duration=" + std::to_string(q.durationSeconds);
  }
  return url;
}

std::string LrclibSearchUrl(const std::string& base, const LrclibQuery& q) {
  std::string url = base + "/api/search" + Param("track_name", q.title, true);
  if (!q.artist.empty()) url += Param("artist_name", q.artist);
  return url;
}

std::string LrclibWordSearchUrl(const std::string& base, const LrclibQuery& q) {
  return base + "/api/search" + Param("q", q.words, true);
}

// The index of the single record that has synced lyrics and lies within 2 seconds of the song,
// limits included; -1 when there is none or more than one. For a 200-second song, durations 198
// and 203 give the first record, while 198 and 202 give -1.
int LrclibOnlyMatch(const std::vector<LrclibRecord>& records, int songSeconds) {
  int found = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const LrclibRecord& r = records[i];
    // Unknown durations need their own test: -1 would otherwise count as within 2 seconds of a
    // song length of 0 or 1.
    if (r.duration < 0 || std::fabs(r.duration - songSeconds) > 2.0 || r.syncedLyrics.empty())
      continue;
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

// Synced lyrics come first, whatever their duration; within each group the nearest duration leads
// and unknown ones go last, by the 1e18 distance. Ties keep their incoming order.
void SortLrclibRecords(std::vector<LrclibRecord>* records, int songSeconds) {
  auto distance = [songSeconds](const LrclibRecord& r) {
    return r.duration < 0 ? 1e18 : std::fabs(r.duration - songSeconds);
  };
  std::stable_sort(records->begin(), records->end(),
                   [&](const LrclibRecord& a, const LrclibRecord& b) {
                     if (a.syncedLyrics.empty() != b.syncedLyrics.empty())
                       return !a.syncedLyrics.empty();
                     return distance(a) < distance(b);
                   });
}

// True for an instrumental record even without any text, for which LrclibLyricFile returns an
// empty string.
bool LrclibHasLyrics(const LrclibRecord& r) {
  return r.instrumental || !r.syncedLyrics.empty() || !r.plainLyrics.empty();
}

std::string LrclibLyricFile(const LrclibRecord& r, int songSeconds) {
  if (!r.syncedLyrics.empty()) return r.syncedLyrics;
  if (r.plainLyrics.empty()) return {};
  std::vector<std::string> lines;
  size_t start = 0;
  // `start` may equal the size, which reads an empty last line after a final newline; the next
  // step, size + 1, ends the loop.
  while (start <= r.plainLyrics.size()) {
    size_t end = r.plainLyrics.find('\n', start);
    if (end == std::string::npos) end = r.plainLyrics.size();
    std::string line = r.plainLyrics.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Blank lines are dropped before the pacing, so they take no share of the song's time.
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.empty()) return {};
  // Evenly paced over the song: the panel then scrolls through the words
  // roughly as they are sung.
  double seconds = songSeconds > 0 ? songSeconds : std::max(0.0, r.duration);
  const int64_t total = static_cast<int64_t>(seconds * 100);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line i starts at i/n of the song: 200 seconds and four lines give 0, 5000, 10000 and 15000
    // centiseconds, the third written as [01:40.00]. The cap is 99:59.99, which keeps the minutes
    // to two digits and the stamp within its buffer.
    int64_t cs = std::min<int64_t>(total * int64_t(i) / int64_t(lines.size()), 99 * 6000 + 5999);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%02d]", int(cs / 6000), int(cs / 100 % 60),
                  int(cs % 100));
    out += stamp + lines[i] + "\n";
  }
  return out;
}

}  // namespace lumo
