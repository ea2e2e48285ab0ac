#pragma once
// The player's main window: a frameless top-level window of 300 x 220
// pixels, cut to the skin's outline, that shows the composition surface
// as it is (an RGB16 image over the surface's own memory) and records the
// mouse, keyboard, wheel, pointer and drop events for the frame. Every
// event also wakes the frame loop.
//
// User-interface thread only.
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumo {

class PlayerFrame;
class Surface;

// Where the window sends what it records besides the frame's input.
struct MainWindowHooks {
  std::function<void()> wake;                   // an event arrived: frames may be due
  std::function<void()> acting;                 // a button, key, wheel or drop comes next
  std::function<void()> pressing;               // a button or key comes next: act at once
  std::function<void(QPoint global)> openMenu;  // right button released over the window
  std::function<void()> closeRequested;         // the window system asked to close
  std::function<void()> restored;               // back from minimised
  std::function<void()> pointerLeft;            // the pointer left the window
  std::function<void()> firstPictureShown;      // the first presented picture was painted
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Shows `surface` (300 x 220, 16 bits per pixel; it must outlive the
  // window) and records input into `frame`.
  MainWindow(const Surface& surface, PlayerFrame& frame, MainWindowHooks hooks);
  ~MainWindow() override;

  // The composition surface has a new picture: repaints the pixels that
  // differ from the picture shown last, as one rectangle per run of changed
  // rows over their changed columns (nothing when nothing changed).
  void Present();

  // The outline: the top `height` rows of the surface without the skin's
  // transparent colour. False when the surface gives no outline. Present
  // leaves the rows below the outline alone until it grows again.
  bool SetShape(int height);
  // Keeps the window above the others, or not; position and size stay.
  void SetTopmost(bool on);
  // A drag of the window by its body, from the left press the frame saw
  // (it decides a frame later). The window first catches up with the
  // pointer's way since the press; then the window system moves it while
  // the button stays down, and where it refuses the window follows the
  // pointer's global position itself until the release. A button already
  // up moves it by the whole way from the press to the release.
  void StartDrag();
  bool FollowingPointer() const { return following_; }

  // Where start-up puts the window: centred in the primary screen's
  // available area, horizontally, and vertically as (bottom - 220) / 2.
  static QPoint StartPosition();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Modifiers(Qt::KeyboardModifiers modifiers);
  void Wake();
  // The surface's whole picture becomes the one shown.
  void TakeWholePicture();
  // Hands the waiting key release to the frame.
  void FlushRelease();

  // A key release that may still turn out to be half of a repeat.
  struct PendingRelease {
    int key;
    quint64 time;
    bool ctrl, shift, capsLock, numLock;
  };
  std::optional<PendingRelease> pendingRelease_;
  QTimer releaseTimer_;

  const Surface& surface_;
  QImage image_;
  std::vector<uint8_t> shown_;  // the surface's bytes as last presented
  PlayerFrame& frame_;
  MainWindowHooks hooks_;
  bool following_ = false;
  // The last left press: the pointer's global position and the window's
  // then, and the pointer's last global position since (while held, and
  // at the release).
  QPoint pressPointer_, pressWindow_, lastPointer_;
  bool leftHeld_ = false;
  QPoint DraggedPosition(QPoint pointer) const { return pressWindow_ + (pointer - pressPointer_); }
  int outlineRows_ = 1 << 30;  // the rows the outline holds (SetShape)
  bool presented_ = false;     // Present has run
  bool pictureShown_ = false;  // a presented picture has been painted
};

}  // namespace lumo
