// skin: the composed skin as a picture, or its outline, so that the art and
// the text renderer can be looked at without a window.
#include <cstdio>
#include <fstream>
#include <string>

#include "command.h"
#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "lumo_version.h"
#include "platform/code_page.h"

namespace lumo::tool {
namespace {

// hasText is kept apart from text, so that an empty TEXT still counts as given. out may stay empty
// only when region is set.
struct SkinOptions {
  std::string out;
  bool tall = false;
  bool region = false;
  bool demo = false;
  bool hasText = false;
  std::string text;  // UTF-8 from the command line
  PixelFormat format = kFormat565;
};

// A second operand is refused. --text and --format take the next argument whatever it begins with,
// so "--text --demo" draws the words "--demo"; as the last argument, either one falls through to
// the final else and is a usage error.
bool ParseOptions(const Args& args, SkinOptions* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!args.IsOption(i)) {
      if (!o->out.empty()) return false;
      o->out = a;
    } else if (a == "--tall") {
      o->tall = true;
    } else if (a == "--region") {
      o->region = true;
    } else if (a == "--demo") {
      o->demo = true;
    } else if (a == "--text" && i + 1 < args.size()) {
      o->hasText = true;
      o->text = args[++i];
    } else if (a == "--format" && i + 1 < args.size()) {
      const std::string& f = args[++i];
      if (f == "565")
        o->format = kFormat565;
      else if (f == "555")
        o->format = kFormat555;
      else if (f == "24")
        o->format = kFormat24;
      else if (f == "32")
        o->format = kFormat32;
      else
        return false;
    } else {
      return false;
    }
  }
  // The outline goes to stdout, so --region needs no OUT; without it there would be nowhere to
  // write the picture.
  return o->region || !o->out.empty();
}

// The composition surface stays locked while text is drawn and is
// unlocked around the copies and fills, as the frame code does it.
void Lock(Skin& skin) { skin.gameTool.surfaceMemory = skin.compositionSurface->Lock(); }
// Clears the pointer before unlocking, so gameTool does not keep an address into a surface that is
// no longer locked.
void Unlock(Skin& skin) {
  skin.gameTool.surfaceMemory = nullptr;
  skin.compositionSurface->Unlock();
}

// Colours here are 0xBBGGRR, with red in the low byte: 0x00FFFF splits into r = 255, g = 255, b =
// 0, which is yellow. PixelOf then gives the value for the surface's own pixel format.
uint32_t Pixel(const Skin& skin, uint32_t colour) {
  Rgb rgb{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
          static_cast<uint8_t>(colour >> 16)};
  return skin.compositionSurface->PixelOf(rgb);
}

// Call with the surface locked; it is locked again on return, so text can be drawn straight after.
// Fill takes edges, not sizes: x = 23, w = 253 becomes left 23, right 276.
void Fill(Skin& skin, int x, int y, int w, int h, uint32_t colour) {
  Unlock(skin);
  skin.compositionSurface->Fill({x, y, x + w, y + h}, Pixel(skin, colour));
  Lock(skin);
}

// Copies a block of the highlight surface at the same size, (sx, sy) being its corner there. The
// lock is handled as in Fill.
void Sprite(Skin& skin, int x, int y, int w, int h, int sx, int sy) {
  Unlock(skin);
  skin.compositionSurface->Blt({x, y, x + w, y + h}, *skin.highlightSurface,
                               {sx, sy, sx + w, sy + h});
  Lock(skin);
}

// The Chinese face depends on the size, so it is looked up anew for each one.
void Select(int size) {
  std::string chinese = FrameChineseFace(size);
  FontSelect(kLatinFace, size, chinese.c_str(), size);
}

// A frame as the player would show it: a playlist with the current song,
// a selected row and a Chinese title, the song line, lit indicators and,
// in the tall form, the lyric panel.
void DrawDemo(Skin& skin, bool tall) {
  // Expects a locked surface. Either form ends with size 9 selected, so text that RunSkin draws
  // afterwards has the same size with or without the demo.
  Select(10);
  const char* titles[] = {"Morning Light", "月亮代表我的心", "Blue Harbour (live)",
                          "Paper Lanterns", "Slow Tide"};
  // Painted before the titles because it lies behind one: rows start at y = 30 + 12 * k, so a bar
  // from 41 to 54 frames the row k = 1 at 42.
  Fill(skin, 23, 41, 253, 13, 0x6D5C42);
  for (int k = 0; k < 5; ++k) {
    std::string row = std::to_string(k + 1) + ". " + Utf8ToAnsi(titles[k]);
    uint32_t colour = k == 0 ? 0x00FFFF : k == 1 ? 0x00FF00 : 0xFFFFFF;
    DrawTextGlyphs(25 + 7, 30 + 12 * k, 0, row, -1, colour, 274 - 7 - 25 - 8);
  }
  Select(9);
  DrawTextGlyphs(25, 14, 0, "48kb", -1, 0xFFFFFF, -1);
  DrawTextGlyphs(72, 14, 0, "0:01:05/0:03:05 44100Hz stereo 48kb", -1, 0x9D9D9D, -1);
  Sprite(skin, 120, 100, 17, 20, 85, 0);  // pause: a song is playing
  Sprite(skin, 141, 100, 17, 20, 34, 0);  // next, hovered
  Sprite(skin, 247, 101, 20, 7, 152, 0);  // equalizer on
  Sprite(skin, 247, 111, 14, 7, 152, 7);  // volume 70
  if (tall) {
    Sprite(skin, 211, 100, 18, 19, 172, 0);  // lyric button on
    Select(14);
    const char* lines[] = {"", "Hold the lantern high", "月亮代表我的心", "the night is young",
                           "and so are we"};
    for (int k = 0; k < 5; ++k) {
      std::string line = Utf8ToAnsi(lines[k]);
      int width = MeasureText(line, -1).width;
      uint32_t colour = k == 2 ? 0xF8E2AC : 0x654110;
      // Centres the line in a width of 300: one measuring 200 starts at x = 50. The first line is
      // empty, so the slot at y = 129 stays blank and the highlighted k = 2 lands at 161.
      DrawTextGlyphs((300 - width) / 2, 129 + 16 * k, 0, line, -1, colour, -1);
    }
    Select(9);
  }
}

// Writes a binary PPM, three bytes a pixel from the top row down. The width is the surface's but
// the height is the caller's, so the compact form leaves out the rows below it.
bool WritePpm(const Skin& skin, const std::string& path, int height) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << skin.compositionSurface->width() << " " << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < skin.compositionSurface->width(); ++x) {
      Rgb c = skin.compositionSurface->ColourAt(x, y);
      const char bytes[3] = {static_cast<char>(c.r), static_cast<char>(c.g),
                             static_cast<char>(c.b)};
      out.write(bytes, 3);
    }
  }
  // If the file did not open, the writes above do nothing and the stream still tests false here.
  return static_cast<bool>(out);
}

int RunSkin(const Args& args) {
  SkinOptions o;
  if (!ParseOptions(args, &o)) return Usage("skin");
  const char* failed = "";
  Skin skin;
  if (!LoadSkinSurfaces(skin, o.format, &failed))
    return Fail(std::string("Cannot Load ") + failed + " File!");
  const int height = o.tall ? kWindowHeight : skin.compactHeight;
  // The outline is taken before any text is drawn, so --text and --demo have no effect on it.
  if (o.region) {
    auto rects =
        RegionFromSurface(skin.compositionSurface.get(), kWindowWidth, height, kSkinKeyColour);
    if (!rects) return Fail("no outline");
    for (const Rect& r : *rects) std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  GameToolInit(skin.gameTool, skin.compositionSurface.get());
  SetFontSurface(skin.compositionSurface.get(), &skin.gameTool);
  std::string chinese = FrameChineseFace(10);
  FontInit(kLatinFace, 10, chinese.c_str(), 10);
  Lock(skin);
  Select(9);
  DrawTextGlyphs(14 + 2, 101, 0, "LumoMP4 " LUMO_VERSION, -1, 0xB9874E, -1);
  if (o.demo) DrawDemo(skin, o.tall);
  // Starts at the same point as the demo's song line and is drawn after it.
  if (o.hasText) DrawTextGlyphs(72, 14, 0, Utf8ToAnsi(o.text), -1, 0x9D9D9D, 279 - 72);
  Unlock(skin);
  // The font code was handed a pointer to gameTool, so it is shut down before gameTool is.
  FontFree();
  GameToolFree(skin.gameTool);
  if (!WritePpm(skin, o.out, height)) return Fail(o.out + ": cannot write");
  return 0;
}

ToolCommand skin{
    "skin", "OUT.ppm [--tall] [--text TEXT] [--demo] [--format 565|555|24|32] | --region [--tall]",
    "write the composed skin (120 rows, or 220 with --tall) with the version text and "
    "TEXT on the song line, or print the outline's rectangles (left top right bottom)",
    RunSkin};

}  // namespace
}  // namespace lumo::tool
