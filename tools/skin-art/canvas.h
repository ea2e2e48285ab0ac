#pragma once
// A small RGB canvas with anti-aliased shapes, for drawing the skin.
// Coordinates are pixels; a pixel (x, y) covers [x, x + 1) x [y, y + 1).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace skinart {

struct Colour {
  double r = 0, g = 0, b = 0;
};

inline Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Colour Rgb(int r, int g, int b) { return {double(r), double(g), double(b)}; }
inline Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

class Canvas {
 public:
  Canvas(int width, int height, Colour fill)
      : width_(width), height_(height), pixels_(width * height, fill) {}
  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Colour& At(int x, int y) { return pixels_[y * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[y * width_ + x]; }

  void Set(int x, int y, Colour c) {
    if (Inside(x, y)) At(x, y) = c;
  }
  void Blend(int x, int y, Colour c, double alpha) {
    if (Inside(x, y) && alpha > 0) At(x, y) = Mix(At(x, y), c, std::min(1.0, alpha));
  }
  // Solid rectangle of columns [x0, x1) and rows [y0, y1).
  void Fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // Vertical gradient from `top` (row y0) to `bottom` (row y1 - 1).
  void Gradient(int x0, int y0, int x1, int y1, Colour top, Colour bottom) {
    for (int y = y0; y < y1; ++y) {
      double t = y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0;
      for (int x = x0; x < x1; ++x) Set(x, y, Mix(top, bottom, t));
    }
  }
  // Fills the part of the box [x0, x1) x [y0, y1) inside `shape`, each
  // pixel weighted by its covered share (4 x 4 samples); `paint` gives the
  // colour at a pixel.
  void FillShape(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& shape,
                 const std::function<Colour(int, int)>& paint) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += shape(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        Blend(x, y, paint(x, y), hits / 16.0);
      }
    }
  }
  void FillShape(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& shape,
                 Colour c) {
    FillShape(x0, y0, x1, y1, shape, [c](int, int) { return c; });
  }
  // Copies a block of another canvas.
  void Copy(const Canvas& from, int fx, int fy, int w, int h, int tx, int ty) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(tx + x, ty + y, from.At(fx + x, fy + y));
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (const Colour& c : pixels_) {
      for (double v : {c.r, c.g, c.b}) out.push_back(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
    return out;
  }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

// Shapes as inside-tests.
inline std::function<bool(double, double)> RoundedBox(double x0, double y0, double x1, double y1,
                                                      double radius) {
  return [=](double x, double y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    double cx = std::clamp(x, x0 + radius, x1 - radius);
    double cy = std::clamp(y, y0 + radius, y1 - radius);
    return std::hypot(x - cx, y - cy) <= radius;
  };
}

inline std::function<bool(double, double)> Disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

// A convex polygon given clockwise (in screen coordinates, y down).
inline std::function<bool(double, double)> Polygon(std::vector<std::pair<double, double>> points) {
  return [points](double x, double y) {
    for (size_t i = 0; i < points.size(); ++i) {
      auto [ax, ay] = points[i];
      auto [bx, by] = points[(i + 1) % points.size()];
      if ((bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0) return false;
    }
    return true;
  };
}

inline std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

}  // namespace skinart
