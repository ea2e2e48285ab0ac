/*
 * Draws the program's icon in code and puts it in the notification area, turning activations into
 * one of two callbacks. The constructor makes the icon object and connects it, but it stays unseen
 * until Add; Remove hides it and keeps it for the next Add.
 */
#include "shell/tray_icon.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace lumo {

QIcon ProgramIcon() {
  QIcon icon;
  for (int side : {16, 22, 32, 48, 64}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x3B, 0x43));
    p.drawRoundedRect(QRectF(0, 0, side, side), side / 5.0, side / 5.0);
    // A note: the head and the stem in the skin's light blue.
    p.setBrush(QColor(0xC2, 0xF4, 0xFF));
    // The note is laid out on a grid of 16 units, so the same numbers fit each size: at side 32, u
    // is 2 and the head is 12 by 9 pixels at (6, 18).
    const double u = side / 16.0;
    p.drawEllipse(QRectF(3 * u, 9 * u, 6 * u, 4.5 * u));
    p.drawRect(QRectF(7.6 * u, 2.5 * u, 1.6 * u, 9 * u));
    p.drawRect(QRectF(7.6 * u, 2.5 * u, 5 * u, 1.8 * u));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

TrayIcon::TrayIcon(std::function<void()> restore, std::function<void(QPoint)> menu)
    : icon_(std::make_unique<QSystemTrayIcon>(ProgramIcon())),
      restore_(std::move(restore)),
      menu_(std::move(menu)) {
  icon_->setToolTip(QStringLiteral("Lumo"));
  connect(
      icon_.get(), &QSystemTrayIcon::activated, this,
      [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) {
          if (menu_) menu_(QCursor::pos());
        } else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
          if (restore_) restore_();
        }
      });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Add() { icon_->show(); }

void TrayIcon::Remove() { icon_->hide(); }

bool TrayIcon::Shown() const { return icon_->isVisible(); }

}  // namespace lumo
