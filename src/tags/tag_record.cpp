#include "tags/tag_record.h"

#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "mp4/box_cursor.h"
#include "mp4/box_header.h"
#include "platform/code_page.h"
#include "platform/file_replacement.h"
#include "platform/input_file.h"
#include "tags/mp4_tag_rewrite.h"

namespace lumo {

const TagField kTagFields[kTagFieldCount] = {
    {"title", &TagRecord::title, kTagTextCapacity, "\251nam"},
    {"artist", &TagRecord::artist, kTagTextCapacity, "\251ART"},
    {"composer", &TagRecord::composer, kTagTextCapacity, "\251wrt"},
    {"comment", &TagRecord::comment, kTagTextCapacity, "\251cmt"},
    {"year", &TagRecord::year, kTagYearCapacity, "\251day"},
    {"album", &TagRecord::album, kTagTextCapacity, "\251alb"},
    {"genre", &TagRecord::genre, kTagTextCapacity, "\251gen"},
};

namespace {

constexpr unsigned kTypeImplicit = 0;
constexpr unsigned kTypeUtf8 = 1;

// TagLib keys are Latin-1 strings ("\251nam" is "©nam").
TagLib::String ItemKey(const char* item) { return TagLib::String(item, TagLib::String::Latin1); }

// The payload of the first "data" atom inside an item atom, when it is a
// text (type 0 or 1).
bool FirstTextPayload(const TagLib::ByteVector& item, std::string* payload) {
  unsigned pos = 8;
  while (pos + 16 <= item.size()) {
    unsigned size = item.toUInt(pos);
    if (size < 16 || size > item.size() - pos) return false;
    if (item.mid(pos + 4, 4) == "data") {
      unsigned type = item.toUInt(pos + 8) & 0xFFFFFF;
      if (type != kTypeImplicit && type != kTypeUtf8) return false;
      TagLib::ByteVector bytes = item.mid(pos + 16, size - 16);
      payload->assign(bytes.data(), bytes.size());
      return true;
    }
    pos += size;
  }
  return false;
}

// The raw bytes of every text item of the file's "ilst" list, by key.
std::map<std::string, std::string> RawTextItems(TagLib::MP4::File& file) {
  std::map<std::string, std::string> items;
  TagLib::MP4::Atoms atoms(&file);
  TagLib::MP4::Atom* list = atoms.find("moov", "udta", "meta", "ilst");
  if (list == nullptr) return items;
  for (TagLib::MP4::Atom* atom : list->children) {
    if (atom->length <= 8 || atom->length > (1 << 20)) continue;
    file.seek(atom->offset);
    TagLib::ByteVector bytes = file.readBlock(static_cast<size_t>(atom->length));
    std::string payload;
    std::string key(atom->name.data(), atom->name.size());
    if (FirstTextPayload(bytes, &payload)) items.emplace(key, payload);
  }
  return items;
}

// A stored text in the ANSI code page: UTF-8 converted; anything else was
// written in the locale's code page by an older writer: decoded from it
// when the texts inside are UTF-8, else kept.
std::string DecodeItemText(std::string bytes) {
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  std::string utf16;
  if (!ConvertCodePage(kCodePageUtf8, kCodePageUtf16, bytes, &utf16)) {
    std::string utf8;
    if (AnsiCodePage() != kCodePageUtf8 || LocaleCodePage() == kCodePageUtf8) return bytes;
    DecodeToUtf8(LocaleCodePage(), bytes, &utf8);
    return utf8;
  }
  return Utf8ToAnsi(bytes);
}

// The header of the box at `pos`, which has `room` bytes up to the end of
// its parent or of the file.
bool HeaderAt(InputFile& file, uint64_t pos, uint64_t room, mp4::BoxHeader* h) {
  uint8_t bytes[mp4::kLargestBoxHeader];
  if (!file.Seek(pos)) return false;
  uint32_t have = file.Read(bytes, sizeof bytes);
  return mp4::ParseBoxHeader(bytes, have, room, h);
}

// The tag library walks the box tree recursively, about 150 bytes of stack
// a level: a tree nested deeper than this is refused before it sees it.
constexpr size_t kMaxNesting = 16384;

// The boxes the tag library walks into, and the bytes it skips at the
// start of their bodies.
int ChildrenOffset(const char* name) {
  static const char* const kContainers[] = {"moov", "udta", "mdia", "ilst", "stbl",
                                            "minf", "moof", "traf", "trak"};
  if (std::memcmp(name, "meta", 4) == 0) return 4;
  if (std::memcmp(name, "stsd", 4) == 0) return 8;
  for (const char* c : kContainers) {
    if (std::memcmp(name, c, 4) == 0) return 0;
  }
  return -1;
}

// True when the file's containers nest at most kMaxNesting deep (walked
// without recursion; a malformed box ends its level).
bool NestsWithinBound(const std::string& path) {
  InputFile file;
  if (!file.Open(path)) return true;  // the tag library says why
  std::vector<uint64_t> ends = {file.Size()};
  uint64_t pos = 0;
  while (!ends.empty()) {
    mp4::BoxHeader h;
    const uint64_t room = pos <= ends.back() ? ends.back() - pos : 0;
    if (!HeaderAt(file, pos, room, &h) || !h.FitsIn(room)) {
      pos = ends.back();  // the end of this level
      ends.pop_back();
      continue;
    }
    int offset = ChildrenOffset(h.name);
    if (offset < 0) {
      pos += h.size;
      continue;
    }
    if (ends.size() > kMaxNesting) return false;
    ends.push_back(pos + h.size);
    pos += h.headerLength + static_cast<uint64_t>(offset);
  }
  return true;
}

}  // namespace

namespace {

int ReadTagTexts(const std::string& path, TagRecord* record, bool cut) {
  if (!NestsWithinBound(path)) return -1;
  TagLib::MP4::File file(path.c_str(), false);
  if (!file.isValid()) return -1;
  std::map<std::string, std::string> raw = RawTextItems(file);
  const TagLib::MP4::Tag* tag = file.tag();
  for (const TagField& field : kTagFields) {
    std::string text;
    auto found = raw.find(field.item);
    if (found != raw.end()) {
      text = DecodeItemText(found->second);
    } else if (tag != nullptr && tag->contains(ItemKey(field.item))) {
      // Items TagLib derives, such as a genre from a numeric "gnre".
      TagLib::StringList values = tag->item(ItemKey(field.item)).toStringList();
      if (values.isEmpty()) continue;
      text = Utf8ToAnsi(values.front().to8Bit(true));
    } else {
      continue;
    }
    record->*field.member = cut ? CutToLimit(text, field.capacity - 1, AnsiCodePage()) : text;
  }
  return 0;
}

}  // namespace

int ReadTags(const std::string& path, TagRecord* record) {
  return ReadTagTexts(path, record, true);
}

int ReadWholeTags(const std::string& path, TagRecord* record) {
  return ReadTagTexts(path, record, false);
}

namespace {

// The system's text for an errno value.
std::string ErrorText(int error) { return std::strerror(error); }

constexpr uint64_t kMaxMoovBytes = 256u << 20;
constexpr uint64_t kMaxFragmentBoxBytes = 64u << 20;
constexpr uint32_t kCopyPiece = 1u << 20;

struct TopBox {
  uint64_t start = 0;
  uint64_t size = 0;
  std::string name;
};

// The file's top-level boxes up to the first malformed one.
std::vector<TopBox> TopLevelBoxes(InputFile& file, uint64_t from, uint64_t fileSize,
                                  bool* cutShort = nullptr) {
  std::vector<TopBox> boxes;
  uint64_t pos = from;
  if (cutShort != nullptr) *cutShort = false;
  mp4::BoxHeader h;
  while (HeaderAt(file, pos, fileSize - pos, &h)) {
    const bool whole = h.FitsIn(fileSize - pos);
    if (!whole && cutShort != nullptr && mp4::NameIs(h.name, "mdat")) {
      *cutShort = true;  // the audio data runs past the end: a download cut short
    }
    if (!whole) break;
    boxes.push_back({pos, h.size, std::string(h.name, 4)});
    pos += h.size;
  }
  return boxes;
}

bool ReadRange(InputFile& file, uint64_t start, uint64_t length, std::string* bytes) {
  bytes->resize(static_cast<size_t>(length));
  if (!file.Seek(start)) return false;
  size_t done = 0;
  while (done < bytes->size()) {
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(kCopyPiece, bytes->size() - done));
    if (file.Read(bytes->data() + done, piece) != piece) return false;
    done += piece;
  }
  return true;
}

bool CopyRange(InputFile& file, uint64_t start, uint64_t length, FileReplacement& out) {
  std::string piece;
  while (length > 0) {
    uint64_t n = std::min<uint64_t>(kCopyPiece, length);
    if (!ReadRange(file, start, n, &piece) || !out.Write(piece.data(), piece.size())) return false;
    start += n;
    length -= n;
  }
  return true;
}

}  // namespace

int WriteTags(const std::string& path, const TagRecord& record) {
  TagRecord cut;
  for (const TagField& field : kTagFields) {
    cut.*field.member = CutToLimit(record.*field.member, field.capacity - 1, AnsiCodePage());
  }
  return WriteTagFields(path, cut, kAllTagFields);
}

namespace {

// Reports a refusal through `why` (the reason, or the system's text for a
// nonzero `error`); -1.
int Fail(std::string* why, const char* reason, int error = 0) {
  if (why != nullptr) *why = error != 0 ? ErrorText(error) : reason;
  return -1;
}

// The items of the chosen fields; a new genre also removes a numeric one.
void ItemsOf(const TagRecord& record, TagFieldMask fields, std::vector<Mp4TextItem>* items,
             std::vector<std::string>* alsoRemove) {
  for (int i = 0; i < kTagFieldCount; ++i) {
    if (!(fields & (1u << i))) continue;
    const TagField& field = kTagFields[i];
    items->push_back({field.item, AnsiToUtf8(record.*field.member)});
    if (field.member == &TagRecord::genre) alsoRemove->push_back("gnre");
  }
}

// The file's "moov" box rewritten: where the old one starts and ends (its
// bytes as its items' walk used them), the new bytes, how far what follows
// moves, and the top-level boxes after it.
struct MoovEdit {
  uint64_t start = 0;
  uint64_t end = 0;
  std::string bytes;
  int64_t delta = 0;
  std::vector<TopBox> after;
};

// Rewrites the file's "moov" with `items`; nullptr when done, else the
// reason (with `*error` set for a failed read).
const char* EditMoov(InputFile& file, uint64_t fileSize, const std::vector<Mp4TextItem>& items,
                     const std::vector<std::string>& alsoRemove, MoovEdit* edit, int* error) {
  bool cutShort = false;
  std::vector<TopBox> boxes = TopLevelBoxes(file, 0, fileSize, &cutShort);
  // Writing cannot make a file that was cut short whole: it stays as it is.
  if (cutShort) return "the file is cut short (its last box runs past its end)";
  auto moov =
      std::find_if(boxes.begin(), boxes.end(), [](const TopBox& b) { return b.name == "moov"; });
  if (moov == boxes.end() || moov->size > kMaxMoovBytes) return "not an M4A file";
  // The bytes after the box up to the next box that reads as one (or the
  // file's end): a container's last child may run past its parent's
  // stated end, and readers take it so.
  uint64_t tailEnd = moov + 1 != boxes.end() ? (moov + 1)->start : fileSize;
  uint64_t readEnd = std::min(tailEnd, moov->start + kMaxMoovBytes);
  std::string oldMoov;
  if (!ReadRange(file, moov->start, readEnd - moov->start, &oldMoov)) {
    *error = EIO;
    return "";
  }
  uint64_t used = 0;
  if (!RewriteMoovItems(oldMoov, moov->start, items, alsoRemove, &edit->bytes, &used)) {
    return "the file's index is malformed";
  }
  edit->start = moov->start;
  edit->end = moov->start + used;
  edit->delta = static_cast<int64_t>(edit->bytes.size()) - static_cast<int64_t>(used);
  if (edit->end != moov->start + moov->size) {
    edit->after = TopLevelBoxes(file, edit->end, fileSize);
  } else {
    edit->after.assign(moov + 1, boxes.end());
  }
  return nullptr;
}

// The boxes after the "moov" into `out`, fragments' offsets moved by the
// edit, then the bytes after the last box.
bool CopyAfterMoov(InputFile& file, uint64_t fileSize, const MoovEdit& edit, FileReplacement& out) {
  uint64_t pos = edit.end;
  for (const TopBox& box : edit.after) {
    bool moves = edit.delta != 0 && (box.name == "moof" || box.name == "mfra");
    if (moves && box.size <= kMaxFragmentBoxBytes) {
      std::string bytes;
      if (!ReadRange(file, box.start, box.size, &bytes) ||
          !MoveFragmentOffsets(&bytes, edit.end, edit.delta) ||
          !out.Write(bytes.data(), bytes.size())) {
        return false;
      }
    } else if (!CopyRange(file, box.start, box.size, out)) {
      return false;
    }
    pos = box.start + box.size;
  }
  return CopyRange(file, pos, fileSize - pos, out);  // bytes after the last box
}

}  // namespace

int WriteTagFields(const std::string& path, const TagRecord& record, TagFieldMask fields,
                   std::string* why) {
  if (!NestsWithinBound(path)) return Fail(why, "its boxes nest too deep");
  {
    TagLib::MP4::File check(path.c_str(), false);
    if (!check.isValid()) return Fail(why, "not an M4A file");
  }
  std::vector<Mp4TextItem> items;
  std::vector<std::string> alsoRemove;
  ItemsOf(record, fields, &items, &alsoRemove);
  if (items.empty()) return 0;

  InputFile file;
  if (!file.Open(path)) return Fail(why, "", errno);
  const uint64_t fileSize = file.Size();
  MoovEdit edit;
  int error = 0;
  if (const char* reason = EditMoov(file, fileSize, items, alsoRemove, &edit, &error)) {
    return Fail(why, reason, error);
  }
  // The new version goes beside the song and is renamed over it, so the
  // song is never half-written and a reader that has it open (the
  // playing song) keeps its old bytes.
  FileReplacement out;
  if (out.Begin(path) && CopyRange(file, 0, edit.start, out) &&
      out.Write(edit.bytes.data(), edit.bytes.size()) && CopyAfterMoov(file, fileSize, edit, out) &&
      out.Commit()) {
    return 0;
  }
  return Fail(why, "", out.Error() != 0 ? out.Error() : EIO);
}

int ReadLyricsTag(const std::string& path, std::string* bytes) {
  if (!NestsWithinBound(path)) return -1;
  TagLib::MP4::File file(path.c_str(), false);
  if (!file.isValid()) return -1;
  std::map<std::string, std::string> raw = RawTextItems(file);
  auto found = raw.find("\251lyr");
  if (found == raw.end()) return -1;
  *bytes = found->second;
  return 0;
}

}  // namespace lumo
