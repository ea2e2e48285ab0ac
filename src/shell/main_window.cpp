#include "shell/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "graphics/skin.h"
#include "graphics/surface.h"
#include "shell/frame/player_frame.h"
#include "shell/path_bytes.h"

namespace lumo {

namespace {

// X11 key-event state bits of the two locks.
constexpr quint32 kCapsLockState = 0x02;
constexpr quint32 kNumLockState = 0x10;
// How long a key release waits for the press that would make it a repeat.
constexpr int kRepeatWindowMs = 40;

}  // namespace

MainWindow::MainWindow(const Surface& surface, PlayerFrame& frame, MainWindowHooks hooks)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      surface_(surface),
      image_(surface.Row(0), surface.width(), surface.height(), surface.pitch(),
             QImage::Format_RGB16),
      frame_(frame),
      hooks_(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Lumo"));
  setFixedSize(kWindowWidth, kWindowHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(kRepeatWindowMs);
  connect(&releaseTimer_, &QTimer::timeout, this, [this] { FlushRelease(); });
}

MainWindow::~MainWindow() = default;

QPoint MainWindow::StartPosition() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0};
  const QRect area = screen->availableGeometry();
  const int right = area.x() + area.width();
  const int bottom = area.y() + area.height();
  return {(right - kWindowWidth) / 2, (bottom - kWindowHeight) / 2};
}

bool MainWindow::SetShape(int height) {
  auto runs = RegionFromSurface(&surface_, kWindowWidth, height, kSkinKeyColour);
  if (!runs) return false;
  std::vector<QRect> rects;
  rects.reserve(runs->size());
  for (const Rect& r : *runs) rects.emplace_back(r.left, r.top, r.width(), r.height());
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  setMask(region);
  // What the new outline uncovers was drawn while it lay outside the old
  // one, where nothing reached the screen: all of it is painted again, and
  // the picture shown is the surface as it is now.
  outlineRows_ = std::clamp(height, 0, surface_.height());
  if (!shown_.empty()) TakeWholePicture();
  update();
  return true;
}

void MainWindow::SetTopmost(bool on) {
  QWindow* w = windowHandle();
  if (!w) {
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    return;
  }
  // On a window that exists already the widget's setWindowFlag would
  // recreate and hide it: change the native window's flag instead.
  overrideWindowFlags(windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
  w->setFlag(Qt::WindowStaysOnTopHint, on);
}

void MainWindow::StartDrag() {
  if (!leftHeld_) {
    move(DraggedPosition(lastPointer_));
    return;
  }
  // The pointer's way since the press (the frame runs after it), then the
  // window follows the pointer's global position to the release. The
  // window manager's own move is not asked for: it starts from a pointer
  // position of its own, and a press the frame took late (a busy machine)
  // was then counted twice.
  lastPointer_ = QCursor::pos();
  move(DraggedPosition(lastPointer_));
  following_ = true;
}

void MainWindow::TakeWholePicture() {
  const size_t rowBytes = static_cast<size_t>(surface_.width()) * surface_.bytesPerPixel();
  shown_.resize(rowBytes * surface_.height());
  for (int y = 0; y < surface_.height(); ++y)
    std::memcpy(&shown_[y * rowBytes], surface_.Row(y), rowBytes);
}

void MainWindow::Present() {
  presented_ = true;
  const int allRows = surface_.height();
  const size_t rowBytes = static_cast<size_t>(surface_.width()) * surface_.bytesPerPixel();
  if (shown_.size() != rowBytes * allRows) {
    TakeWholePicture();
    update();
    return;
  }
  // Most passes change a text or two, the seek bar or an indicator: only
  // the changed columns of each run of changed rows are painted, converted
  // and sent to the window system again; nothing when nothing changed.
  // Rows outside the outline (the hidden lyric panel) never reach the
  // screen: a larger outline paints them when it comes (SetShape).
  const int rows = std::min(outlineRows_, allRows);
  const int width = surface_.width();
  const int bytesPerPixel = surface_.bytesPerPixel();
  QRegion dirty;
  int bandTop = -1, left = width, right = -1;
  auto endBand = [&](int bottom) {
    if (bandTop >= 0) dirty += QRect(left, bandTop, right - left + 1, bottom - bandTop);
    bandTop = -1;
    left = width;
    right = -1;
  };
  for (int y = 0; y < rows; ++y) {
    uint8_t* shown = &shown_[y * rowBytes];
    const uint8_t* now = surface_.Row(y);
    if (std::memcmp(shown, now, rowBytes) == 0) {
      endBand(y);
      continue;
    }
    auto same = [&](int x) {
      return std::memcmp(shown + x * bytesPerPixel, now + x * bytesPerPixel, bytesPerPixel) == 0;
    };
    int first = 0, last = width - 1;
    while (same(first)) ++first;  // the rows differ: stops inside the row
    while (same(last)) --last;
    std::memcpy(shown, now, rowBytes);
    if (bandTop < 0) bandTop = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  endBand(rows);
  if (!dirty.isEmpty()) update(dirty);
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (hooks_.pressing) hooks_.pressing();
      [[fallthrough]];
    case QEvent::Wheel:
    case QEvent::Drop:
      if (hooks_.acting) hooks_.acting();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), image_, r);
  if (presented_ && !pictureShown_) {
    pictureShown_ = true;
    if (hooks_.firstPictureShown) hooks_.firstPictureShown();
  }
}

void MainWindow::Modifiers(Qt::KeyboardModifiers modifiers) {
  frame_.OnModifiers(modifiers.testFlag(Qt::ControlModifier),
                     modifiers.testFlag(Qt::ShiftModifier));
}

void MainWindow::Wake() {
  if (hooks_.wake) hooks_.wake();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (leftHeld_) lastPointer_ = event->globalPosition().toPoint();
  if (following_) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
      move(DraggedPosition(lastPointer_));
    } else {
      following_ = false;
    }
  }
  const QPoint p = event->position().toPoint();
  Modifiers(event->modifiers());
  frame_.OnMouseMove(p.x(), p.y());
  Wake();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Modifiers(event->modifiers());
  frame_.OnMouseMove(p.x(), p.y());
  if (event->button() == Qt::LeftButton) {
    leftHeld_ = true;
    pressPointer_ = lastPointer_ = event->globalPosition().toPoint();
    pressWindow_ = pos();
    frame_.OnLeftDown();
  }
  if (event->button() == Qt::RightButton) frame_.OnRightDown();
  Wake();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Modifiers(event->modifiers());
  frame_.OnMouseMove(p.x(), p.y());
  if (event->button() == Qt::LeftButton) {
    lastPointer_ = event->globalPosition().toPoint();
    if (following_) move(DraggedPosition(lastPointer_));
    following_ = false;
    leftHeld_ = false;
    frame_.OnLeftUp();
  }
  if (event->button() == Qt::RightButton) {
    frame_.OnRightUp();
    if (hooks_.openMenu) hooks_.openMenu(event->globalPosition().toPoint());
  }
  Wake();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Modifiers(event->modifiers());
  frame_.OnMouseMove(p.x(), p.y());
  if (event->button() == Qt::LeftButton) frame_.OnLeftDoubleClick();
  if (event->button() == Qt::RightButton) frame_.OnRightDown();
  Wake();
}

void MainWindow::wheelEvent(QWheelEvent* event) {
  Modifiers(event->modifiers());
  frame_.OnWheel(event->angleDelta().y());
  Wake();
}

// The window system repeats a held key as a release and a press with one
// time stamp. Qt marks most of these, but not a release whose press has
// not yet arrived; so a release waits a moment for a press of the same key
// at the same time, which makes the two a repeat. A held key is thus one
// press and one release (the frame repeats the keys that repeat by its
// own clock).
void MainWindow::keyPressEvent(QKeyEvent* event) {
  const int key = static_cast<int>(event->nativeScanCode());
  if (pendingRelease_ && pendingRelease_->key == key &&
      (event->isAutoRepeat() || event->timestamp() == pendingRelease_->time)) {
    pendingRelease_.reset();
    releaseTimer_.stop();
    return;
  }
  if (event->isAutoRepeat()) return;
  FlushRelease();
  Modifiers(event->modifiers());
  const quint32 state = event->nativeModifiers();
  frame_.OnKeyDown(key, state & kCapsLockState, state & kNumLockState);
  Wake();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  FlushRelease();
  const quint32 state = event->nativeModifiers();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  pendingRelease_ = PendingRelease{static_cast<int>(event->nativeScanCode()),
                                   event->timestamp(),
                                   modifiers.testFlag(Qt::ControlModifier),
                                   modifiers.testFlag(Qt::ShiftModifier),
                                   (state & kCapsLockState) != 0,
                                   (state & kNumLockState) != 0};
  releaseTimer_.start();
}

void MainWindow::FlushRelease() {
  if (!pendingRelease_) return;
  const PendingRelease r = *pendingRelease_;
  pendingRelease_.reset();
  releaseTimer_.stop();
  frame_.OnModifiers(r.ctrl, r.shift);
  frame_.OnKeyUp(r.key, r.capsLock, r.numLock);
  Wake();
}

void MainWindow::enterEvent(QEnterEvent* event) {
  const QPoint p = event->position().toPoint();
  frame_.OnMouseMove(p.x(), p.y());
  Wake();
}

void MainWindow::leaveEvent(QEvent*) {
  frame_.OnMouseLeave();
  if (hooks_.pointerLeft) hooks_.pointerLeft();
  Wake();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFilesOf(event->mimeData()->urls()).empty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!LocalFilesOf(event->mimeData()->urls()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> files = LocalFilesOf(event->mimeData()->urls());
  if (files.empty()) return;
  event->acceptProposedAction();
  frame_.HandleDroppedFiles(files);
  update();
  Wake();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program ends through its own quit sequence, which closes the window.
  event->ignore();
  if (hooks_.closeRequested) hooks_.closeRequested();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized() && hooks_.restored) {
    hooks_.restored();
  }
}

}  // namespace lumo
