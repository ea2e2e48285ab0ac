// The glyph rasteriser over fontconfig (finding faces) and FreeType
// (rendering them).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "platform/font_aliases.h"
#include "platform/glyph_rasterizer.h"

namespace lumo {

namespace {

// The fontconfig configuration (system rules plus the player's aliases)
// and the FreeType library. Every open font holds a reference, so the
// library outlives its last face. The configuration is the process's
// default one, which the window system's toolkit uses too: the system's
// rules and font lists are read once, not once for each.
class FontSystem {
 public:
  FontSystem() {
    config_ = FcInit() ? FcConfigReference(nullptr) : nullptr;
    if (config_ != nullptr) {
      FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kFontAliasRules),
                                     FcTrue);
    }
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FontSystem() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  FcConfig* config() const { return config_; }
  FT_Library library() const { return library_; }

 private:
  FcConfig* config_ = nullptr;
  FT_Library library_ = nullptr;
};

std::shared_ptr<FontSystem> TheFontSystem() {
  static std::mutex mutex;
  static std::shared_ptr<FontSystem> system;
  std::lock_guard<std::mutex> lock(mutex);
  if (!system) system = std::make_shared<FontSystem>();
  return system;
}

// Grey, hinted outlines; the Chinese faces' embedded 1-bit bitmaps are
// skipped so that every glyph is anti-aliased.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;

int Pixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

class FreeTypeFont : public RasterFont {
 public:
  FreeTypeFont(std::shared_ptr<FontSystem> system, FT_Face face, std::string family)
      : system_(std::move(system)), face_(face), family_(std::move(family)) {}
  ~FreeTypeFont() override { FT_Done_Face(face_); }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  std::string FamilyName() const override { return family_; }

  RasterFontMetrics Metrics() const override {
    const FT_Size_Metrics& m = face_->size->metrics;
    RasterFontMetrics metrics;
    metrics.ascent = Pixels(m.ascender);
    metrics.cellHeight = Pixels(m.ascender) - Pixels(m.descender);
    metrics.maxCharWidth = Pixels(m.max_advance);
    return metrics;
  }

  bool HasGlyph(char32_t codePoint) override { return FT_Get_Char_Index(face_, codePoint) != 0; }

  int Advance(char32_t codePoint) override {
    FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    if (index == 0 || FT_Load_Glyph(face_, index, kLoadFlags) != 0) return 0;
    return Pixels(face_->glyph->advance.x);
  }

  bool Render(char32_t codePoint, RasterGlyph* glyph) override {
    FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    if (index == 0 || FT_Load_Glyph(face_, index, kLoadFlags) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
    glyph->blackBoxWidth = static_cast<int>(bitmap.width);
    glyph->blackBoxHeight = static_cast<int>(bitmap.rows);
    glyph->originX = slot->bitmap_left;
    glyph->originY = slot->bitmap_top;
    glyph->cellIncX = Pixels(slot->advance.x);
    glyph->cellIncY = Pixels(slot->advance.y);
    glyph->pitch = (glyph->blackBoxWidth + 3) & ~3;
    glyph->coverage.assign(static_cast<size_t>(glyph->pitch) * glyph->blackBoxHeight, 0);
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < glyph->blackBoxHeight; ++y) {
      const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      uint8_t* dst = glyph->coverage.data() + static_cast<size_t>(y) * glyph->pitch;
      for (int x = 0; x < glyph->blackBoxWidth; ++x) {
        dst[x] = static_cast<uint8_t>((src[x] * 64 + grays / 2) / grays);
      }
    }
    return true;
  }

 private:
  std::shared_ptr<FontSystem> system_;
  FT_Face face_;
  std::string family_;
};

// Owns a fontconfig pattern.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth) {
  std::shared_ptr<FontSystem> system = TheFontSystem();
  if (system->config() == nullptr || system->library() == nullptr || pixelSize < 1) return nullptr;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  if (!familyUtf8.empty()) {
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  }
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(system->config(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(system->config(), pattern.get(), &result));
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  FcPatternGetString(match.get(), FC_FAMILY, 0, &family);
  FT_Face face = nullptr;
  if (FT_New_Face(system->library(), reinterpret_cast<const char*>(file), index, &face) != 0) {
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 0),
                         static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<FreeTypeFont>(system, face,
                                        family ? reinterpret_cast<const char*>(family) : "");
}

}  // namespace lumo
