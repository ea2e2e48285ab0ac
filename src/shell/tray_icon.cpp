/*
 * Draws the program's icon and shows it in the notification area, passing clicks on to two
 * callbacks. Add makes the icon and its timer on first use, then shows the one and starts the
 * other; Remove stops and hides them but keeps them for the next Add. While the icon is shown, its
 * tooltip is read again from describe_.
 */
#include "shell/tray_icon.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace lumo {

namespace {
// How often the shown icon reads its tooltip again, besides Refresh.
constexpr int kRefreshMs = 1000;
}  // namespace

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
    // The shapes are laid out on a grid of 16 units. At side 32, u is 2 and the head is 12 by 9
    // pixels at (6, 18).
    const double u = side / 16.0;
    p.drawEllipse(QRectF(3 * u, 9 * u, 6 * u, 4.5 * u));
    p.drawRect(QRectF(7.6 * u, 2.5 * u, 1.6 * u, 9 * u));
    p.drawRect(QRectF(7.6 * u, 2.5 * u, 5 * u, 1.8 * u));
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

TrayIcon::TrayIcon(std::function<void()> restore, std::function<void(QPoint)> menu)
    : restore_(std::move(restore)), menu_(std::move(menu)) {}

TrayIcon::~TrayIcon() = default;

// Made at its first use: asking the desktop for its notification area
// takes time that start-up need not spend.
void TrayIcon::Create() {
  if (icon_) return;
  icon_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
  icon_->setToolTip(QStringLiteral("Lumo"));
  refresh_ = std::make_unique<QTimer>();
  refresh_->setInterval(kRefreshMs);
  connect(refresh_.get(), &QTimer::timeout, this, [this] { Refresh(); });
  connect(
      icon_.get(), &QSystemTrayIcon::activated, this,
      [this](QSystemTrayIcon::ActivationReason reason) {
        // The signal brings no position, so the pointer's is used. Reasons not named here, such as
        // a middle click, do nothing.
        if (reason == QSystemTrayIcon::Context) {
          if (menu_) menu_(QCursor::pos());
        } else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
          if (restore_) restore_();
        }
      });
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Add() {
  Create();
  icon_->show();
  // Must follow show(), since Refresh returns at once while the icon is hidden; it saves waiting
  // for the timer's first tick.
  Refresh();
  refresh_->start();
}

void TrayIcon::Remove() {
  if (!icon_) return;
  refresh_->stop();
  icon_->hide();
}

bool TrayIcon::Shown() const { return icon_ && icon_->isVisible(); }

void TrayIcon::Refresh() {
  if (!Shown() || !describe_) return;
  const QString text = describe_();
  if (text != icon_->toolTip()) icon_->setToolTip(text);
}

QString TrayIcon::ToolTip() const { return icon_ ? icon_->toolTip() : QStringLiteral("Lumo"); }

}  // namespace lumo
