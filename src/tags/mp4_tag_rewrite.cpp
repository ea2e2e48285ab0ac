#include "tags/mp4_tag_rewrite.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "mp4/box_walker.h"

namespace lumo {

namespace {

uint64_t GetBe(std::string_view s, size_t pos, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(s[pos + i]);
  return v;
}

void PutBe(std::string* s, size_t pos, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) (*s)[pos + i] = static_cast<char>(v & 0xFF);
}

std::string Be32(uint32_t v) {
  std::string s(4, '\0');
  PutBe(&s, 0, v, 4);
  return s;
}

// A box inside a byte range: where it starts, its header and whole size.
struct Child {
  size_t start = 0;
  size_t headerLength = 8;
  size_t size = 0;
  std::string_view name;
};

// The walker's next box, when it is whole within the walked `bytes`.
std::optional<Child> NextWholeBox(mp4::BoxWalker& walker, std::string_view bytes) {
  mp4::Box box;
  if (!walker.Next(&box) || !box.whole) return std::nullopt;
  return Child{.start = box.start,
               .headerLength = box.header.headerLength,
               .size = static_cast<size_t>(box.header.size),
               .name = bytes.substr(box.start + 4, 4)};
}

mp4::Cursor CursorOver(std::string_view bytes) {
  return mp4::Cursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The box at the start of `bytes`, when it is whole within them.
std::optional<Child> FirstBox(std::string_view bytes) {
  mp4::BoxWalker walker(CursorOver(bytes));
  return NextWholeBox(walker, bytes);
}

// The boxes of bytes[from, end), in order, up to the first that is
// malformed or runs past the end; *stop is where that one (or the end)
// begins.
std::vector<Child> ChildrenOf(std::string_view bytes, size_t from, size_t* stop) {
  std::vector<Child> children;
  mp4::Cursor range = CursorOver(bytes);
  range.SetPosition(from);
  mp4::BoxWalker walker(range);
  *stop = walker.Position();
  while (std::optional<Child> c = NextWholeBox(walker, bytes)) {
    children.push_back(*c);
    *stop = walker.Position();
  }
  return children;
}

std::string MakeBox(std::string_view name, std::string_view body, bool largeHeader) {
  std::string box;
  if (largeHeader || body.size() + 8 > UINT32_MAX) {
    box = Be32(1) + std::string(name) + std::string(8, '\0');
    PutBe(&box, 8, body.size() + 16, 8);
  } else {
    box = Be32(static_cast<uint32_t>(body.size() + 8)) + std::string(name);
  }
  box.append(body);
  return box;
}

// Rebuilds a container's body: the first child named `name` becomes
// `make(that child)`, or `make(nullopt)` is added after the last child
// when there is none. Everything else stays byte for byte.
using MakeChild = std::function<std::optional<std::string>(std::optional<Child>)>;
std::optional<std::string> ReplaceChild(std::string_view body, size_t from, std::string_view name,
                                        const MakeChild& make) {
  size_t stop = 0;
  std::vector<Child> children = ChildrenOf(body, from, &stop);
  std::string out(body.substr(0, from));
  bool done = false;
  for (const Child& c : children) {
    if (!done && c.name == name) {
      std::optional<std::string> made = make(c);
      if (!made) return std::nullopt;
      out += *made;
      done = true;
    } else {
      out.append(body.substr(c.start, c.size));
    }
  }
  if (!done) {
    std::optional<std::string> made = make(std::nullopt);
    if (!made) return std::nullopt;
    out += *made;
  }
  out.append(body.substr(stop));
  return out;
}

std::string TextItem(const Mp4TextItem& item) {
  // A "data" atom of type 1 (UTF-8) with locale 0.
  std::string data = MakeBox("data", Be32(1) + Be32(0) + item.text, false);
  return MakeBox(item.key, data, false);
}

std::string NewItemList(std::string_view body, const std::vector<Mp4TextItem>& items,
                        const std::vector<std::string>& alsoRemove) {
  size_t stop = 0;
  std::vector<Child> children = ChildrenOf(body, 0, &stop);
  std::vector<bool> written(items.size(), false);
  std::string out;
  for (const Child& c : children) {
    bool replaced = false;
    for (size_t i = 0; i < items.size(); ++i) {
      if (c.name != items[i].key) continue;
      replaced = true;
      if (!written[i] && !items[i].text.empty()) out += TextItem(items[i]);
      written[i] = true;
    }
    for (const std::string& key : alsoRemove) replaced = replaced || c.name == key;
    if (!replaced) out.append(body.substr(c.start, c.size));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (!written[i] && !items[i].text.empty()) out += TextItem(items[i]);
  }
  // Bytes that are no item stay last: readers stop there, and would not
  // see new items after them.
  out.append(body.substr(stop));
  return out;
}

// "meta" is a full box in the MP4 layout but a plain container in older
// QuickTime files: its children start at 4 or at 0. A body too short for
// either (fewer than 4 bytes) is malformed.
std::optional<size_t> MetaChildrenStart(std::string_view body) {
  if (body.size() >= 8 && body.substr(4, 4) == "hdlr") return 0;
  if (body.size() < 4) return std::nullopt;
  return 4;
}

const char kMetadataHandler[] =
    "\0\0\0\x21hdlr\0\0\0\0\0\0\0\0mdirappl\0\0\0\0\0\0\0\0\0";  // 33 bytes

// Moves the file offsets at or after `at` by `delta`, in place.
struct OffsetMover {
  std::string* bytes;
  uint64_t at;
  int64_t delta;

  // The offset of `width` bytes at `pos`; false when a 32-bit one would
  // overflow.
  bool Move(size_t pos, int width) const {
    uint64_t v = GetBe(*bytes, pos, width);
    if (v < at) return true;
    uint64_t moved = v + static_cast<uint64_t>(delta);
    if (width == 4 && moved > UINT32_MAX) return false;
    PutBe(bytes, pos, moved, width);
    return true;
  }

  // A chunk offset table ("stco" of 32-bit offsets, "co64" of 64-bit ones)
  // whose body of `length` bytes starts at `body`.
  bool MoveChunkOffsets(size_t body, size_t length, int width) const {
    uint64_t count = std::min<uint64_t>(GetBe(*bytes, body + 4, 4), (length - 8) / width);
    for (uint64_t i = 0; i < count; ++i) {
      if (!Move(body + 8 + i * width, width)) return false;
    }
    return true;
  }

  // A fragment's random-access table ("tfra"): each entry's moof offset.
  bool MoveRandomAccessOffsets(size_t body, size_t length) const {
    const std::string_view view(*bytes);
    int wide = view[body] == 1 ? 8 : 4;
    uint32_t sizes = static_cast<uint32_t>(GetBe(view, body + 8, 4));
    size_t entry = 2 * wide + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
    uint64_t count = std::min<uint64_t>(GetBe(view, body + 12, 4), (length - 16) / entry);
    for (uint64_t i = 0; i < count; ++i) {
      if (!Move(body + 16 + i * entry + wide, wide)) return false;
    }
    return true;
  }
};

// The containers on the way to the offset tables.
bool HoldsOffsetTables(std::string_view name) {
  for (std::string_view container : {"trak", "mdia", "minf", "stbl", "moof", "traf", "mfra"}) {
    if (name == container) return true;
  }
  return false;
}

// Moves the offsets of stco/co64 boxes and tfhd/tfra boxes found below
// `box[from, end)` (a container's children).
bool MoveOffsetsIn(const OffsetMover& mover, size_t from, size_t end, int depth) {
  if (depth > 8) return true;
  const std::string_view view(*mover.bytes);
  size_t stop = 0;
  std::vector<Child> children = ChildrenOf(view.substr(0, end), from, &stop);
  for (const Child& c : children) {
    size_t body = c.start + c.headerLength, bodyEnd = c.start + c.size;
    size_t length = bodyEnd - body;
    bool moved = true;
    if (HoldsOffsetTables(c.name)) {
      moved = MoveOffsetsIn(mover, body, bodyEnd, depth + 1);
    } else if ((c.name == "stco" || c.name == "co64") && length >= 8) {
      moved = mover.MoveChunkOffsets(body, length, c.name == "stco" ? 4 : 8);
    } else if (c.name == "tfhd" && length >= 16 && (GetBe(view, body + 1, 3) & 1)) {
      moved = mover.Move(body + 8, 8);
    } else if (c.name == "tfra" && length >= 16) {
      moved = mover.MoveRandomAccessOffsets(body, length);
    }
    if (!moved) return false;
  }
  return true;
}

// The box's bytes with its size stated: a size of 0 (to the end of its
// parent) would take in whatever the rewrite adds after it.
std::string WithStatedSize(std::string_view box) {
  std::string bytes(box);
  if (bytes.size() >= 8 && GetBe(bytes, 0, 4) == 0) PutBe(&bytes, 0, bytes.size(), 4);
  return bytes;
}

// True when `bytes` start with a box header whose size runs past their end.
bool ClaimsPastTheEnd(std::string_view bytes) {
  mp4::BoxHeader h;
  return mp4::ParseBoxHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                             bytes.size(), &h) &&
         !h.FitsIn(bytes.size());
}

// The box at the start of `bytes` with its container sizes made to cover
// their children as readers walk them: children follow one another while
// one starts before its parent's stated end, and the last may run past that
// end (some writers leave a large-header container's size short by the
// eight bytes of the large size). Only the containers on the way to the
// item list are walked. *used is how many bytes of `bytes` the box takes.
// None when the box is malformed.
std::optional<std::string> Covering(std::string_view bytes, size_t* used, int depth) {
  std::optional<Child> first = FirstBox(bytes);
  if (!first) return std::nullopt;
  const Child& box = *first;
  bool container = box.name == "moov" || box.name == "udta" || box.name == "meta" ||
                   box.name == "ilst";
  if (!container || depth > 4) {
    *used = box.size;
    return WithStatedSize(bytes.substr(0, box.size));
  }
  std::string_view statedBody = bytes.substr(box.headerLength, box.size - box.headerLength);
  std::optional<size_t> childrenStart =
      box.name == "meta" ? MetaChildrenStart(statedBody) : std::optional<size_t>(0);
  if (!childrenStart) return std::nullopt;
  size_t pos = box.headerLength + *childrenStart;
  std::string body(bytes.substr(box.headerLength, pos - box.headerLength));
  while (pos < box.size && bytes.size() - pos >= 8) {
    if (!FirstBox(bytes.substr(pos))) {
      // A header that claims bytes past the end would take in whatever a
      // write puts after it: such a tree is refused.
      if (ClaimsPastTheEnd(bytes.substr(pos))) return std::nullopt;
      break;
    }
    size_t childUsed = 0;
    std::optional<std::string> child = Covering(bytes.substr(pos), &childUsed, depth + 1);
    if (!child) return std::nullopt;
    body += *child;
    pos += childUsed;
  }
  if (pos < box.size) {  // bytes that are no box: kept as they are
    body.append(bytes.substr(pos, box.size - pos));
    pos = box.size;
  }
  *used = pos;
  // Rebuilt from the children as covered: the same bytes when they needed
  // no change.
  return MakeBox(box.name, body, box.headerLength == 16);
}

}  // namespace

namespace {

// The items a rewrite writes, and the keys it removes besides.
struct ItemChange {
  const std::vector<Mp4TextItem>& items;
  const std::vector<std::string>& alsoRemove;
};

std::string_view BodyOf(std::string_view parent, const Child& c) {
  return parent.substr(c.start + c.headerLength, c.size - c.headerLength);
}

bool LargeHeader(const std::optional<Child>& old) { return old && old->headerLength == 16; }

// The new "ilst" in place of `old` (a child of `metaBody`; none: a new one).
std::optional<std::string> NewItemListBox(const ItemChange& change, std::string_view metaBody,
                                          const std::optional<Child>& old) {
  std::string_view listBody = old ? BodyOf(metaBody, *old) : std::string_view();
  return MakeBox("ilst", NewItemList(listBody, change.items, change.alsoRemove), LargeHeader(old));
}

// The new "meta" in place of `old` (a child of `udtaBody`; none: a new one
// with an "mdir" handler).
std::optional<std::string> NewMetaBox(const ItemChange& change, std::string_view udtaBody,
                                      const std::optional<Child>& old) {
  std::string fresh = std::string(4, '\0') + std::string(kMetadataHandler, 33);
  std::string_view metaBody = old ? BodyOf(udtaBody, *old) : std::string_view(fresh);
  std::optional<size_t> start = MetaChildrenStart(metaBody);
  if (!start) return std::nullopt;
  size_t first = *start;
  auto rebuilt = ReplaceChild(metaBody, first, "ilst", [&](std::optional<Child> list) {
    return NewItemListBox(change, metaBody, list);
  });
  if (!rebuilt) return std::nullopt;
  // Readers take the items only under an "mdir" handler: a list that
  // had none gets one.
  size_t stop = 0;
  std::vector<Child> children = ChildrenOf(*rebuilt, first, &stop);
  if (std::none_of(children.begin(), children.end(),
                   [](const Child& c) { return c.name == "hdlr"; })) {
    rebuilt->insert(first, kMetadataHandler, 33);
  }
  return MakeBox("meta", *rebuilt, LargeHeader(old));
}

// The new "udta" in place of `old` (a child of `moovBody`; none: a new one).
std::optional<std::string> NewUserDataBox(const ItemChange& change, std::string_view moovBody,
                                          const std::optional<Child>& old) {
  std::string_view udtaBody = old ? BodyOf(moovBody, *old) : std::string_view();
  auto rebuilt = ReplaceChild(udtaBody, 0, "meta", [&](std::optional<Child> meta) {
    return NewMetaBox(change, udtaBody, meta);
  });
  if (!rebuilt) return std::nullopt;
  return MakeBox("udta", *rebuilt, LargeHeader(old));
}

}  // namespace

bool RewriteMoovItems(std::string_view bytes, uint64_t moovStart,
                      const std::vector<Mp4TextItem>& items,
                      const std::vector<std::string>& alsoRemove, std::string* out,
                      uint64_t* used) {
  size_t covered = 0;
  std::optional<std::string> whole = Covering(bytes, &covered, 0);
  if (!whole) return false;
  std::string_view moov(*whole);
  size_t stop = 0;
  std::vector<Child> top = ChildrenOf(moov, 0, &stop);
  if (top.empty() || top[0].name != "moov" || top[0].start != 0) return false;
  const Child& box = top[0];
  std::string_view moovBody = moov.substr(box.headerLength, box.size - box.headerLength);
  const ItemChange change{items, alsoRemove};
  auto newBody = ReplaceChild(moovBody, 0, "udta", [&](std::optional<Child> udta) {
    return NewUserDataBox(change, moovBody, udta);
  });
  if (!newBody) return false;
  std::string rebuilt = MakeBox("moov", *newBody, box.headerLength == 16);
  int64_t delta = static_cast<int64_t>(rebuilt.size()) - static_cast<int64_t>(covered);
  const OffsetMover mover{&rebuilt, moovStart + covered, delta};
  if (delta != 0 && !MoveOffsetsIn(mover, box.headerLength, rebuilt.size(), 0)) return false;
  *out = std::move(rebuilt);
  *used = covered;
  return true;
}

bool MoveFragmentOffsets(std::string* box, uint64_t from, int64_t delta) {
  if (delta == 0) return true;
  return MoveOffsetsIn(OffsetMover{box, from, delta}, 0, box->size(), 0);
}

}  // namespace lumo
