#pragma once
// The popup menu: every command without a place on the skin, with Chinese
// texts, four submenus and the check marks that mirror the settings. The
// same menu opens over the window (right button) and over the tray icon.
// A chosen item is reported as its command id; the command itself decides
// the check marks (SetChecked), so choosing an item never changes a mark
// by itself.
//
// User-interface thread only.
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "shell/frame/menu_ids.h"

class QAction;
class QMenu;

namespace lumo {

class PopupMenu : public QObject {
  Q_OBJECT
 public:
  // `chosen` receives the id of every item the user picks.
  explicit PopupMenu(std::function<void(int id)> chosen);
  ~PopupMenu() override;

  // Puts the mark on or off the item with this id, wherever it sits.
  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;
  // Replaces the item's text.
  void SetText(int id, const QString& text);
  QString Text(int id) const;
  // Opens the menu at a screen position; an open menu closes first.
  void Popup(const QPoint& globalPos);
  void Close();
  bool IsOpen() const;

  QMenu* menu() const { return menu_.get(); }
  QAction* Action(int id) const;

 private:
  // `mark`: 1 checked, 0 unchecked, -1 a command without a mark.
  QAction* Add(QMenu* parent, int id, const char* utf8Text, int mark);

  std::unique_ptr<QMenu> menu_;
  std::map<int, QAction*> actions_;
  std::function<void(int)> chosen_;
};

}  // namespace lumo
