// The hover drawing: the highlight of the button under the pointer, the
// cursor and the tooltip of the area under it.
#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// Tooltip ids beside the controls' own: the play button without a sound
// device, then one per playlist entry.
constexpr int kNoDeviceTipId = 22;
// Entry index i gets id 100 + i, which keeps clear of the fixed ids up to 21. Id 0 stands for no
// tooltip.
constexpr int kSongTipBase = 100;

// What the decoder found the stream to be.
const char* CodecName(const PlaylistEntry& entry) {
  if (entry.ps) return "HE-AAC v2";
  return entry.sbr ? "HE-AAC" : "AAC-LC";
}

const char* ChannelWord(unsigned channels) {
  return channels == 1 ? "mono" : channels == 2 ? "stereo" : "";
}

}  // namespace

void PlayerFrame::SetHoverTooltip(int id, const std::u16string& text, const LayoutRect& area) {
  if (id == state_.tooltipId) return;
  state_.tooltipId = id;
  window_.SetTooltip(text, area);
}

// The first control under the pointer that shows something there lights
// up and names itself; the highlight it left before is restored first.
void PlayerFrame::DrawHover() {
  const int x = state_.input.mouseX, y = state_.input.mouseY;
  RestoreRect(ToRect(state_.lastHighlight));
  state_.lastHighlight = LayoutRect{0, 0, 0, 0};
  const Control* shown = nullptr;
  for (const Control& c : Controls()) {
    if (!c.area->Contains(x, y)) continue;
    const bool shows = c.hover != nullptr
                           ? (this->*c.hover)(c, x, y)
                           : c.tip != nullptr && ShowHover(c, c.highlight, c.tipId, c.tip);
    if (shows) {
      shown = &c;
      break;
    }
  }
  if (shown == nullptr) SetHoverTooltip(0, u"", kWholeWindow);
  window_.SetCursor(shown != nullptr ? shown->cursor : CursorShape::kArrow);
  state_.flags.hoverDirty = false;
}

bool PlayerFrame::ShowHover(const Control& c, const SpriteRect* sprite, int tipId,
                            const char16_t* tip) {
  if (sprite != nullptr) {
    BlitImage(c.area->left, c.area->top, *sprite);
    state_.lastHighlight = *c.area;
  }
  SetHoverTooltip(tipId, tip, *c.area);
  return true;
}

// Pause while a song sounds; without a sound device it says so.
bool PlayerFrame::HoverPlayButton(const Control& c, int, int) {
  const bool pausable = engine_.IsOpen() && !engine_.IsPaused();
  const SpriteRect* sprite = pausable ? &kPauseLit : c.highlight;
  if (noSoundDevice_) return ShowHover(c, sprite, kNoDeviceTipId, u"没有可用的声音设备");
  return pausable ? ShowHover(c, sprite, 2, u"暂停") : ShowHover(c, sprite, c.tipId, c.tip);
}

bool PlayerFrame::HoverVersionLink(const Control& c, int, int) {
  const LayoutRect& u = kVersionUnderline;
  FillRect(u.left, u.top, u.right, u.bottom, kVersionColour);
  state_.lastHighlight = *c.area;
  SetHoverTooltip(c.tipId, c.tip, *c.area);
  return true;
}

// A row with an entry names the song (read the first time it is shown).
bool PlayerFrame::HoverListRow(const Control& c, int, int y) {
  const int row = ListRowAt(y);
  const int index = state_.list.scrollTop + row;
  if (row < 0 || row >= kListRows || playlist_.EntryAt(index) == nullptr) return false;
  const int top = kRowTop + row * kRowHeight;
  const LayoutRect area{c.area->left, top, c.area->right, top + kRowHeight - 1};
  if (state_.tooltipId != kSongTipBase + index)
    SetHoverTooltip(kSongTipBase + index, SongInfoTooltip(index), area);
  return true;
}

// "Title = ..., Artist = ..., Codec = ..., Time = ..., File = ..." of an
// entry, reading its format and tags the first time.
std::u16string PlayerFrame::SongInfoTooltip(int index) {
  PlaylistEntry* entry = playlist_.EntryAt(index);
  if (entry != nullptr && EntryIsAbsent(*entry)) {
    return Utf8ToUtf16("档案所在的文件夹不在 (磁盘或网络共享未连接 ?)\r\n档名\t= " +
                       AnsiToUtf8(entry->path));
  }
  if (entry == nullptr || ReadEntryInfo(entry) != 0 || entry->sampleRate == 0)
    return u"等待转档或档案损坏 !";
  char codec[96];
  std::snprintf(codec, sizeof codec, "%s %uHz %s %ukbps", CodecName(*entry), entry->sampleRate,
                ChannelWord(entry->channels), (entry->averageBitrate + 999) / 1000);
  const uint64_t length = entry->frames / entry->sampleRate;
  char time[48];
  std::snprintf(time, sizeof time, "%01u:%02u:%02u", static_cast<unsigned>(length / 3600),
                static_cast<unsigned>(length % 3600 / 60), static_cast<unsigned>(length % 60));
  const std::string text = "歌名\t= " + AnsiToUtf8(entry->tagTitle) +
                           "\r\n演唱者\t= " + AnsiToUtf8(entry->tagArtist) +
                           "\r\n编码\t= " + codec + "\r\n时间\t= " + time +
                           "\r\n档名\t= " + AnsiToUtf8(PathTextShown(entry->path));
  return Utf8ToUtf16(text);
}

}  // namespace lumo
