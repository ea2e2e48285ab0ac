#pragma once
// The popup menu: every command without a place on the skin, with Chinese
// texts, its submenus and the check marks that mirror the settings (the
// items: shell/frame/menu_items.h, which the Win32 menu is built from too). The
// same menu opens over the window (right button) and over the tray icon.
// A chosen item is reported as its command id; the command itself decides
// the check marks (SetChecked), so choosing an item never changes a mark
// by itself. The Qt menu is built when it is first needed (or Build): the
// marks and texts set before that are kept and put on it then.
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

  // Builds the Qt menu now, if it is not built yet.
  void Build();
  // Puts the mark on or off the item with this id, wherever it sits.
  void SetChecked(int id, bool checked);
  bool IsChecked(int id);
  // Replaces the item's text (shown in the text mode's script).
  void SetText(int id, const QString& text);
  // The item's own text, as set.
  QString Text(int id);
  // Shows every item's text again in the text mode's script, after the
  // mode changed.
  void Retitle();
  // Opens the menu at a screen position; an open menu closes first.
  // Without `listCommands` (the menu of the tray icon, with no list in
  // view) the commands on the list's rows are left out.
  void Popup(const QPoint& globalPos, bool listCommands = true);
  void Close();
  bool IsOpen() const;

  QMenu* menu();
  QAction* Action(int id);

 private:
  // `mark`: 1 checked, 0 unchecked, -1 a command without a mark.
  QAction* Add(QMenu* parent, int id, const char* utf8Text, int mark);
  QMenu* AddMenu(QMenu* parent, const char* utf8Title);
  void Title(QAction* action, const QString& text);

  std::unique_ptr<QMenu> menu_;  // null until built
  std::map<int, QAction*> actions_;
  // What was set before the menu was built.
  std::map<int, bool> laterChecks_;
  std::map<int, QString> laterTexts_;
  std::function<void(int)> chosen_;
};

}  // namespace lumo
