#pragma once
// Remembered font matches: the font file fontconfig chose for a face name
// at a size, kept in a small text file, so that a later start can open the
// faces its first picture needs without first reading the whole font
// configuration (several milliseconds, which a window without text of its
// own never spends).
//
// A remembered match holds only while everything the answer came from is
// as it was when it was recorded: the fontconfig version and the
// program's alias rules (`origin`), the environment variables fontconfig
// reads, and every configuration file, configuration folder, font folder
// and chosen font file (modification time, size and inode, or absence).
// Anything else is a different answer and the match is made afresh.
//
// The file, one record per line, fields separated by tabs:
//   lumo-font-matches	1
//   origin	TEXT
//   env	NAME	VALUE          (or: unset	NAME)
//   watch	STATE	PATH        (STATE: "-" for a path that is absent)
//   match	SIZE	FACE	INDEX	FAMILY	FILE
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo {

struct RememberedFont {
  std::string file;
  int index = 0;
  std::string family;  // the family the face name resolved to

  bool operator==(const RememberedFont&) const = default;
};

// A face name at a pixel size: what a match is asked for.
struct FontRequest {
  std::string face;
  int pixelSize = 0;

  auto operator<=>(const FontRequest&) const = default;
};

struct FontMatchRecord {
  std::string origin;
  // Each of the variables FontEnvironmentNow lists, in its order;
  // nullopt: not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Path and its state (PathStateNow) when the matches were made.
  std::vector<std::pair<std::string, std::string>> watched;
  std::map<FontRequest, RememberedFont> matches;

  bool operator==(const FontMatchRecord&) const = default;
};

// The origin of matches made by this fontconfig version under these rules.
std::string FontMatchOrigin(int fontconfigVersion, std::string_view rules);

// The environment variables that change what fontconfig reads or prefers,
// as they are now.
std::vector<std::pair<std::string, std::optional<std::string>>> FontEnvironmentNow();

// A path's state: its modification time, size and inode, or "-" when it
// cannot be found.
std::string PathStateNow(const std::string& path);

// Reads a record; false (and `record` unspecified) for anything but a
// well-formed record.
bool ParseFontMatches(std::string_view text, FontMatchRecord* record);

// The record as text; nullopt when a field holds a tab, a line break or
// nothing where something is needed (such a record cannot be read back).
std::optional<std::string> FormatFontMatches(const FontMatchRecord& record);

// True when the record's matches still hold: the same origin, the same
// environment, and every watched path in the state recorded.
bool FontMatchesHold(const FontMatchRecord& record, std::string_view origin);

}  // namespace lumo
