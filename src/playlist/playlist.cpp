/*
 * Holds the ordered songs, keeps the current song number right across moves, and works out which
 * song follows. Entry indexes are 0-based and song numbers 1-based, so song n is entry n - 1. List
 * edits either keep the path counts in step or leave them marked stale for CountPaths to rebuild.
 * The navigation functions that take a Playlist find the absent entries first, then apply the
 * plain rules; they return a number and leave currentSongNo for the caller to set.
 */
#include "playlist/playlist.h"

#include <cstdlib>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "playlist/song_info.h"
#include "text/lyric_store.h"

namespace lumo {

namespace {

// The list title: the name without its last four bytes (".m4a"); a name
// shorter than four bytes is shown whole. Cut at a character boundary.
std::string TitleOf(const std::string& name) {
  int cp = AnsiCodePage();
  // The subtraction below is unsigned and would wrap for a shorter name, so that name leaves here.
  if (name.size() < 4) return CutAtCharBoundary(name, kTitleMaxBytes, cp);
  return CutAtCharBoundary(CutAtCharBoundary(name, name.size() - 4, cp), kTitleMaxBytes, cp);
}

}  // namespace

void Playlist::AddEntry(const std::string& path, const std::string& name,
                        const std::string& lyric) {
  // Must run before Append: a rebuild after it would count the new entry, and the step below would
  // count it again.
  CountPaths();
  // Paths are compared exactly: the file system tells letter cases apart.
  auto count = pathCount_.find(path);
  if (count != pathCount_.end()) {
    ++count->second;
    // Only a repeated path pays for this scan. With sampleCount back at 0, ReadEntryInfo reads the
    // file again.
    for (auto& entry : entries_) {
      if (entry->path == path) entry->sampleCount = 0;
    }
  } else {
    pathCount_.emplace(path, 1);
  }
  Append(path, TitleOf(PathTextShown(name)), lyric);
}

void Playlist::AddStoredEntry(std::string path, std::string lyric) {
  const size_t slash = FindLastSeparator(path, '/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Into a list whose paths are counted and that holds entries already,
  // the entry goes as any other (it may mark a read format unread).
  if (pathsCounted_ && !entries_.empty()) {
    AddEntry(path, path.substr(nameStart), lyric);
    return;
  }
  // The list is empty or its counts are stale already, so a bulk load does no map work.
  pathsCounted_ = false;
  // Taken while path still holds its text; the next line moves it away.
  std::string title = TitleOf(PathTextShown(std::string_view(path).substr(nameStart)));
  Append(std::move(path), std::move(title), std::move(lyric));
}

void Playlist::Append(std::string path, std::string title, std::string lyric) {
  // Each entry has its own allocation, so a pointer from EntryAt outlives growth and reordering of
  // the vector, until that entry is removed.
  auto entry = std::make_unique<PlaylistEntry>();
  entry->title = std::move(title);
  entry->path = std::move(path);
  entry->lyricFile = std::move(lyric);
  entries_.push_back(std::move(entry));
}

void Playlist::Reserve(int count) {
  if (count > 0) entries_.reserve(static_cast<size_t>(count));
}

void Playlist::CountPaths() {
  if (pathsCounted_) return;
  pathCount_.clear();
  pathCount_.reserve(entries_.size());
  for (const auto& entry : entries_) ++pathCount_[entry->path];
  pathsCounted_ = true;
}

void Playlist::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  if (pathsCounted_) {
    auto count = pathCount_.find(entries_[index]->path);
    // A path leaves the map with its last entry, so finding it in AddEntry means that some entry
    // still holds it.
    if (count != pathCount_.end() && --count->second <= 0) pathCount_.erase(count);
  }
  entries_.erase(entries_.begin() + index);
}

void Playlist::RemoveAt(const std::set<int>& indexes) {
  auto next = indexes.lower_bound(0);
  if (next == indexes.end() || *next >= Count()) return;
  // Entries move down over the removed ones, each once.
  int kept = *next;
  // With A B C D and indexes {1, 3}, kept starts at 1: B is skipped, C moves to slot 1, D is
  // skipped, and the resize to 2 leaves A C.
  for (int i = kept; i < Count(); ++i) {
    if (next != indexes.end() && *next == i) {
      ++next;
      if (pathsCounted_) {
        auto count = pathCount_.find(entries_[i]->path);
        if (count != pathCount_.end() && --count->second <= 0) pathCount_.erase(count);
      }
      continue;
    }
    entries_[kept++] = std::move(entries_[i]);
  }
  entries_.resize(kept);
}

void Playlist::Clear() {
  pathCount_.clear();
  pathsCounted_ = true;
  entries_.clear();
}

PlaylistEntry* Playlist::EntryAt(int index) {
  return index >= 0 && index < Count() ? entries_[index].get() : nullptr;
}

const PlaylistEntry* Playlist::EntryAt(int index) const {
  return index >= 0 && index < Count() ? entries_[index].get() : nullptr;
}

const PlaylistEntry* Playlist::EntryOfSongNo(int n) const {
  if (entries_.empty() || n > Count()) return nullptr;
  return entries_[n <= 1 ? 0 : n - 1].get();
}

const std::string* Playlist::PathOf(int n) const {
  const PlaylistEntry* entry = EntryOfSongNo(n);
  return entry ? &entry->path : nullptr;
}

const std::string* Playlist::LyricFileOf(int n) const {
  const PlaylistEntry* entry = EntryOfSongNo(n);
  return entry ? &entry->lyricFile : nullptr;
}

bool Playlist::MoveEntry(int f, int t) {
  if (f < 0 || f >= Count() || t < 0 || t >= Count() || f == t) return false;
  auto moved = std::move(entries_[f]);
  entries_.erase(entries_.begin() + f);
  // Taking f out shifts the later entries down by one. In A B C D, f = 0 and t = 2 give B C A D; f
  // = 3 and t = 0 give A D B C.
  int to = f < t ? t : t + 1;  // the index right after entry t, once f is out
  entries_.insert(entries_.begin() + to, std::move(moved));
  return true;
}

namespace {
std::function<std::vector<ConvertingFile>()> conversionSource;
}  // namespace

void SetConversionSource(std::function<std::vector<ConvertingFile>()> source) {
  conversionSource = std::move(source);
}

std::vector<ConvertingFile> CurrentConversions() {
  return conversionSource ? conversionSource() : std::vector<ConvertingFile>{};
}

float Playlist::ConversionPercent(const std::string& path) const {
  if (path.empty()) return -1.0f;
  for (const ConvertingFile& file : CurrentConversions()) {
    if (file.path == path) return file.percent;
  }
  return -1.0f;
}

bool Playlist::IsConverting(const std::string& path) const {
  // A job at 0 percent counts as converting; only the negative answer means none.
  return ConversionPercent(path) >= 0.0f;
}

int SongNoAfterMove(int songNo, int f, int t) {
  int c = songNo - 1;
  // The moved song itself lands at index t when it came from before t, else at t + 1. For f = 0, t
  // = 2, song 1 becomes 3, while songs 2 and 3 become 1 and 2 below.
  if (c == f) {
    if (f < t) return t + 1;
    if (f > t + 1) return t + 2;
    return songNo;
  }
  if (f < t && f < c && c <= t) return songNo - 1;
  if (f > t && t < c && c < f) return songNo + 1;
  return songNo;
}

void MovePlaylistEntry(Playlist& playlist, int f, int t) {
  // A refused move must not touch the number, as SongNoAfterMove does not check its indexes
  // against the list.
  if (playlist.MoveEntry(f, t)) {
    playlist.currentSongNo = SongNoAfterMove(playlist.currentSongNo, f, t);
  }
}

// A number below 1 (a hand-edited "CurrentSongNo" of 0 or less) moves on
// to the first song.
int NextSongNo(PlayMode mode, int songNo, int count, int random) {
  if (count <= 0) return 0;
  if (mode == PlayMode::kShuffle) return random % count + 1;
  int n = songNo + 1;
  // Wraps in every mode but shuffle, single repeat included: of 5 songs, 5 is followed by 1.
  return n > count || n < 1 ? 1 : n;
}

int PreviousSongNo(PlayMode mode, int songNo, int count, int random) {
  if (count <= 0) return 0;
  if (mode == PlayMode::kShuffle) return random % count + 1;
  int n = songNo - 1;
  if (n < 1) return count;
  // The current number may lie beyond the list after deletions: 7 of 3 songs gives 1.
  return n > count ? 1 : n;
}

int SongNoAfterEnd(PlayMode mode, int songNo, int count, int random) {
  if (count <= 0) return 0;
  if (mode == PlayMode::kShuffle) return random % count + 1;
  bool repeatSame =
      mode != PlayMode::kNormal && mode != PlayMode::kListRepeat;  // single repeat, unknown modes
  int n = repeatSame ? songNo : songNo + 1;
  // After song 3 of 3, normal play gives 0 (stop), list repeat 1, and single repeat stays at 3.
  if (n > count) return mode == PlayMode::kNormal ? 0 : 1;
  return n < 1 ? 1 : n;
}

namespace {
int Draw(PlayMode mode) { return mode == PlayMode::kShuffle ? std::rand() : 0; }
}  // namespace

namespace {

using Rule = int (*)(PlayMode mode, int songNo, int count, int random);

// The song numbers that are there, or none when every entry is (the
// common case: nothing is passed over then).
std::vector<int> PresentSongNos(const Playlist& playlist) {
  std::vector<int> present;
  bool anyAbsent = false;
  for (int i = 0; i < playlist.Count(); ++i) {
    if (EntryIsAbsent(*playlist.EntryAt(i))) {
      anyAbsent = true;
    } else {
      present.push_back(i + 1);
    }
  }
  // An empty result thus means that no entry is absent or that all are; SongNoBy applies the plain
  // rule in both cases.
  if (!anyAbsent) present.clear();
  return present;
}

// `rule` from the current song, passing over absent entries.
int SongNoBy(Rule rule, const Playlist& playlist, PlayMode playMode) {
  const int count = playlist.Count();
  const std::vector<int> present = PresentSongNos(playlist);
  if (present.empty()) return rule(playMode, playlist.currentSongNo, count, Draw(playMode));
  if (playMode == PlayMode::kShuffle)
    return present[static_cast<size_t>(std::rand()) % present.size()];
  int n = rule(playMode, playlist.currentSongNo, count, 0);
  // With songs 2 and 3 absent, next from 1 steps over them to 4. A rule's result is at most count,
  // so EntryAt finds an entry; 0 ends the walk, and tries bounds it for a rule that repeats its
  // number.
  for (int tries = count; tries > 0 && n > 0 && EntryIsAbsent(*playlist.EntryAt(n - 1)); --tries) {
    n = rule(playMode, n, count, 0);
  }
  return n;
}

}  // namespace

// The flag is tested first, so ordinary entries cost no file lookup; a marked one is looked up at
// each call and counts again once its file is back.
bool EntryIsAbsent(const PlaylistEntry& entry) { return entry.absent && !PathExists(entry.path); }

int NextSongNo(const Playlist& playlist, PlayMode playMode) {
  // The Rule parameter type selects the overload with explicit inputs, not this function.
  return SongNoBy(&NextSongNo, playlist, playMode);
}
int PreviousSongNo(const Playlist& playlist, PlayMode playMode) {
  return SongNoBy(&PreviousSongNo, playlist, playMode);
}
int SongNoAfterEnd(const Playlist& playlist, PlayMode playMode) {
  return SongNoBy(&SongNoAfterEnd, playlist, playMode);
}

void AddFileToPlaylist(Playlist& playlist, const std::string& path) {
  size_t slash = FindLastSeparator(path, '/');
  playlist.AddEntry(path, slash == std::string::npos ? path : path.substr(slash + 1), "");
}

int ReadEntryInfo(PlaylistEntry* entry) {
  if (entry->sampleCount != 0) return 0;
  const SongInfo info = ReadSongInfo(entry->path);
  // The entry keeps sampleCount 0 here, so a later call tries the file again.
  if (!info.playable) return -1;
  ApplySongInfo(*entry, info);
  return 0;
}

}  // namespace lumo
