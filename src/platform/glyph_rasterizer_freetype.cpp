// The glyph rasteriser over fontconfig (finding faces) and FreeType
// (rendering them).
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/file_system.h"
#include "platform/font_aliases.h"
#include "platform/font_match_cache.h"
#include "platform/freetype_font.h"
#include "platform/glyph_rasterizer.h"
#include "platform/input_file.h"

namespace lumo {

namespace {

// The FreeType library and the fontconfig configuration (the system's
// rules plus the player's aliases), read when a face is first matched.
// Every open font holds a reference, so the library outlives its last
// face. The configuration is the process's default one, which the window
// system's toolkit uses too: the system's rules and font lists are read
// once, not once for each.
class FontSystem {
 public:
  FontSystem() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FontSystem() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  FcConfig* config() {
    std::call_once(configRead_, [this] {
      config_ = FcInit() ? FcConfigReference(nullptr) : nullptr;
      if (config_ != nullptr) {
        FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kFontAliasRules),
                                       FcTrue);
      }
    });
    return config_;
  }
  FT_Library library() const { return library_; }

 private:
  std::once_flag configRead_;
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

// The remembered matches (font_match_cache.h): the record read at start
// when it still holds, and the matches this run used.
struct FontMemory {
  std::mutex mutex;
  std::string path;  // empty: nothing is remembered
  std::string readText;
  FontMatchRecord read;
  bool readHolds = false;
  std::map<FontRequest, RememberedFont> used;
  FontMatchCounts counts;
};

FontMemory& Memory() {
  static FontMemory memory;
  return memory;
}

std::string Origin() { return FontMatchOrigin(FcGetVersion(), kFontAliasRules); }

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

// Owns a fontconfig pattern.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The font fontconfig chooses for the face name at the size.
std::optional<RememberedFont> MatchFont(FcConfig* config, const std::string& familyUtf8,
                                        int pixelSize) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  if (!familyUtf8.empty()) {
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  }
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return std::nullopt;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  RememberedFont font;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.index);
  FcPatternGetString(match.get(), FC_FAMILY, 0, &family);
  font.file = reinterpret_cast<const char*>(file);
  if (family != nullptr) font.family = reinterpret_cast<const char*>(family);
  return font;
}

std::unique_ptr<RasterFont> OpenFont(const std::shared_ptr<FontSystem>& system,
                                     const RememberedFont& font, int pixelSize, int pixelWidth) {
  std::unique_ptr<FontFile> fontFile = FontFile::Open(font.file.c_str());
  if (!fontFile) return nullptr;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = fontFile->stream();
  FT_Face face = nullptr;
  if (FT_Open_Face(system->library(), &args, font.index, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth > 0 ? pixelWidth : 0),
                         static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  // The face goes before its file and the library.
  using Holder = std::pair<std::shared_ptr<FontSystem>, std::unique_ptr<FontFile>>;
  std::shared_ptr<void> keep = std::make_shared<Holder>(system, std::move(fontFile));
  return MakeFreeTypeFont(face, font.family, std::move(keep));
}

// What a match depends on besides the environment: every configuration
// file and folder read (with the folders holding them, where a file not
// there yet would be included from), the user's own configuration places,
// every font folder and the chosen font files.
std::vector<std::string> WatchedPaths(FcConfig* config,
                                      const std::map<FontRequest, RememberedFont>& matches) {
  std::set<std::string> paths;
  auto addList = [&paths](FcStrList* list, bool withFolders) {
    if (list == nullptr) return;
    while (FcChar8* entry = FcStrListNext(list)) {
      const std::string path = reinterpret_cast<const char*>(entry);
      paths.insert(path);
      const size_t slash = path.rfind('/');
      if (withFolders && slash != std::string::npos && slash > 0) paths.insert(path.substr(0, slash));
    }
    FcStrListDone(list);
  };
  addList(FcConfigGetConfigFiles(config), true);
  addList(FcConfigGetFontDirs(config), false);
  const std::string userConfig = UserConfigDir();
  if (!userConfig.empty()) {
    for (const char* name : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
      paths.insert(userConfig + name);
  }
  const char* home = std::getenv("HOME");
  if (home && *home) {
    for (const char* name : {"/.fonts.conf", "/.fonts.conf.d"}) paths.insert(home + std::string(name));
  }
  for (const auto& [request, font] : matches) paths.insert(font.file);
  return {paths.begin(), paths.end()};
}

}  // namespace

void UseFontMatchCache(const std::string& path) {
  FontMemory& memory = Memory();
  std::lock_guard<std::mutex> lock(memory.mutex);
  memory.path = path;
  memory.readText.clear();
  memory.readHolds = false;
  memory.used.clear();
  if (path.empty()) return;
  // A few kilobytes; anything much larger is not ours.
  if (!ReadFileBytes(path, &memory.readText, 1 << 20)) {
    memory.readText.clear();
    return;
  }
  memory.readHolds =
      ParseFontMatches(memory.readText, &memory.read) && FontMatchesHold(memory.read, Origin());
}

void SettleFontMatches() {
  std::shared_ptr<FontSystem> system = TheFontSystem();
  FcConfig* config = system->config();
  FontMemory& memory = Memory();
  std::lock_guard<std::mutex> lock(memory.mutex);
  if (config == nullptr || memory.path.empty()) return;
  FontMatchRecord record;
  record.origin = Origin();
  record.environment = FontEnvironmentNow();
  std::map<FontRequest, RememberedFont> asked = memory.used;
  if (memory.readHolds) asked.insert(memory.read.matches.begin(), memory.read.matches.end());
  for (const auto& [request, font] : asked) {
    if (auto now = MatchFont(config, request.face, request.pixelSize))
      record.matches.emplace(request, *now);
  }
  for (const std::string& path : WatchedPaths(config, record.matches))
    record.watched.emplace_back(path, PathStateNow(path));
  const std::optional<std::string> text = FormatFontMatches(record);
  if (text && *text != memory.readText && ReplaceFileContents(memory.path, *text)) {
    memory.readText = *text;
  }
}

FontMatchCounts FontMatchCountsNow() {
  FontMemory& memory = Memory();
  std::lock_guard<std::mutex> lock(memory.mutex);
  return memory.counts;
}

std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth) {
  std::shared_ptr<FontSystem> system = TheFontSystem();
  if (system->library() == nullptr || pixelSize < 1) return nullptr;
  FontMemory& memory = Memory();
  const FontRequest request{familyUtf8, pixelSize};
  {
    std::lock_guard<std::mutex> lock(memory.mutex);
    if (memory.readHolds) {
      auto found = memory.read.matches.find(request);
      if (found != memory.read.matches.end()) {
        if (auto font = OpenFont(system, found->second, pixelSize, pixelWidth)) {
          memory.used[request] = found->second;
          ++memory.counts.remembered;
          return font;
        }
      }
    }
  }
  FcConfig* config = system->config();
  if (config == nullptr) return nullptr;
  const std::optional<RememberedFont> match = MatchFont(config, familyUtf8, pixelSize);
  if (!match) return nullptr;
  std::unique_ptr<RasterFont> font = OpenFont(system, *match, pixelSize, pixelWidth);
  if (font) {
    std::lock_guard<std::mutex> lock(memory.mutex);
    memory.used[request] = *match;
    ++memory.counts.matched;
  }
  return font;
}

}  // namespace lumo
