#pragma once
// The window's one tooltip: a small borderless label near the pointer
// whose text follows the area under it. A new text hides the old tip and
// shows the new one after the usual hover delay; the same text again
// changes nothing. Texts wrap at 400 pixels; "\r\n" breaks lines.
//
// User-interface thread only.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QLabel;
class QWidget;

namespace lumo {

class Tooltip : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 400;
  static constexpr int kDelayMs = 500;

  explicit Tooltip(QWidget* owner);
  ~Tooltip() override;

  // Does nothing when `text` is the text last given; otherwise takes it
  // (empty: no tip) and restarts the tip.
  void Set(const QString& text);
  // Hides the tip (the pointer left the window); the text is kept.
  void Hide();
  bool Visible() const;
  QString Text() const { return text_; }

 private:
  void Show();

  QWidget* owner_;
  std::unique_ptr<QLabel> label_;
  QTimer delay_;
  QString text_;
};

}  // namespace lumo
