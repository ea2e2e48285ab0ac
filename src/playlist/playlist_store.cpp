#include "playlist/playlist_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/path_presence.h"
#include "playlist/playlist.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace lumo {

namespace {

std::string EntryKey(int number) {
  char key[32];
  std::snprintf(key, sizeof key, "File%04d", number);
  return key;
}

// The number of an entry key as EntryKey writes it (at least four digits,
// no leading zero beyond them); false for any other key.
bool EntryNumber(std::string_view key, int* number) {
  constexpr size_t kPrefix = 4;  // "File"
  const size_t digits = key.size() - kPrefix;
  if (key.size() < kPrefix + 4 || key.size() > kPrefix + 10 || key.substr(0, kPrefix) != "File")
    return false;
  if (digits > 4 && key[kPrefix] == '0') return false;
  long long n = 0;
  for (size_t i = kPrefix; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    n = n * 10 + (key[i] - '0');
  }
  if (n > INT_MAX) return false;
  *number = static_cast<int>(n);
  return true;
}

// The number of an entry key numbered above `after` and below `total`;
// false for any other key.
bool EntryNumberBetween(std::string_view key, int after, int total, int* number) {
  return EntryNumber(key, number) && *number > after && *number < total;
}

// The stored entries numbered above `after` and below `total`, in number
// order (of a repeated key the first counts), read where the store keeps
// them: a deferred section is not parsed for them. Only the keys that
// exist are visited, whatever the count claims.
std::vector<std::pair<int, std::string_view>> StoredEntries(const IniFile& store, int after,
                                                            int total) {
  std::vector<std::pair<int, std::string_view>> entries;
  store.VisitSection(kListSection, [&](std::string_view key, std::string_view value) {
    int number;
    if (EntryNumberBetween(key, after, total, &number)) entries.emplace_back(number, value);
  });
  // The keys' own order is the numbers' up to File9999.
  auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(entries.begin(), entries.end(), byNumber))
    std::stable_sort(entries.begin(), entries.end(), byNumber);
  auto sameNumber = [](const auto& a, const auto& b) { return a.first == b.first; };
  entries.erase(std::unique(entries.begin(), entries.end(), sameNumber), entries.end());
  return entries;
}

// The first `limit` stored entries numbered above `after` and below
// `total`, in number order, read where the store keeps them (a deferred
// section is not parsed for them).
std::vector<std::pair<int, std::string>> FirstStoredEntries(const IniFile& store, int after,
                                                            int total, int limit) {
  std::vector<std::pair<int, std::string_view>> first;  // sorted, at most `limit`
  if (limit <= 0) return {};
  store.VisitSection(kListSection, [&](std::string_view key, std::string_view value) {
    int number;
    if (!EntryNumberBetween(key, after, total, &number)) return;
    if (static_cast<int>(first.size()) == limit && number >= first.back().first) return;
    auto at = std::lower_bound(first.begin(), first.end(), number,
                               [](const auto& entry, int n) { return entry.first < n; });
    if (at != first.end() && at->first == number) return;  // the first of a repeated key counts
    first.emplace(at, number, value);
    if (static_cast<int>(first.size()) > limit) first.pop_back();
  });
  return {first.begin(), first.end()};
}

// SplitStoredEntry on `text` itself, which keeps the path.
bool SplitStoredEntryInPlace(std::string& text, std::string* lyricFile,
                             const std::function<bool(const std::string&)>& exists) {
  // On this system "|" may also occur inside a file name: prefer the split
  // whose path exists, scanning from the last "|" backwards.
  size_t first = std::string::npos;
  bool found = false;
  std::string_view rest(text);
  // The path's bytes are in the file system's encoding, where a "|" byte
  // may be the second byte of a character (GBK, BIG5); in a UTF-8 path it
  // never is, whatever the locale.
  const int codePage = PathCodePage(text);
  for (size_t bar; (bar = FindLastSeparator(rest, '|', codePage)) != std::string::npos && bar > 0;
       rest = rest.substr(0, bar)) {
    if (first == std::string::npos) first = bar;
    if (exists(text.substr(0, bar))) {
      first = bar;
      found = true;
      break;
    }
  }
  // No left part names a file (each one was asked): the whole text, when
  // it names one or holds no "|"; else the split at the last "|".
  const bool whole = found || exists(text);
  if (found || (first != std::string::npos && !whole)) {
    lyricFile->assign(text, first + 1);
    text.resize(first);
  } else {
    lyricFile->clear();
  }
  return whole;
}

// Whether a song's folder is missing, asking once for each run of songs
// of one folder.
class FolderPresence {
 public:
  bool Missing(const std::string& path) {
    const size_t slash = FindLastSeparator(path, '/');
    if (slash == std::string::npos || slash == 0) return false;
    if (path.compare(0, slash, folder_) != 0 || folder_.size() != slash) {
      folder_.assign(path, 0, slash);
      missing_ = !PathExists(folder_);
    }
    return missing_;
  }

 private:
  std::string folder_;
  bool missing_ = false;
};

// Adds a stored entry that names a file, or none where the file is gone;
// one whose folder is missing too (a drive or share that is not there
// now) is kept, marked absent.
void AddLoadedEntry(Playlist& playlist, std::string text, bool exists, std::string lyric,
                    FolderPresence& folders) {
  if (!exists && !folders.Missing(text)) return;
  playlist.AddStoredEntry(std::move(text), std::move(lyric));
  playlist.EntryAt(playlist.Count() - 1)->absent = !exists;
}

}  // namespace

bool SplitStoredEntry(const std::string& text, std::string* path, std::string* lyricFile) {
  return SplitStoredEntry(text, path, lyricFile, PathExists);
}

bool SplitStoredEntry(const std::string& text, std::string* path, std::string* lyricFile,
                      const std::function<bool(const std::string&)>& exists) {
  *path = text;
  return SplitStoredEntryInPlace(*path, lyricFile, exists);
}

std::string StoredEntryValue(const std::string& path, const std::string& lyricFile) {
  // A path that holds "|" gets the separator even without a lyric file, so
  // the last "|" of the value is never one of the path's.
  if (lyricFile.empty() && FindLastSeparator(path, '|', PathCodePage(path)) == std::string::npos)
    return path;
  return path + "|" + lyricFile;
}

int LoadPlaylist(Playlist& playlist, IniFile& store, int limit, int after) {
  const int total = store.GetInt(kMainSection, "TotalSongNo", 0);
  playlist.currentSongNo = store.GetInt(kMainSection, "CurrentSongNo", 1);
  if (limit != INT_MAX) {
    // A few songs of many: each one looked up by itself, the store left
    // as it is.
    FolderPresence folders;
    for (auto& [number, text] : FirstStoredEntries(store, after, total, limit)) {
      after = number;
      std::string lyric;
      const bool exists = SplitStoredEntryInPlace(text, &lyric, PathExists);
      AddLoadedEntry(playlist, std::move(text), exists, std::move(lyric), folders);
    }
    return after;
  }
  const auto stored = StoredEntries(store, after, total);
  // A folder of many songs is read once instead of looking up every song.
  std::vector<std::string_view> texts;
  texts.reserve(stored.size());
  for (const auto& entry : stored) texts.emplace_back(entry.second);
  PathPresence presence(texts);
  auto exists = [&presence](const std::string& p) { return presence.Exists(p); };
  playlist.Reserve(playlist.Count() + static_cast<int>(stored.size()));
  FolderPresence folders;
  for (const auto& [number, view] : stored) {
    after = number;
    std::string text(view), lyric;
    const bool found = SplitStoredEntryInPlace(text, &lyric, exists);
    AddLoadedEntry(playlist, std::move(text), found, std::move(lyric), folders);
  }
  // The section is written afresh from the list when it is saved.
  store.ClearSection(kListSection);
  if (playlist.currentSongNo > playlist.Count()) playlist.currentSongNo = playlist.Count();
  return after;
}

void StorePlaylist(const Playlist& playlist, IniFile& store) {
  store.ClearSection(kListSection);
  // An entry whose path holds a line break cannot be stored; the others
  // are numbered without a gap, and the current song number follows them.
  int stored = 0;
  int songNo = playlist.currentSongNo;
  for (int i = 0; i < playlist.Count(); ++i) {
    const PlaylistEntry* entry = playlist.EntryAt(i);
    if (!FitsOnALine(entry->path)) {
      if (i < playlist.currentSongNo - 1) --songNo;
      continue;
    }
    // A lyric file name with a line break is dropped; the song stays.
    const std::string& lyric = FitsOnALine(entry->lyricFile) ? entry->lyricFile : std::string();
    store.SetString(kListSection, EntryKey(stored++), StoredEntryValue(entry->path, lyric));
  }
  store.SetInt(kMainSection, "TotalSongNo", stored);
  store.SetInt(kMainSection, "CurrentSongNo", songNo);
  store.modified = 1;
}

bool SaveSettings(Settings& settings, const Playlist& playlist, int* error) {
  StoreSetting(settings, &Settings::volume);
  StorePlaylist(playlist, settings.theIni);
  if (PathExists(settings.iniPath)) MakeWritable(settings.iniPath);
  errno = 0;
  const bool saved = settings.theIni.Save(settings.iniPath) == 1;
  if (!saved && error) *error = errno != 0 ? errno : EIO;
  return saved;
}

}  // namespace lumo
