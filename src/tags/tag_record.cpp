#include "tags/tag_record.h"

#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <map>

#include "platform/code_page.h"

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

// A stored text in the ANSI code page: UTF-8 converted, anything else kept.
std::string DecodeItemText(std::string bytes) {
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  std::string utf16;
  if (!ConvertCodePage(kCodePageUtf8, kCodePageUtf16, bytes, &utf16)) return bytes;
  return Utf8ToAnsi(bytes);
}

}  // namespace

int ReadTags(const std::string& path, TagRecord* record) {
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
    record->*field.member = CutAtCharBoundary(text, field.capacity - 1, AnsiCodePage());
  }
  return 0;
}

int WriteTags(const std::string& path, const TagRecord& record) {
  TagLib::MP4::File file(path.c_str(), false);
  if (!file.isValid() || file.tag() == nullptr) return -1;
  TagLib::MP4::Tag* tag = file.tag();
  for (const TagField& field : kTagFields) {
    std::string text = CutAtCharBoundary(record.*field.member, field.capacity - 1, AnsiCodePage());
    if (text.empty()) {
      tag->removeItem(ItemKey(field.item));
    } else {
      TagLib::String utf8(AnsiToUtf8(text), TagLib::String::UTF8);
      tag->setItem(ItemKey(field.item), TagLib::StringList(utf8));
    }
  }
  tag->removeItem("gnre");
  return file.save() ? 0 : -1;
}

int ReadLyricsTag(const std::string& path, std::string* bytes) {
  TagLib::MP4::File file(path.c_str(), false);
  if (!file.isValid()) return -1;
  std::map<std::string, std::string> raw = RawTextItems(file);
  auto found = raw.find("\251lyr");
  if (found == raw.end()) return -1;
  *bytes = found->second;
  return 0;
}

}  // namespace lumo
