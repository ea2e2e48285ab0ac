// The glyph rasteriser on Windows: GDI chooses the face for the face name
// (黑体, 宋体, Verdana...) as any Windows program's text would get it, and
// FreeType renders that face's own bytes (GetFontData), exactly as the
// Linux build renders the file fontconfig chose. FreeType reads the bytes
// through GDI as it needs them: a Chinese collection is many megabytes, of
// which the tables and the glyphs drawn are a small part. A face that is
// part of a TrueType collection (.ttc) is found in the collection by its
// table directory.
#include <windows.h>

#include <cstring>
#include <mutex>

#include "platform/freetype_font.h"
#include "platform/glyph_rasterizer.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

constexpr DWORD kCollectionTag = 0x66637474;  // "ttcf" as GetFontData reads tags

// A memory device context with the font selected, for GetFontData.
class SelectedFont {
 public:
  SelectedFont(const std::string& familyUtf8, int pixelSize) : dc_(CreateCompatibleDC(nullptr)) {
    LOGFONTW wanted{};
    wanted.lfHeight = -pixelSize;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::wstring face = WideOf(familyUtf8).substr(0, LF_FACESIZE - 1);
    std::wmemcpy(wanted.lfFaceName, face.c_str(), face.size());
    font_ = CreateFontIndirectW(&wanted);
    if (dc_ != nullptr && font_ != nullptr) old_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

  bool ok() const { return old_ != nullptr; }

  // The bytes of the table `tag` from `offset` (0: the whole font or
  // collection); false when GDI has none.
  bool Data(DWORD tag, DWORD offset, DWORD length, std::string* bytes) const {
    DWORD size = length != 0 ? length : Size(tag);
    if (size == 0) return false;
    bytes->assign(size, '\0');
    return Read(tag, offset, bytes->data(), size) == size;
  }
  // The size of the table `tag` (0: the whole font or collection); 0 when
  // GDI has none.
  DWORD Size(DWORD tag) const {
    const DWORD size = GetFontData(dc_, tag, 0, nullptr, 0);
    return size == GDI_ERROR ? 0 : size;
  }
  // Reads up to `length` bytes from `offset`; the count read.
  DWORD Read(DWORD tag, DWORD offset, void* buffer, DWORD length) const {
    const DWORD got = GetFontData(dc_, tag, offset, buffer, length);
    return got == GDI_ERROR ? 0 : got;
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The selected face as FreeType's stream, with FreeType's library: kept
// while the face lives.
struct FaceSource {
  FaceSource(const std::string& familyUtf8, int pixelSize) : font(familyUtf8, pixelSize) {}
  ~FaceSource() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
  FaceSource(const FaceSource&) = delete;
  FaceSource& operator=(const FaceSource&) = delete;

  SelectedFont font;
  DWORD table = 0;  // kCollectionTag for a face in a collection
  FT_StreamRec stream{};
  FT_Library library = nullptr;
};

// FreeType's read: `count` bytes from `offset` (a count of 0 only asks
// whether `offset` is inside: 0 yes).
unsigned long ReadFace(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;
  const auto* source = static_cast<const FaceSource*>(stream->descriptor.pointer);
  return source->font.Read(source->table, static_cast<DWORD>(offset), buffer,
                           static_cast<DWORD>(count));
}

uint32_t Big32(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// The index in the collection whose table directory is the selected face's.
int CollectionIndex(const SelectedFont& font) {
  std::string header;
  if (!font.Data(0, 0, 12, &header)) return -1;
  const uint32_t tables =
      static_cast<unsigned char>(header[4]) << 8 | static_cast<unsigned char>(header[5]);
  std::string directory, collection, candidate;
  if (!font.Data(0, 0, 12 + 16 * tables, &directory)) return -1;
  if (!font.Data(kCollectionTag, 0, 12, &collection)) return -1;
  const uint32_t faces = Big32(collection, 8);
  std::string offsets;
  if (faces == 0 || !font.Data(kCollectionTag, 12, 4 * faces, &offsets)) return -1;
  for (uint32_t i = 0; i < faces; ++i) {
    const DWORD offset = Big32(offsets, 4 * i);
    if (font.Data(kCollectionTag, offset, static_cast<DWORD>(directory.size()), &candidate) &&
        candidate == directory) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth) {
  if (pixelSize < 1) return nullptr;
  auto source = std::make_shared<FaceSource>(familyUtf8, pixelSize);
  if (!source->font.ok()) return nullptr;
  int index = 0;
  DWORD size = source->font.Size(kCollectionTag);
  if (size != 0) {
    source->table = kCollectionTag;
    index = CollectionIndex(source->font);
  } else {
    size = source->font.Size(0);
  }
  if (size == 0 || index < 0 || FT_Init_FreeType(&source->library) != 0) return nullptr;
  source->stream.size = size;
  source->stream.descriptor.pointer = source.get();
  source->stream.read = &ReadFace;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &source->stream;
  FT_Face face = nullptr;
  if (FT_Open_Face(source->library, &args, index, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 0),
                         static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::string family = face->family_name != nullptr ? face->family_name : familyUtf8;
  return MakeFreeTypeFont(face, std::move(family), std::move(source));
}

// GDI finds faces at once: there are no matches worth remembering.
void UseFontMatchCache(const std::string& path) {}

void SettleFontMatches() {}

FontMatchCounts FontMatchCountsNow() { return {}; }

}  // namespace lumo
