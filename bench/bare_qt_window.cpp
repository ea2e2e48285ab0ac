// The yardstick of the window benchmark: a bare frameless, shaped Qt
// window of the player's size, started and measured as the player is.
#include <QApplication>
#include <QRegion>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setWindowTitle(QStringLiteral("Lumo"));
  window.setFixedSize(300, 220);
  window.setMask(QRegion(0, 0, 300, 120));
  window.show();
  return QApplication::exec();
}
