#pragma once
// The two lyrics sites as the search sees them: their fixed paths, the
// scraping of their search pages, and the encoding of search words and
// result ids into addresses. Pure functions, any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

enum class LyricSite { kA, kB };

// The longest text kept from a page, and the longest address requested.
inline constexpr size_t kMaxLyricText = 259;
inline constexpr size_t kMaxLyricUrl = 259;

// One hit of a search page, texts in UTF-8 as the site delivers them,
// each at most kMaxLyricText bytes.
struct LyricHit {
  std::string id;
  std::string title;
  std::string artist;
  // Known from the lyrics service only.
  std::string album;
  int durationSeconds = -1;  // -1: unknown
  int synced = -1;           // 1 time-stamped lyrics, 0 plain, -1 unknown
};

// Percent-encodes every byte outside the unreserved set (letters, digits,
// "-", ".", "_", "~") as "%XX" with upper-case digits, and cuts the result
// to at most `maxChars` characters without splitting an escape.
std::string UrlEncode(std::string_view text, size_t maxChars = kMaxLyricText);

// The address of a search for `utf8Word` (or of the download of `id`) on
// `site` with base address `base`: the word or id is percent-encoded, and
// cut so that the whole address holds at most kMaxLyricUrl characters.
std::string SearchUrl(LyricSite site, const std::string& base, std::string_view utf8Word);
std::string DownloadUrl(LyricSite site, const std::string& base, std::string_view id);

// The text of an HTML page with its character references replaced by
// the characters (UTF-8): the named ones a page's link text carries
// ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;") and the numeric
// ones ("&#38;", "&#x26;"). A reference it does not know, one without its
// ";", or a number that is no character stays as it is.
std::string DecodeHtmlEntities(std::string_view text);

// Appends to `hits` every song link of a site A page whose text (its
// character references decoded) begins with `utf8Word`, paired with the
// first artist link after it. Site A's links are absolute: `base` +
// "/song/ID" and `base` + "/singer/ID", compared without regard to ASCII
// case.
void ParseSiteA(std::string_view utf8Word, std::string_view page, std::string_view base,
                std::vector<LyricHit>* hits);
// The same for a site B page, whose links are `<a href="/lyrics/ID/...">`
// and `<a href="/artist/ID/...">`.
void ParseSiteB(std::string_view utf8Word, std::string_view page, std::vector<LyricHit>* hits);

// The search words of a song name (the file name without its extension,
// in the ANSI code page): the name split at spaces, "-", "_", "(", ")",
// "<", ">", "[", "]", ".", "《" and "》", empty words dropped, each word at
// most kMaxLyricText bytes in the code page, returned in UTF-8. In
// traditional mode the name is first turned from BIG5 into GBK.
std::vector<std::string> LyricSearchWords(std::string_view songName);

}  // namespace lumo
