// The glyph rasteriser on Windows: GDI chooses the face for the face name
// (黑体, 宋体, Verdana...) as any Windows program's text would get it, and
// FreeType renders that face's own bytes (GetFontData), exactly as the
// Linux build renders the file fontconfig chose. A face that is part of a
// TrueType collection (.ttc) is found in the collection's bytes by its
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

// The face's bytes and the FreeType library, kept while the face lives.
struct FaceBytes {
  FT_Library library = nullptr;
  std::string bytes;
  ~FaceBytes() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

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
    DWORD size = length != 0 ? length : GetFontData(dc_, tag, offset, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return false;
    bytes->assign(size, '\0');
    return GetFontData(dc_, tag, offset, bytes->data(), size) == size;
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

uint32_t Big32(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// The index in the collection whose table directory is the selected face's.
int CollectionIndex(const SelectedFont& font, const std::string& collection) {
  std::string header;
  if (!font.Data(0, 0, 12, &header)) return -1;
  const uint32_t tables =
      static_cast<unsigned char>(header[4]) << 8 | static_cast<unsigned char>(header[5]);
  std::string directory;
  if (!font.Data(0, 0, 12 + 16 * tables, &directory)) return -1;
  if (collection.size() < 12) return -1;
  const uint32_t faces = Big32(collection, 8);
  for (uint32_t i = 0; i < faces && 16 + 4 * i <= collection.size(); ++i) {
    const uint32_t offset = Big32(collection, 12 + 4 * i);
    if (offset + directory.size() <= collection.size() &&
        collection.compare(offset, directory.size(), directory) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth) {
  if (pixelSize < 1) return nullptr;
  SelectedFont font(familyUtf8, pixelSize);
  if (!font.ok()) return nullptr;
  auto held = std::make_shared<FaceBytes>();
  int index = 0;
  if (font.Data(kCollectionTag, 0, 0, &held->bytes)) {
    index = CollectionIndex(font, held->bytes);
  } else if (!font.Data(0, 0, 0, &held->bytes)) {
    return nullptr;
  }
  if (index < 0 || FT_Init_FreeType(&held->library) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(held->library, reinterpret_cast<const FT_Byte*>(held->bytes.data()),
                         static_cast<FT_Long>(held->bytes.size()), index, &face) != 0) {
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 0),
                         static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::string family = face->family_name != nullptr ? face->family_name : familyUtf8;
  return MakeFreeTypeFont(face, std::move(family), std::move(held));
}

// GDI finds faces at once: there are no matches worth remembering.
void UseFontMatchCache(const std::string& path) {}

void SettleFontMatches() {}

FontMatchCounts FontMatchCountsNow() { return {}; }

}  // namespace lumo
