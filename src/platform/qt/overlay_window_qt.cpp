/*
 * Shows a caller's ARGB picture in a top-level Qt widget that floats over other windows and takes
 * neither input nor focus. QtOverlayWindowSystem::Create makes a window, which stays hidden until
 * SetVisible(true). SetImage and UpdateImage both end in SetPixels, which copies pixels into the
 * widget's own image and asks for a repaint; paintEvent later draws from that copy, so a repaint
 * needs nothing from the caller.
 */
#include "platform/qt/overlay_window_qt.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
namespace lumo {

namespace {

class OverlayWidget : public QWidget {
 public:
  OverlayWidget(int x, int y, int width, int height)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::Tool |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("LyricClass"));
    setGeometry(x, y, width, height);
    setFixedSize(width, height);
    image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
  }

  // Copies `changed` of the picture and repaints (and so sends) only it.
  void SetPixels(const uint32_t* pixels, int width, int height, const OverlayRect& changed) {
    // The buffer must have the size given at creation, because the row step below is taken from
    // width; another size leaves the picture as it was.
    if (width != image_.width() || height != image_.height()) return;
    const QRect part =
        QRect(changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top)
            .intersected(image_.rect());
    if (part.isEmpty()) return;
    // QRect's right() and bottom() are the last column and row inside, while OverlayRect's right
    // and bottom are one past them. With left 10 and right 30 the rectangle is 20 wide, right() is
    // 29, and the copy ends before column 30.
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const uint32_t* row = pixels + static_cast<size_t>(y) * width;
      std::copy(row + part.left(), row + part.right() + 1,
                reinterpret_cast<uint32_t*>(image_.scanLine(y)) + part.left());
    }
    update(part);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Source replaces the target pixels, alpha included; blending would let the old picture show
    // through wherever the new one is translucent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect part = event->rect();
    painter.drawImage(part, image_, part);
  }

 private:
  QImage image_;
};

class QtOverlayWindow : public OverlayWindow {
 public:
  QtOverlayWindow(int x, int y, int width, int height) : widget_(x, y, width, height) {}
  void SetImage(const uint32_t* pixels, int width, int height) override {
    widget_.SetPixels(pixels, width, height, OverlayRect{0, 0, width, height});
  }
  void UpdateImage(const uint32_t* pixels, int width, int height,
                   const OverlayRect& changed) override {
    widget_.SetPixels(pixels, width, height, changed);
  }
  void SetVisible(bool visible) override { widget_.setVisible(visible); }
  bool visible() const override { return widget_.isVisible(); }

 private:
  OverlayWidget widget_;
};

}  // namespace

bool QtOverlayWindowSystem::PrimaryScreen(OverlayScreen* screen) {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return false;
  QRect full = primary->geometry();
  screen->left = full.left();
  screen->width = full.width();
  screen->availableBottom = primary->availableGeometry().bottom();
  return true;
}

std::unique_ptr<OverlayWindow> QtOverlayWindowSystem::Create(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_unique<QtOverlayWindow>(x, y, width, height);
}

}  // namespace lumo
