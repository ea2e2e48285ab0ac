// The hover drawing: the highlight of the button under the pointer, the
// cursor and the tooltip of the area under it.
#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// Tooltip ids: the fixed areas, then one per playlist entry.
constexpr int kVersionTipId = 21;
constexpr int kNoDeviceTipId = 22;
constexpr int kSongTipBase = 100;

struct HoverArea {
  const LayoutRect* area;
  const SpriteRect* sprite;  // null: no highlight
  int tipId;
  const char16_t* tip;
};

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
  services_.SetTooltip(text, area);
}

void PlayerFrame::DrawHover() {
  const int x = state_.input.mouseX, y = state_.input.mouseY;
  RestoreRect(ToRect(state_.lastHighlight));
  state_.lastHighlight = LayoutRect{0, 0, 0, 0};
  CursorShape cursor = CursorShape::kArrow;
  const bool pausable = engine_.IsOpen() && !engine_.IsPaused();

  static const HoverArea kAreas[] = {
      {&kStopButton, &kStopLit, 1, u"停止"},   {&kPlayButton, &kPlayLit, 3, u"播放"},
      {&kNextButton, &kNextLit, 4, u"下一首"}, {&kRecordButton, &kRecordLit, 12, u"录音"},
      {&kOpenButton, &kOpenLit, 5, u"打开"},   {&kProgressTip, nullptr, 8, u"歌曲进度"},
      {&kInfoTip, nullptr, 9, u"歌曲资讯"},    {&kBitrateButton, nullptr, 10, u"改变压缩率"},
      {&kLyricButton, nullptr, 20, u"歌詞"},   {&kEqIndicator, nullptr, 6, u"均衡器"},
      {&kVolumeBar, nullptr, 7, u"音量调节"},
  };
  bool found = false;
  for (const HoverArea& a : kAreas) {
    if (!a.area->Contains(x, y)) continue;
    found = true;
    const SpriteRect* sprite = a.sprite;
    int id = a.tipId;
    const char16_t* tip = a.tip;
    if (a.area == &kPlayButton && pausable) {
      sprite = &kPauseLit;
      id = 2;
      tip = u"暂停";
    }
    if (a.area == &kPlayButton && noSoundDevice_) {
      id = kNoDeviceTipId;
      tip = u"没有可用的声音设备";
    }
    if (sprite != nullptr) {
      BlitImage(a.area->left, a.area->top, *sprite);
      state_.lastHighlight = *a.area;
    }
    SetHoverTooltip(id, tip, *a.area);
    break;
  }
  if (!found && kVersionLink.Contains(x, y)) {
    found = true;
    cursor = CursorShape::kHand;
    FillColour(16, 111, 74, 1, kVersionColour);
    state_.lastHighlight = kVersionLink;
    SetHoverTooltip(kVersionTipId, u"LumoMP4's Homepage", kVersionLink);
  }
  if (!found && kListArea.Contains(x, y)) {
    const int row = (y - kRowTop) / kRowHeight;
    const int index = state_.list.scrollTop + row;
    if (row >= 0 && row < kListRows && playlist_.EntryAt(index) != nullptr) {
      found = true;
      const LayoutRect area{kListArea.left, kRowTop + row * kRowHeight, kListArea.right,
                            kRowTop + row * kRowHeight + kRowHeight - 1};
      if (state_.tooltipId != kSongTipBase + index)
        SetHoverTooltip(kSongTipBase + index, SongInfoTooltip(index), area);
    }
  }
  if (!found) SetHoverTooltip(0, u"", kWholeWindow);
  services_.SetCursor(cursor);
  state_.flags.hoverDirty = false;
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
  const std::string text =
      "歌名\t= " + AnsiToUtf8(entry->tagTitle) + "\r\n演唱者\t= " + AnsiToUtf8(entry->tagArtist) +
      "\r\n编码\t= " + codec + "\r\n时间\t= " + time + "\r\n档名\t= " + AnsiToUtf8(PathTextShown(entry->path));
  return Utf8ToUtf16(text);
}

}  // namespace lumo
