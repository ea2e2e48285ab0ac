/*
 * Shows one label by the pointer after a delay. Set keeps the converted text and restarts the
 * single-shot timer; its timeout calls Show, which makes, sizes and places the label if the owner
 * is still visible and under the pointer.
 */
#include "shell/tooltip.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "platform/qt/shown_qstring.h"

namespace lumo {

Tooltip::Tooltip(QWidget* owner) : owner_(owner) {
  delay_.setSingleShot(true);
  delay_.setInterval(kDelayMs);
  connect(&delay_, &QTimer::timeout, this, &Tooltip::Show);
}

Tooltip::~Tooltip() = default;

// The label is made when the first tip shows, not at start-up.
void Tooltip::Create() {
  if (label_) return;
  label_ = std::make_unique<QLabel>();
  label_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  label_->setAttribute(Qt::WA_ShowWithoutActivating);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setMaximumWidth(kMaxWidth);
  label_->setMargin(2);
  label_->setStyleSheet(
      QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid #767676; }"));
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(11);
  label_->setFont(font);
}

void Tooltip::Set(const QString& text) {
  QString lines = ShownQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Compared in its converted form, as text_ is kept. Returning here leaves a running delay alone,
  // so repeated calls do not put the tip off.
  if (lines == text_) return;
  text_ = lines;
  if (label_) label_->hide();
  if (text_.isEmpty()) {
    delay_.stop();
  } else {
    delay_.start();
  }
}

void Tooltip::Hide() {
  delay_.stop();
  if (label_) label_->hide();
}

bool Tooltip::Visible() const { return label_ && label_->isVisible(); }

void Tooltip::Show() {
  if (text_.isEmpty() || !owner_->isVisible() || !owner_->underMouse()) return;
  Create();
  label_->setText(text_);
  // Sized first, because the placement below needs the label's real width and height.
  label_->adjustSize();
  QPoint at = QCursor::pos() + QPoint(2, 20);
  if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
    QRect area = screen->availableGeometry();
    // With the right edge at 1919 and a label 400 wide, x is at most 1519. A label that would pass
    // the bottom goes above the pointer instead.
    at.setX(std::min(at.x(), area.right() - label_->width()));
    if (at.y() + label_->height() > area.bottom())
      at.setY(QCursor::pos().y() - label_->height() - 4);
  }
  label_->move(at);
  label_->show();
}

}  // namespace lumo
