// Draws the player's skin: "Plate.pcx" (300 x 84), the window's skin that
// start-up stretches to 300 x 220, and "HighL.pcx" (190 x 20), the sprite
// strip of hovered buttons and lit indicators.
//
// The window is designed whole, in window coordinates, and then folded into
// the plate: the stretching copies repeat plate row 28 over window rows
// 28-90 and plate row 70 over rows 133-207, so the design keeps those rows
// alike, and the program checks that stretching the plate gives the design
// back exactly.
//
//   make-skin-art OUT_DIR [PREVIEW.ppm]
#include <cstdio>
#include <fstream>
#include <string>

#include "canvas.h"
#include "graphics/pcx.h"

namespace skinart {
namespace {

constexpr int kW = 300, kH = 220;

const Colour kKey = Rgb(255, 0, 255);
const Colour kOutline = Rgb(9, 11, 15);
const Colour kBody = Rgb(47, 54, 67);
const Colour kBevelLight = Rgb(92, 104, 124);
const Colour kBevelDark = Rgb(27, 31, 40);
const Colour kInsetDark = Rgb(6, 8, 12);
const Colour kInsetLight = Rgb(74, 86, 106);
const Colour kScreen = Rgb(13, 19, 27);
const Colour kGlyph = Rgb(198, 208, 222);
const Colour kGlyphHover = Rgb(255, 255, 255);

// A faint vertical brushing: a value per column, the same in every row, so
// that the stretched rows stay alike.
double Brush(int x) {
  uint32_t h = static_cast<uint32_t>(x) * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (static_cast<double>(h & 0xFFFF) / 65535.0 - 0.5) * 4.0;
}

Colour BodyAt(int x) { return {kBody.r + Brush(x), kBody.g + Brush(x), kBody.b + Brush(x) * 1.2}; }

// One slab of the window: rows [top, bottom), rounded corners, a dark
// outline and a one-pixel bevel, lit from the top left.
void DrawSlab(Canvas& c, int top, int bottom, double radius) {
  auto inside = RoundedBox(0, top, kW, bottom, radius);
  auto in = [&](int x, int y) {
    return x >= 0 && x < kW && y >= top && y < bottom && inside(x + 0.5, y + 0.5);
  };
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (!in(x, y)) continue;
      bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      bool ring = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          ring = ring || !in(x + dx, y + dy) || !in(x + 2 * dx, y + 2 * dy);
      if (edge) {
        c.Set(x, y, kOutline);
      } else if (ring) {
        int dt = y - top, db = bottom - 1 - y, dl = x, dr = kW - 1 - x;
        bool lit = std::min(dt, dl) <= std::min(db, dr);
        c.Set(x, y, lit ? kBevelLight : kBevelDark);
      } else {
        c.Set(x, y, BodyAt(x));
      }
    }
  }
}

// A sunken box: dark line on top and left, light line on the bottom and
// right, `fill` inside. Columns [x0, x1), rows [y0, y1).
void DrawInset(Canvas& c, int x0, int y0, int x1, int y1, Colour fill) {
  c.Fill(x0, y0, x1, y1, fill);
  c.Fill(x0, y0, x1, y0 + 1, kInsetDark);
  c.Fill(x0, y0, x0 + 1, y1, kInsetDark);
  c.Fill(x0, y1 - 1, x1, y1, kInsetLight);
  c.Fill(x1 - 1, y0 + 1, x1, y1, kInsetLight);
}

enum class Icon { kStop, kPlay, kPause, kNext, kRecord, kOpen };

// A transport button in the 17 x 20 cell whose top-left is (x, y): a
// rounded face over rows y + 1 to y + 17 with a shadow under it.
void DrawButton(Canvas& c, int x, int y, Icon icon, bool hover) {
  const double x0 = x, x1 = x + 17, y0 = y + 1, y1 = y + 18;
  c.FillShape(x, y + 1, x + 17, y + 19, RoundedBox(x0 + 0.5, y0 + 1.5, x1 - 0.5, y1 + 1, 3.5),
              Rgb(22, 26, 34));
  const Colour top = hover ? Rgb(96, 130, 176) : Rgb(80, 91, 110);
  const Colour bottom = hover ? Rgb(46, 70, 104) : Rgb(50, 58, 73);
  c.FillShape(x, y, x + 17, y + 19, RoundedBox(x0, y0, x1, y1, 3.5), kOutline);
  c.FillShape(x, y, x + 17, y + 19, RoundedBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.5),
              [&](int, int py) { return Mix(top, bottom, (py - y0 - 1) / 14.0); });
  c.FillShape(
      x, y, x + 17, y + 19,
      [&](double px, double py) {
        return RoundedBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.5)(px, py) && py < y0 + 2;
      },
      hover ? Rgb(150, 186, 230) : Rgb(116, 128, 148));

  const double cx = x + 8.5, cy = y + 9.5;
  const Colour ink = hover ? kGlyphHover : kGlyph;
  auto shadowed = [&](const std::function<bool(double, double)>& shape, Colour colour) {
    c.FillShape(
        x, y, x + 17, y + 19, [&](double px, double py) { return shape(px - 0.6, py - 0.8); },
        Rgb(20, 24, 32));
    c.FillShape(x, y, x + 17, y + 19, shape, colour);
  };
  switch (icon) {
    case Icon::kStop:
      shadowed(Box(cx - 3.5, cy - 3.5, cx + 3.5, cy + 3.5), ink);
      break;
    case Icon::kPlay:
      shadowed(Polygon({{cx - 2.5, cy - 4.5}, {cx + 4.5, cy}, {cx - 2.5, cy + 4.5}}), ink);
      break;
    case Icon::kPause:
      shadowed(Box(cx - 3.5, cy - 3.5, cx - 0.5, cy + 3.5), ink);
      shadowed(Box(cx + 0.5, cy - 3.5, cx + 3.5, cy + 3.5), ink);
      break;
    case Icon::kNext:
      shadowed(Polygon({{cx - 4.5, cy - 3.5}, {cx + 1.5, cy}, {cx - 4.5, cy + 3.5}}), ink);
      shadowed(Box(cx + 1.5, cy - 3.5, cx + 3.5, cy + 3.5), ink);
      break;
    case Icon::kRecord: {
      Colour red = hover ? Rgb(255, 118, 112) : Rgb(222, 86, 82);
      shadowed(Disc(cx, cy, 3.7), red);
      c.FillShape(x, y, x + 17, y + 19, Disc(cx - 1.1, cy - 1.2, 1.1), Mix(red, kGlyphHover, 0.55));
      break;
    }
    case Icon::kOpen:
      shadowed(Polygon({{cx - 4.5, cy + 1}, {cx, cy - 4}, {cx + 4.5, cy + 1}}), ink);
      shadowed(Box(cx - 4.5, cy + 2.5, cx + 4.5, cy + 4.5), ink);
      break;
  }
}

// 3 x 5 letters for the lyric button.
void DrawLetters(Canvas& c, int x, int y, const char* text, Colour colour) {
  auto rows = [](char ch) -> const char* {
    switch (ch) {
      case 'L':
        return "100100100100111";
      case 'R':
        return "110101110101101";
      case 'C':
        return "011100100100011";
      default:
        return "000000000000000";
    }
  };
  for (; *text; ++text, x += 4) {
    const char* bits = rows(*text);
    for (int i = 0; i < 15; ++i)
      if (bits[i] == '1') c.Set(x + i % 3, y + i / 3, colour);
  }
}

// The lyric button in its 18 x 19 cell at (x, y).
void DrawLyricButton(Canvas& c, int x, int y, bool on) {
  const double x0 = x, x1 = x + 18, y0 = y + 1, y1 = y + 18;
  c.FillShape(x, y, x + 18, y + 19, RoundedBox(x0, y0, x1, y1, 3.5), kOutline);
  const Colour top = on ? Rgb(40, 84, 126) : Rgb(58, 66, 82);
  const Colour bottom = on ? Rgb(22, 48, 78) : Rgb(36, 42, 54);
  c.FillShape(x, y, x + 18, y + 19, RoundedBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.5),
              [&](int, int py) { return Mix(top, bottom, (py - y0 - 1) / 14.0); });
  if (on) {
    // A soft glow behind the letters.
    c.FillShape(x, y, x + 18, y + 19, RoundedBox(x0 + 3, y0 + 4, x1 - 3, y1 - 4, 3),
                Rgb(52, 118, 170));
  }
  DrawLetters(c, x + 3, y + 7, "LRC", on ? Rgb(186, 236, 255) : Rgb(128, 140, 158));
}

// Equalizer bars in the 20 x 7 box at (x, y).
void DrawEqualizer(Canvas& c, int x, int y, bool on) {
  DrawInset(c, x, y, x + 20, y + 7, Rgb(12, 17, 24));
  const int heights[] = {3, 5, 4, 2, 4};
  for (int i = 0; i < 5; ++i) {
    int bx = x + 1 + i * 4;
    for (int k = 0; k < heights[i]; ++k) {
      int by = y + 5 - k;
      Colour lit = Mix(Rgb(70, 210, 150), Rgb(150, 240, 255), k / 4.0);
      c.Fill(bx, by, bx + 3, by + 1, on ? lit : Rgb(38, 48, 62));
    }
  }
}

// The volume track in the 20 x 7 box at (x, y), empty or full.
void DrawVolume(Canvas& c, int x, int y, bool full) {
  DrawInset(c, x, y, x + 20, y + 7, Rgb(12, 17, 24));
  if (!full) return;
  for (int px = x; px < x + 20; ++px) {
    Colour lit = Mix(Rgb(34, 110, 190), Rgb(120, 214, 255), (px - x) / 19.0);
    c.Fill(px, y + 1, px + 1, y + 6, lit);
    c.Set(px, y + 1, Mix(lit, kGlyphHover, 0.45));
    c.Set(px, y + 5, Scale(lit, 0.7));
  }
}

void DrawSpeaker(Canvas& c, int x, int y, Colour colour) {
  c.Fill(x, y + 2, x + 2, y + 5, colour);
  c.FillShape(
      x, y, x + 6, y + 7,
      Polygon({{x + 2.0, y + 2.0}, {x + 5.0, y - 0.2}, {x + 5.0, y + 7.2}, {x + 2.0, y + 5.0}}),
      colour);
  c.Set(x + 6, y + 2, Scale(colour, 0.6));
  c.Set(x + 6, y + 4, Scale(colour, 0.6));
  c.Set(x + 7, y + 1, Scale(colour, 0.45));
  c.Set(x + 7, y + 5, Scale(colour, 0.45));
  c.Set(x + 7, y + 3, Scale(colour, 0.45));
}

void DrawTitleButton(Canvas& c, int x, bool close) {
  const double x0 = x + 2, x1 = x + 18, y0 = 2, y1 = 14;
  c.FillShape(x, 0, x + 20, 16, RoundedBox(x0, y0, x1, y1, 3), kOutline);
  c.FillShape(x, 0, x + 20, 16, RoundedBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2),
              [&](int, int py) { return Mix(Rgb(74, 84, 102), Rgb(48, 55, 69), (py - 3) / 9.0); });
  const Colour ink = close ? Rgb(226, 150, 146) : Rgb(186, 196, 210);
  const double cx = x + 10, cy = 8;
  if (close) {
    auto bar = [](double ax, double ay, double bx, double by, double half) {
      return [=](double px, double py) {
        double dx = bx - ax, dy = by - ay;
        double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - ax - t * dx, py - ay - t * dy) <= half;
      };
    };
    c.FillShape(x, 0, x + 20, 16, bar(cx - 2.6, cy - 2.6, cx + 2.6, cy + 2.6, 0.85), ink);
    c.FillShape(x, 0, x + 20, 16, bar(cx - 2.6, cy + 2.6, cx + 2.6, cy - 2.6, 0.85), ink);
  } else {
    c.Fill(x + 7, 9, x + 13, 11, ink);
  }
}

// The lyric screen's colour in column x: lighter in the middle.
Colour LyricScreenAt(int x) {
  double t = std::abs(x - 149.5) / 144.0;
  return Mix(Rgb(15, 28, 46), Rgb(6, 11, 20), std::pow(t, 1.6));
}

Canvas DrawWindow() {
  Canvas c(kW, kH, kKey);
  DrawSlab(c, 0, 120, 7);
  DrawSlab(c, 120, 220, 7);

  // Seek bar groove behind the control at (8, 1), 239 x 12.
  c.FillShape(7, 1, 248, 13, RoundedBox(8, 2.5, 247, 12.5, 4.5), kInsetLight);
  c.FillShape(7, 1, 248, 13, RoundedBox(8, 1.5, 247, 11.5, 4.5), kInsetDark);
  c.FillShape(7, 1, 248, 13, RoundedBox(9, 2.5, 246, 11.5, 4), Rgb(21, 26, 34));
  DrawTitleButton(c, 246, false);
  DrawTitleButton(c, 266, true);

  // The bitrate display and the song line.
  DrawInset(c, 17, 13, 57, 26, Rgb(9, 14, 20));
  DrawInset(c, 59, 13, 282, 26, Rgb(9, 14, 20));
  // A small note before the song line.
  const Colour note = Rgb(62, 98, 132);
  c.FillShape(61, 14, 71, 25, Disc(64.2, 21.4, 1.9), note);
  c.Fill(65, 15, 66, 22, note);
  c.FillShape(65, 14, 71, 20, Polygon({{65.5, 15}, {69.5, 17}, {69.5, 18.6}, {65.5, 16.6}}), note);

  // The playlist: a sunken screen whose inside (rows 28-90) is one row
  // repeated.
  c.Fill(21, 26, 279, 27, Rgb(30, 35, 45));
  c.Fill(21, 26, 22, 93, Rgb(30, 35, 45));
  DrawInset(c, 22, 27, 278, 92, kScreen);
  c.Fill(278, 26, 279, 93, Rgb(62, 72, 90));
  c.Fill(21, 92, 279, 93, Rgb(62, 72, 90));

  // Transport buttons, the lyric button and the indicators.
  const Icon icons[] = {Icon::kStop, Icon::kPlay, Icon::kNext, Icon::kRecord, Icon::kOpen};
  for (int i = 0; i < 5; ++i) DrawButton(c, 99 + 21 * i, 100, icons[i], false);
  DrawLyricButton(c, 211, 100, false);
  DrawEqualizer(c, 247, 101, false);
  DrawSpeaker(c, 237, 111, Rgb(120, 134, 154));
  DrawVolume(c, 247, 111, false);
  // A small equalizer mark before the indicator: three sliders.
  for (int i = 0; i < 3; ++i) {
    int sx = 236 + 3 * i;
    c.Fill(sx + 1, 101, sx + 2, 108, Rgb(70, 80, 98));
    int knob = 102 + (i == 1 ? 3 : i == 0 ? 1 : 4);
    c.Fill(sx, knob, sx + 3, knob + 2, Rgb(134, 148, 170));
  }

  // The lyric screen: rows 128-210, one colour per column.
  for (int x = 6; x < 294; ++x) c.Fill(x, 128, x + 1, 211, LyricScreenAt(x));
  c.Fill(4, 126, 296, 127, Rgb(30, 35, 45));
  c.Fill(4, 126, 5, 213, Rgb(30, 35, 45));
  c.Fill(5, 127, 295, 128, kInsetDark);
  c.Fill(5, 127, 6, 212, kInsetDark);
  c.Fill(5, 211, 295, 212, kInsetLight);
  c.Fill(294, 128, 295, 212, kInsetLight);
  c.Fill(295, 126, 296, 213, Rgb(62, 72, 90));
  c.Fill(4, 212, 296, 213, Rgb(62, 72, 90));
  // A grip in the middle of the drawer's top edge.
  for (int i = -2; i <= 2; ++i) {
    c.Set(150 + 4 * i, 122, kBevelLight);
    c.Set(150 + 4 * i, 123, kInsetDark);
  }
  return c;
}

// The source row of the plate for each window row, as the five stretching
// copies take them (centre sampling, plate rows 28 and 70 repeated, the
// 13 bottom rows shrunk into 12).
int PlateRowOf(int windowRow) {
  struct Band {
    int toTop, toBottom, fromTop, fromBottom;
  } bands[] = {
      {0, 28, 0, 28}, {28, 91, 28, 29}, {91, 133, 29, 71}, {133, 208, 70, 71}, {208, 220, 71, 84}};
  for (const Band& b : bands) {
    if (windowRow >= b.toTop && windowRow < b.toBottom) {
      int dy = windowRow - b.toTop;
      return b.fromTop + (2 * dy + 1) * (b.fromBottom - b.fromTop) / (2 * (b.toBottom - b.toTop));
    }
  }
  return -1;
}

Canvas FoldIntoPlate(const Canvas& window) {
  Canvas plate(kW, 84, kKey);
  for (int y = kH - 1; y >= 0; --y) plate.Copy(window, 0, y, kW, 1, 0, PlateRowOf(y));
  // Plate row 77 is the one the last copy drops; give it its neighbour.
  plate.Copy(plate, 0, 76, kW, 1, 0, 77);
  return plate;
}

bool SameRow(const Canvas& a, int ya, const Canvas& b, int yb) {
  std::vector<uint8_t> ra, rb;
  for (int x = 0; x < kW; ++x) {
    for (double v : {a.At(x, ya).r, a.At(x, ya).g, a.At(x, ya).b})
      ra.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 255.0))));
    for (double v : {b.At(x, yb).r, b.At(x, yb).g, b.At(x, yb).b})
      rb.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 255.0))));
  }
  return ra == rb;
}

Canvas DrawHighlights(const Canvas& window) {
  Canvas h(190, 20, kBody);
  const Icon icons[] = {Icon::kStop, Icon::kPlay, Icon::kNext, Icon::kRecord, Icon::kOpen};
  for (int i = 0; i < 5; ++i) {
    h.Copy(window, 99 + 21 * i, 100, 17, 20, 17 * i, 0);
    DrawButton(h, 17 * i, 0, icons[i], true);
  }
  h.Copy(window, 120, 100, 17, 20, 85, 0);
  DrawButton(h, 85, 0, Icon::kPause, false);
  h.Copy(window, 120, 100, 17, 20, 102, 0);
  DrawButton(h, 102, 0, Icon::kPause, true);

  // Seek-bar thumb, 33 x 10, drawn by the seek bar over its own channel.
  h.Fill(119, 0, 152, 10, Rgb(10, 18, 23));
  h.FillShape(119, 0, 152, 10, RoundedBox(119, 0, 152, 10, 4.5), kOutline);
  h.FillShape(119, 0, 152, 10, RoundedBox(120, 1, 151, 9, 3.6), [](int, int py) {
    return Mix(Rgb(222, 232, 244), Rgb(128, 146, 170), (py - 1) / 7.0);
  });
  for (int gx = 131; gx <= 139; gx += 4) {
    h.Fill(gx, 3, gx + 1, 7, Rgb(92, 108, 130));
    h.Fill(gx + 1, 3, gx + 2, 7, Rgb(236, 242, 250));
  }
  // Bitrate display pressed, 33 x 9 at (21, 14) of the window.
  h.Copy(window, 21, 14, 33, 9, 119, 10);
  h.Fill(119, 10, 152, 19, Rgb(26, 40, 56));
  h.Fill(119, 10, 152, 11, Rgb(8, 12, 18));

  h.Copy(window, 247, 101, 20, 7, 152, 0);
  DrawEqualizer(h, 152, 0, true);
  h.Copy(window, 247, 111, 20, 7, 152, 7);
  DrawVolume(h, 152, 7, true);
  h.Copy(window, 211, 100, 18, 19, 172, 0);
  DrawLyricButton(h, 172, 0, true);
  return h;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WritePcx(const std::string& path, const Canvas& c) {
  lumo::PcxImage image{c.width(), c.height(), c.Bytes()};
  return WriteFile(path, lumo::EncodePcx(image));
}

}  // namespace
}  // namespace skinart

int main(int argc, char** argv) {
  using namespace skinart;
  if (argc < 2) {
    std::fprintf(stderr, "usage: make-skin-art OUT_DIR [WINDOW.ppm]\n");
    return 2;
  }
  const std::string dir = argv[1];
  Canvas window = DrawWindow();
  Canvas plate = FoldIntoPlate(window);
  for (int y = 0; y < kH; ++y) {
    if (!SameRow(plate, PlateRowOf(y), window, y)) {
      std::fprintf(stderr, "make-skin-art: window row %d does not survive the stretching\n", y);
      return 1;
    }
  }
  Canvas highlights = DrawHighlights(window);
  if (!WritePcx(dir + "/Plate.pcx", plate) || !WritePcx(dir + "/HighL.pcx", highlights)) {
    std::fprintf(stderr, "make-skin-art: cannot write into %s\n", dir.c_str());
    return 1;
  }
  if (argc > 2) {
    std::vector<uint8_t> ppm;
    std::string header = "P6\n300 220\n255\n";
    ppm.assign(header.begin(), header.end());
    std::vector<uint8_t> bytes = window.Bytes();
    ppm.insert(ppm.end(), bytes.begin(), bytes.end());
    WriteFile(argv[2], ppm);
  }
  return 0;
}
