#pragma once
// The notification-area icon that stands for the window while it is
// hidden: a click on it brings the window back, the context click opens
// the popup menu, hovering shows what `describe` tells (the playing song
// and the state), read again whenever Refresh is called and every second
// while the icon is shown. On current desktops Qt shows it
// as a StatusNotifierItem; where no notification area exists, Available()
// is false and the window minimises the ordinary way instead.
//
// User-interface thread only.
#include <QObject>
#include <functional>
#include <memory>

class QIcon;
class QSystemTrayIcon;
class QTimer;

namespace lumo {

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // `restore` runs on a click, `menu` on a context click with the cursor's
  // screen position.
  TrayIcon(std::function<void()> restore, std::function<void(QPoint)> menu);
  ~TrayIcon() override;

  static bool Available();
  void Add();
  void Remove();
  bool Shown() const;
  // The tooltip's text; until set, "Lumo".
  void Describe(std::function<QString()> describe) { describe_ = std::move(describe); }
  // Reads the tooltip's text again while the icon is shown.
  void Refresh();
  QString ToolTip() const;

 private:
  void Create();

  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QTimer> refresh_;
  std::function<QString()> describe_;
  std::function<void()> restore_;
  std::function<void(QPoint)> menu_;
};

// The program's icon, drawn at start-up (the window's and the tray's).
QIcon ProgramIcon();

}  // namespace lumo
