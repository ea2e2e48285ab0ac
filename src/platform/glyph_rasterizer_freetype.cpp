// The glyph rasteriser over fontconfig (finding faces) and FreeType
// (rendering them).
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>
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

// A font file that FreeType reads piece by piece as it needs them, instead
// of mapping it whole: a face hinted automatically reads sample glyphs from
// all over its file at its first glyph, and every touch of a mapped file
// brings the pages around it into the process (megabytes of a large
// Chinese face kept for a few glyphs).
class FontFile {
 public:
  static std::unique_ptr<FontFile> Open(const char* path) {
    auto file = std::unique_ptr<FontFile>(new FontFile(::open(path, O_RDONLY | O_CLOEXEC)));
    struct stat st;
    if (file->fd_ < 0 || ::fstat(file->fd_, &st) != 0 || st.st_size <= 0) return nullptr;
    file->stream_.size = static_cast<unsigned long>(st.st_size);
    file->stream_.descriptor.value = file->fd_;
    file->stream_.read = Read;
    return file;
  }
  ~FontFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  FT_Stream stream() { return &stream_; }

 private:
  explicit FontFile(int fd) : fd_(fd) {}

  // FreeType's read: `count` bytes at `offset` into `buffer`, the number
  // read; a count of 0 asks whether `offset` may be sought (0: yes).
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<unsigned long>(n);
    }
    return done;
  }

  int fd_;
  FT_StreamRec stream_{};
};

class FreeTypeFont : public RasterFont {
 public:
  FreeTypeFont(std::shared_ptr<FontSystem> system, std::unique_ptr<FontFile> file, FT_Face face,
               std::string family)
      : system_(std::move(system)),
        file_(std::move(file)),
        face_(face),
        family_(std::move(family)) {}
  // The face goes before its file.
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
  std::unique_ptr<FontFile> file_;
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
  std::unique_ptr<FontFile> fontFile = FontFile::Open(reinterpret_cast<const char*>(file));
  if (!fontFile) return nullptr;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = fontFile->stream();
  FT_Face face = nullptr;
  if (FT_Open_Face(system->library(), &args, index, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 0),
                         static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<FreeTypeFont>(system, std::move(fontFile), face,
                                        family ? reinterpret_cast<const char*>(family) : "");
}

}  // namespace lumo
