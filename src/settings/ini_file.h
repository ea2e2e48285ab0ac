#pragma once
// IniFile: the in-memory store of named sections of key/value texts that
// holds the settings and the playlist. It is filled from its file once at
// start-up and written back once at exit; every read and write in between
// goes to memory. Texts are bytes in the ANSI code page and pass through
// untouched. The player's store, `theIni`, is a member of its Settings
// (settings/settings.h).
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lumo {

// The largest file taken for settings: anything larger is no settings file.
constexpr uint32_t kMostIniFileBytes = uint32_t{1} << 30;

// Reads a whole file into `text`, which ends at the file's first NUL byte.
// Returns the file's length in bytes; 0 when it cannot be opened, is no
// regular file or is larger than kMostIniFileBytes (`text` left as it was)
// or is empty (`text` emptied).
size_t ReadWholeFile(const std::string& path, std::string* text);

// Creates or truncates the file and writes `text` into it as it stands;
// non-zero only when the whole text was written.
int WriteWholeFile(std::string_view text, const std::string& path);

// Keys and section names are ordered by unsigned byte comparison, a prefix
// first, case-sensitively (std::string's own order).
using IniSection = std::map<std::string, std::string>;

class IniFile {
 public:
  // Empties the store and fills it from the file. False when the file is
  // missing, unreadable, empty, no regular file (a device, a FIFO: neither
  // is read nor waited for) or larger than kMostIniFileBytes; true
  // otherwise, whatever it held. The
  // lines of the section named `deferred` (none when empty) are kept as
  // the file holds them and parsed only when that section is first
  // changed or written (ParseDeferred): a long playlist costs next to
  // nothing until the list is wanted.
  bool Load(const std::string& path, const std::string& deferred = {});
  // Empties the store and fills it from `text` by the file's grammar.
  void Parse(std::string_view text);
  // The same, keeping `text` and the lines of section `deferred` in it
  // unparsed, as Load does.
  void Parse(std::string text, const std::string& deferred);

  // Parses the deferred section's lines into `sections` as Parse would
  // have, and lets the file's text go; nothing when no section waits.
  // SetString and ClearSection of that section, Text and Save do it
  // themselves (GetString and VisitSection read the kept lines); code that
  // reaches into `sections` for it calls this first.
  void ParseDeferred();
  // Calls `visit` with each key and value of the section: a parsed one's
  // in key order, a deferred one's in the file's order, where a repeated
  // key comes again (the first one counts).
  void VisitSection(const std::string& section,
                    const std::function<void(std::string_view key, std::string_view value)>&
                        visit) const;

  // 1 at once when `modified` is 0; else replaces the file with Text():
  // 1 when written (and `modified` cleared), 0 when not (the file keeps its
  // old content, see ReplaceFileContents; `modified` stays set).
  int Save(const std::string& path);
  // The file text: each section "[name]" CR LF, its "key=value" CR LF lines
  // and one more CR LF, in sorted order.
  std::string Text() const;

  // The value, or false (out untouched) when the section or key is missing.
  bool GetString(const std::string& section, const std::string& key, std::string* out) const;
  // The value as a decimal integer read like atoi (white space, sign,
  // digits; no digits give 0; values beyond 32 bits saturate), or `def`
  // when the section or key is missing.
  int GetInt(const std::string& section, const std::string& key, int def) const;
  // Adds or replaces the key, creating the section; always 1.
  int SetString(const std::string& section, const std::string& key, const std::string& value);
  // Stores the value in decimal as SetString does; returns `value`.
  int SetInt(const std::string& section, const std::string& key, int value);
  // Removes every key of the section, keeping it; false when it is missing.
  bool ClearSection(const std::string& section);

  // A deferred section is here, empty, until ParseDeferred.
  std::map<std::string, IniSection> sections;
  // Set to 1 by callers that change the store; Save clears it.
  int modified = 0;

 private:
  struct Deferred;
  // Empties the store and fills it from `text`, which `kept` holds; the
  // lines of the section `kept` names (none when it names none) stay there.
  void Fill(std::shared_ptr<Deferred> kept, std::string_view text);
  // Fills the store from `text`; the lines of section `deferredName` go
  // into `deferred`'s pieces instead.
  void ParseText(std::string_view text, Deferred* deferred);
  bool IsDeferred(const std::string& section) const;

  // Shared by copies: it does not change once made.
  std::shared_ptr<const Deferred> deferred_;
};

// True when the text holds no line break: only such a text can be a
// section name, key or value in the line-based file.
bool FitsOnALine(std::string_view text);

// Parses a decimal integer the way the C library's atoi does, saturating
// instead of overflowing.
int ParseIntLikeAtoi(std::string_view text);

}  // namespace lumo
