// The list's rows named by the songs' tags, read off the user-interface
// thread when the shell gives a reader.
#include <algorithm>
#include <unordered_map>

#include "playlist/song_info.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"

namespace lumo {

// A sampleCount of 0 marks an entry whose tags are still unread. With a reader this only files a
// request and returns the title as known so far; TakeSongInfo fills it in later. Without one the
// tags are read here, before the title is built.
std::string PlayerFrame::RowTitle(int index) {
  PlaylistEntry* entry = playlist_.EntryAt(index);
  if (entry == nullptr) return std::string();
  if (settings_.listTitles == ListTitleMode::kTags && entry->sampleCount == 0) {
    if (songInfoReader_ != nullptr) {
      songInfoReader_->Request(entry->path);
    } else {
      ReadEntryInfo(entry);
    }
  }
  return ListRowTitle(*entry, settings_.listTitles);
}

// The range is half-open and may overrun the list: with 8 entries scrolled to the top, DrawList's
// (-5, 0) asks for nothing and (5, 10) for entries 5 to 7.
void PlayerFrame::RequestSongInfo(int first, int last) {
  if (songInfoReader_ == nullptr || settings_.listTitles != ListTitleMode::kTags) return;
  last = std::min(last, Count());
  for (int i = std::max(0, first); i < last; ++i) {
    const PlaylistEntry* entry = playlist_.EntryAt(i);
    if (entry->sampleCount == 0) songInfoReader_->Request(entry->path);
  }
}

void PlayerFrame::TakeSongInfo() {
  if (songInfoReader_ == nullptr) return;
  auto results = songInfoReader_->TakeResults();
  if (results.empty()) return;
  // Points into results, which must outlive it.
  std::unordered_map<std::string, const SongInfo*> read;
  for (const auto& [path, info] : results) {
    if (info.playable) read[path] = &info;
  }
  if (read.empty()) return;
  // Matched by path, not row, so duplicates are all filled and entries may have moved since the
  // request.
  for (int i = 0; i < Count(); ++i) {
    PlaylistEntry* entry = playlist_.EntryAt(i);
    if (entry->sampleCount != 0) continue;
    auto it = read.find(entry->path);
    if (it == read.end()) continue;
    const std::string before = ListRowTitle(*entry, settings_.listTitles);
    ApplySongInfo(*entry, *it->second);
    if (ListRowTitle(*entry, settings_.listTitles) != before) Invalidate(Area::kList);
  }
}

void PlayerFrame::SetListTitles(ListTitleMode mode) {
  settings_.listTitles = mode;
  StoreSetting(settings_, &Settings::listTitles);
  window_.SetMenuCheck(menu::kListTitlesTags, mode == ListTitleMode::kTags);
  window_.SetMenuCheck(menu::kListTitlesFileName, mode == ListTitleMode::kFileName);
  Invalidate(Area::kList);
}

// Back to 0, the entry counts as unread, so the next draw in tag mode reads it again.
void PlayerFrame::SongFileChanged(int index) {
  if (PlaylistEntry* entry = playlist_.EntryAt(index)) entry->sampleCount = 0;
  Invalidate(Area::kList);
  Invalidate(Area::kHover);
}

}  // namespace lumo
