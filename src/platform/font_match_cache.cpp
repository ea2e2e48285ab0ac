/*
 * Turns a set of font matches into tab-separated text and back, and decides whether a stored set
 * still applies. FormatFontMatches refuses fields that would break the line format, and
 * ParseFontMatches rejects the whole text at the first line it does not accept. FontMatchesHold
 * then compares the stored origin, environment and path states with current ones, taken through
 * the same FontEnvironmentNow and PathStateNow that describe the recorded values. The functions
 * share no mutable state; the record passes between them.
 */
#include "platform/font_match_cache.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {

// Compared as a whole line, the number included, so text written under another number is rejected
// at its first line.
constexpr std::string_view kHeader = "lumo-font-matches\t1";

// What fontconfig reads: its own variables, the locale's language (the
// default "lang" of every pattern) and the folders "~" and "xdg" stand
// for in its configuration.
constexpr const char* kEnvironmentNames[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",
    "LC_ALL",          "LC_CTYPE",        "LANG",               "HOME",
    "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME",
};

// Gives one field more than there are tabs, keeping empty ones: "env\tLANG\t" gives "env", "LANG"
// and "". There is at least one field even for an empty line, so f[0] may be read before the size
// is checked.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Nine digits at most, so the value (up to 999999999) fits a 32-bit int. The end check refuses
// "12px", and the sign check refuses "-5", which from_chars itself accepts.
bool ParseInt(std::string_view text, int* value) {
  if (text.empty() || text.size() > 9) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value >= 0;
}

// A field that can be written and read back.
bool Writable(std::string_view field) {
  // A tab would shift the fields after it, and a line feed would split the record's line in two.
  return field.find_first_of("\t\n\r") == std::string_view::npos;
}

bool NonEmptyWritable(std::string_view field) { return !field.empty() && Writable(field); }

}  // namespace

std::string FontMatchOrigin(int fontconfigVersion, std::string_view rules) {
  // FNV-1a over the rules: any edit of them is another origin.
  uint64_t hash = 14695981039346656037ull;
  // FNV-1a takes the XOR before the multiplication; swapping the two would change every origin and
  // so drop all remembered matches.
  for (unsigned char c : rules) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "fontconfig %d rules %016llx", fontconfigVersion,
                static_cast<unsigned long long>(hash));
  return text;
}

std::vector<std::pair<std::string, std::optional<std::string>>> FontEnvironmentNow() {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  for (const char* name : kEnvironmentNames) {
    const char* value = std::getenv(name);
    // Unset and set-but-empty stay distinct: the first becomes an "unset" line, the second an
    // "env" line with an empty value.
    environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  return environment;
}

// stat follows symbolic links, so the state is that of the file a link leads to.
std::string PathStateNow(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "-";
  char text[96];
  // The nanoseconds are padded to nine digits, so 5 ns reads ".000000005". The parts are separated
  // by spaces, not tabs, so the state fits in one field.
  std::snprintf(text, sizeof text, "%lld.%09ld %lld %llu", static_cast<long long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_size),
                static_cast<unsigned long long>(st.st_ino));
  return text;
}

namespace {

// A "match" line's fields: size, face, index, family, file.
bool ParseMatchLine(const std::vector<std::string_view>& f, FontMatchRecord* record) {
  int size = 0;
  RememberedFont font;
  if (!ParseInt(f[1], &size) || !ParseInt(f[3], &font.index)) return false;
  font.family = f[4];
  font.file = f[5];
  return record->matches.emplace(FontRequest{std::string(f[2]), size}, std::move(font)).second;
}

// One line after the header, added to `record`; false for a line that is
// not one of the record's (or a second origin, or a request given twice).
bool ParseRecordLine(std::string_view line, FontMatchRecord* record, bool* originSeen) {
  const std::vector<std::string_view> f = SplitFields(line);
  if (f[0] == "origin" && f.size() == 2 && !*originSeen) {
    record->origin = f[1];
    *originSeen = true;
  } else if (f[0] == "env" && f.size() == 3 && !f[1].empty()) {
    record->environment.emplace_back(std::string(f[1]), std::string(f[2]));
  } else if (f[0] == "unset" && f.size() == 2 && !f[1].empty()) {
    record->environment.emplace_back(std::string(f[1]), std::nullopt);
  } else if (f[0] == "watch" && f.size() == 3 && !f[1].empty() && !f[2].empty()) {
    // The line has the state before the path, while the pair holds the path first.
    record->watched.emplace_back(std::string(f[2]), std::string(f[1]));
  } else if (f[0] == "match" && f.size() == 6 && !f[5].empty()) {
    return ParseMatchLine(f, record);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseFontMatches(std::string_view text, FontMatchRecord* record) {
  *record = FontMatchRecord();
  bool headerSeen = false;
  bool originSeen = false;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    // Each line, the last included, must end in a line feed, so text that breaks off inside a line
    // is refused.
    if (newline == std::string_view::npos) return false;  // cut short
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (headerSeen ? !ParseRecordLine(line, record, &originSeen) : line != kHeader) return false;
    headerSeen = true;
  }
  // Empty text has no header, and a header alone has no origin; both fail.
  return headerSeen && originSeen;
}

// The origin, face, family and a variable's value may be empty; names, paths, states and font
// files may not, matching what ParseRecordLine demands. Matches come out in map order, by face and
// then size, so equal records give equal text.
std::optional<std::string> FormatFontMatches(const FontMatchRecord& record) {
  std::string text(kHeader);
  text += '\n';
  if (!Writable(record.origin)) return std::nullopt;
  text += "origin\t" + record.origin + '\n';
  for (const auto& [name, value] : record.environment) {
    if (!NonEmptyWritable(name) || (value && !Writable(*value))) return std::nullopt;
    text += value ? "env\t" + name + '\t' + *value + '\n' : "unset\t" + name + '\n';
  }
  for (const auto& [path, state] : record.watched) {
    if (!NonEmptyWritable(path) || !NonEmptyWritable(state)) return std::nullopt;
    text += "watch\t" + state + '\t' + path + '\n';
  }
  for (const auto& [request, font] : record.matches) {
    if (request.pixelSize < 0 || !Writable(request.face) || !Writable(font.family) ||
        !NonEmptyWritable(font.file) || font.index < 0) {
      return std::nullopt;
    }
    text += "match\t" + std::to_string(request.pixelSize) + '\t' + request.face + '\t' +
            std::to_string(font.index) + '\t' + font.family + '\t' + font.file + '\n';
  }
  return text;
}

// The in-memory comparisons come first, so a stat per watched path is spent only when they agree.
// The environment is compared as an ordered list, so adding to or reordering kEnvironmentNames
// also invalidates older records.
bool FontMatchesHold(const FontMatchRecord& record, std::string_view origin) {
  if (record.origin != origin || record.environment != FontEnvironmentNow()) return false;
  for (const auto& [path, state] : record.watched) {
    // A path recorded as "-" must still be absent; if a file appears there, the matches no longer
    // hold.
    if (PathStateNow(path) != state) return false;
  }
  return true;
}

}  // namespace lumo
